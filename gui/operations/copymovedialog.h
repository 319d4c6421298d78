#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "gui/operations/basetaskdialog.h"

namespace OB {

class ItemNameComboBox;
class PathLineEdit;
class PushButton;

// Confirms a copy or a move: what goes where, under which name or rename
// pattern. On acceptance the name is valid and the target folder exists.
class CopyMoveDialog : public BaseTaskDialog
{
    Q_OBJECT

public:
    // A null source folder stands for items from several folders.
    CopyMoveDialog(bool move, const PathInfos& items, const Path& sourceDir, const Path& suggestedTarget,
                   QWidget* parent);

    // Empty: the items keep their names.
    QString targetName() const { return m_targetName; }
    // Null until accepted.
    Path targetDir() const { return m_targetDir; }

public slots:
    void updateButtons();
    void accept() override;

private:
    ItemNameComboBox* m_nameBox;
    PathLineEdit* m_targetEdit;
    PushButton* m_acceptButton;
    Path m_targetDir;
    QString m_targetName;
};

}
