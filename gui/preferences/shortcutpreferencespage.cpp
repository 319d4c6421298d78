#include "gui/preferences/shortcutpreferencespage.h"

#include "core/paths/texts.h"
#include "gui/foundation/dialog.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/shortcut.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/verticalscrollarea.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace OB {

namespace {

// The main window's share of the screen, for the first height of a long list.
constexpr double tallListScreenShare = 0.75;

// The dialog that shows the list, told from others by its name.
const QString shortcutListName = QStringLiteral("keyShortcutList");

}

ShortcutPreferencesPage::ShortcutPreferencesPage(QWidget* parentWindow)
    : PreferencesDialogPage(parentWindow)
{
    const ShortcutManager* manager = ShortcutManager::instance();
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
    QWidget* form = WidgetUtils::createPreferencesPageForm(page);
    scrollArea->setWidget(form);
    Dialog* dialog = WidgetUtils::showWidgetInDialog(scrollArea, Texts::get(Texts::Id::KeyShortcuts),
                                                     QStringLiteral("manage_shortcuts"), false, parent);
    dialog->setObjectName(shortcutListName);
    // The list is long: until the user sizes it, it is as tall as its rows
    // as far as the screen allows, not the few rows of a small dialog.
    const auto* persistor = dialog->findChild<WindowSizePersistor*>();
    if (persistor && !persistor->hasStoredSize()) {
        const int around = dialog->sizeHint().height() - scrollArea->sizeHint().height();
        const int rows = form->sizeHint().height() + 2 * scrollArea->frameWidth();
        const int limit = int(dialog->screen()->availableGeometry().height() * tallListScreenShare);
        dialog->resize(dialog->width(), std::min(around + rows, limit));
    }
    return dialog;
}

void ShortcutPreferencesPage::showAsHelp(QWidget* parent)
{
    static QPointer<Dialog> shown;
    // Asked inside a list opened elsewhere: that one is the list.
    auto* asking = qobject_cast<Dialog*>(parent);
    if (asking && asking->objectName() == shortcutListName)
        shown = asking;
    if (shown) {
        WidgetUtils::activateWindow(shown);
        return;
    }
    shown = showInDialog(parent);
}

}
