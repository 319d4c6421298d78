/*
 * Ties widgets to help contexts and opens the matching help page. F1 reaches the event filter,
 * which passes its widget to openHelpForWidget(); that climbs the parents for a context and opens
 * the page the web service names for it, or, without a help site, runs the local help callback or
 * shows a message box. Contexts and callback live in the single instance, so that must exist
 * before a context is registered or looked up.
 */
#include "gui/foundation/helpmanager.h"

#include "core/paths/serviceaddresses.h"
#include "cpputils/qtut.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/webservice.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace OB {

namespace {

void openServicePage(const QUrl& url)
{
    // Both page openers end here, so calling them in a build without the site does nothing.
    if (!HelpManager::hasHelpSite())
        return;
    // A browser that fails to start has nothing more to tell the user.
    QDesktopServices::openUrl(url);
}

}

HelpManager::HelpManager() = default;

HelpManager::~HelpManager() = default;

HelpManager* HelpManager::self()
{
    Q_ASSERT_X(instance(), "HelpManager", "the help manager does not exist yet");
    return instance();
}

void HelpManager::registerHelpContext(const QWidget* widget, const QString& context)
{
    Q_ASSERT(widget);
    HelpManager* manager = self();
    // Only the first registration connects to destroyed; a later one just replaces the text, so
    // removal handlers do not pile up.
    if (!manager->m_contexts.contains(widget)) {
        QtUt::connect(widget, &QObject::destroyed, manager,
                      [manager, widget] { manager->m_contexts.remove(widget); });
    }
    manager->m_contexts.insert(widget, context);
}

void HelpManager::installContextHelpEventFilter(QWidget* widget, const QString& context)
{
    registerHelpContext(widget, context);
    widget->installEventFilter(self());
}

QString HelpManager::findContext(const QWidget* widget)
{
    const HelpManager* manager = self();
    // A dialog's parent is the window it was opened from, so the walk goes on
    // into that window.
    for (; widget; widget = widget->parentWidget()) {
        // Presence counts, not content: a widget registered with an empty context ends the walk
        // and hides its ancestors' contexts.
        const auto it = manager->m_contexts.constFind(widget);
        if (it != manager->m_contexts.cend())
            return it.value();
    }
    return QString();
}

bool HelpManager::hasHelpSite()
{
    return ServiceAddresses::hasWebService();
}

QString HelpManager::noHelpSiteText()
{
    return tr("No help site is configured for this build of Ombrix.");
}

QString HelpManager::localHelpText()
{
    return noHelpSiteText() + QLatin1Char(' ') + tr("Help shows the key shortcuts instead.");
}

void HelpManager::setLocalHelp(LocalHelp show)
{
    self()->m_localHelp = std::move(show);
}

void HelpManager::openContextHelp(const QString& context)
{
    openServicePage(WebService::helpUrl(context));
}

void HelpManager::openKeyShortcuts()
{
    openServicePage(WebService::keyShortcutsUrl());
}

void HelpManager::openHelpForWidget(const QWidget* widget)
{
    if (hasHelpSite()) {
        openContextHelp(findContext(widget));
        return;
    }
    // Never nothing: the program's own list, or why there is no help.
    QWidget* parent = widget ? widget->window() : Navigator::promptParent();
    if (self()->m_localHelp)
        self()->m_localHelp(parent);
    else
        MessageBox::execPlain(MessageBox::Information, parent, QString(), noHelpSiteText());
}

void HelpManager::openHelpForFocusedWidget()
{
    openHelpForWidget(QApplication::focusWidget());
}

bool HelpManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // A watched object that is no widget gives null here, which leads to the empty context or
        // to the prompt parent.
        openHelpForWidget(qobject_cast<QWidget*>(watched));
        // The key stops here, so an ancestor with its own filter does not open help a second time.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}
