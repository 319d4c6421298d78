#pragma once

#include "gui/foundation/preferencesdialogpage.h"

namespace OB {

class Dialog;

// One row per entry of the key-shortcut table, in table order. The edit
// groups write into the table themselves, so there is nothing to initialise.
class ShortcutPreferencesPage : public PreferencesDialogPage
{
    Q_OBJECT

public:
    explicit ShortcutPreferencesPage(QWidget* parentWindow);

    void initialize() override;

    // The table in a dialog of its own, opened without waiting; it deletes
    // itself when closed.
    static Dialog* showInDialog(QWidget* parent);
};

}
