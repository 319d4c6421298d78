#pragma once

#include "core/paths/path.h"
#include "gui/foundation/dialog.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHideEvent;
class QTextBrowser;
class QWidget;

namespace OB {

class FormLabel;
class PushButton;

// Puts the paths or names of items on the clipboard as one text, formatted as
// the user chooses; the choices are remembered when the text is copied.
class CopyPathDialog : public Dialog
{
    Q_OBJECT

public:
    CopyPathDialog(const Path& folder, const Paths& items, QWidget* parent);

    // The clipboard text; the preview stops after a hundred items.
    QString getText(bool preview) const;
    void updatePreview();

    void accept() override;

    // For tests.
    QButtonGroup* modeGroup() const { return m_modeGroup; }
    QCheckBox* trailingSeparatorBox() const { return m_trailingSeparatorBox; }
    QComboBox* itemSeparatorCombo() const { return m_itemSeparatorCombo; }
    QComboBox* itemEnclosingCombo() const { return m_itemEnclosingCombo; }
    QTextBrowser* preview() const { return m_preview; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Path m_folder;
    Paths m_items;
    QButtonGroup* m_modeGroup;
    FormLabel* m_trailingSeparatorLabel;
    QCheckBox* m_trailingSeparatorBox;
    FormLabel* m_itemSeparatorLabel;
    QComboBox* m_itemSeparatorCombo;
    QComboBox* m_itemEnclosingCombo;
    QTextBrowser* m_preview;
    PushButton* m_copyButton;
};

}
