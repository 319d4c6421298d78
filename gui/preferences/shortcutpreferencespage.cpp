#include "gui/preferences/shortcutpreferencespage.h"

#include "core/services/texts.h"
#include "gui/app/application.h"
#include "gui/app/shortcut.h"
#include "gui/app/shortcutmanager.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/verticalscrollarea.h"
#include "gui/foundation/widgetutils.h"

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

Dialog* ShortcutPreferencesPage::showInDialog(QWidget* parent)
{
    auto* page = new ShortcutPreferencesPage(nullptr);
    auto* scrollArea = new VerticalScrollArea(nullptr);
    scrollArea->setWidget(WidgetUtils::createPreferencesPageForm(page));
    return WidgetUtils::showWidgetInDialog(scrollArea, Texts::get(Texts::Id::KeyShortcuts),
                                           QStringLiteral("manage_shortcuts"), false, parent);
}

}
