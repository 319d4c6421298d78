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
    // The table as the help of a build without the maker's help pages: one
    // at a time, so help asked inside it, or while it is open, brings it to
    // the front.
    static void showAsHelp(QWidget* parent);
};

}
