#include "gui/preferences/shortcutpreferencespage.h"

#include "gui/app/application.h"
#include "gui/app/shortcut.h"
#include "gui/app/shortcutmanager.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/keyshortcutedit.h"

namespace OB {

ShortcutPreferencesPage::ShortcutPreferencesPage(QWidget* parentWindow)
    : PreferencesDialogPage(parentWindow)
{
    const ShortcutManager* manager = Application::shortcutManager();
    if (!manager)
        return;
    // The labels are taken once: the page lives only as long as its dialog.
    for (Shortcut* shortcut : manager->shortcuts())
        addRow(new FormLabel(shortcut->text ? shortcut->text() : shortcut->id, nullptr),
               new KeyShortcutEditGroup(shortcut, nullptr));
}

void ShortcutPreferencesPage::initialize()
{
}

}
