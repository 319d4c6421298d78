#pragma once

#include "core/paths/path.h"
#include "gui/foundation/basedialog.h"

#include <QPointer>

class QMenu;

namespace OB {

class ItemNameComboBox;
class LineLabel;
class ListView;
class PushButton;
class RenamePreviewModel;
class WindowSizePersistor;

// Asks for the new name of items to rename or duplicate: a plain name for one
// item, or a rename expression with a live preview for several (or for one,
// on request). Accepted only when every new name is valid and unique; when
// renaming would leave every name as it is, it closes unaccepted.
class RenameItemDialog : public BaseDialog
{
    Q_OBJECT

public:
    RenameItemDialog(const Paths& paths, bool duplicate, QWidget* parent);

    // Without the blanks typed at its ends (those the name had stay); a plain
    // name has its square brackets escaped, so that the rename language
    // keeps them as characters.
    QString targetName() const;
    bool hasAdvancedMode() const { return !m_previewModel.isNull(); }
    // There is no way back to simple mode.
    void toggleAdvancedMode();

public slots:
    void onTargetNameChanged();
    void accept() override;

private:
    void insertCode(const QString& code);
    QMenu* createInsertMenu();
    void showPlainWarning(const QString& text);
    // The text as it is used: without blanks typed at its ends.
    QString editedText() const;

    Paths m_paths;
    bool m_duplicate = false;
    // What the field started with; what differs from it was typed.
    QString m_initialText;
    ItemNameComboBox* m_nameBox = nullptr;
    PushButton* m_insertButton = nullptr;
    LineLabel* m_previewLabel = nullptr;
    PushButton* m_okButton = nullptr;
    QPointer<PushButton> m_advancedButton;
    QPointer<ListView> m_previewList;
    QPointer<RenamePreviewModel> m_previewModel;
    WindowSizePersistor* m_sizePersistor = nullptr;
};

}
