#pragma once

#include "core/paths/path.h"
#include "core/tasks/archives/archiveitem.h"
#include "gui/operations/basetaskdialog.h"

namespace OB {

class CheckBox;
class ElidedLabel;
class LineLabel;
class PathLineEdit;
class PushButton;

// What an archive holds and where to extract it, by default into a new
// subfolder named after the archive. Accepted only when the folder to extract
// into exists.
class ExtractItemsDialog : public BaseTaskDialog
{
    Q_OBJECT

public:
    ExtractItemsDialog(const Path& archive, const Path& suggestedTarget, QWidget* parent);

    Path archivePath() const { return m_archive; }
    // After acceptance the folder that receives the items.
    Path targetDirPath() const { return m_targetDir; }
    // The subfolder that acceptance made for the items; null when it existed.
    Path madeTargetDirPath() const { return m_madeTargetDir; }

    // The three summary texts of a listing: top level, whole content, size.
    struct Summary
    {
        QString items;
        QString content;
        QString size;
    };
    static Summary summarize(const ArchiveItems& items);

public slots:
    void updateControls();
    void onInSourceDirButtonClicked();
    void loadArchiveInfo();
    void accept() override;

private:
    ElidedLabel* m_archiveLabel;
    PathLineEdit* m_targetEdit;
    PushButton* m_extractButton;
    Path m_archive;
    Path m_targetDir;
    Path m_madeTargetDir;
    CheckBox* m_subfolderBox;
    LineLabel* m_itemsLabel;
    LineLabel* m_contentLabel;
    LineLabel* m_sizeLabel;
};

}
