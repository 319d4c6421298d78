#pragma once

#include "core/paths/path.h"
#include "gui/operations/basetaskdialog.h"

#include <QString>

class QCheckBox;

namespace OB {

class ElidedLabel;
class ItemNameComboBox;
class PathLineEdit;
class PushButton;

// Asks for the name and folder of a new symbolic link to an item. It creates
// and deletes nothing; the caller reads the answer after acceptance and makes
// the link (Operations::createLink).
class CreateLinkDialog : public BaseTaskDialog
{
    Q_OBJECT

public:
    CreateLinkDialog(const Path& target, const Path& linkFolder, QWidget* parent);

    // What the link is to contain.
    QString targetPath() const { return m_targetText; }
    // The link to create.
    Path linkPath() const;
    // The user agreed to replace the item that stands at the link's place.
    bool replacesExisting() const { return m_replacesExisting; }

public slots:
    void updateControls();
    void onInSourceDirButtonClicked();
    void accept() override;

private:
    // What a link made in the folder is to contain.
    QString linkText(const QString& folder) const;
    void setTargetText(const QString& text);

    ItemNameComboBox* m_nameBox;
    PathLineEdit* m_locationEdit;
    ElidedLabel* m_targetLabel;
    QCheckBox* m_relativeBox;
    PushButton* m_createButton;
    Path m_target;
    // Kept apart from the label, which shows undecodable bytes readably.
    QString m_targetText;
    Path m_linkFolder;
    QString m_linkName;
    bool m_replacesExisting = false;
};

}
