#pragma once

#include "cpputils/singleton.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace OB {

// Connects windows and dialogs to the help pages of the maker's web service:
// each registers a help context (a short lower-case name; the empty one
// means the general page), and help for a widget opens the context of the
// widget or of its nearest registered ancestor in the desktop's browser. A
// build without the service has no help site: help then shows the program's
// own key-shortcut list, which a higher layer hands down, or says why there is
// no help.
// The application object makes the one instance before any window; the
// static operations work on it. GUI thread only.
class HelpManager : public QObject, public Singleton<HelpManager>
{
    Q_OBJECT

public:
    HelpManager();
    ~HelpManager() override;

    // Replaces an earlier context of the widget. The entry goes with the
    // widget, so a later widget at the same address starts without one.
    static void registerHelpContext(const QWidget* widget, const QString& context);
    // Also makes F1 inside the widget (with any modifiers) open its help.
    static void installContextHelpEventFilter(QWidget* widget, const QString& context);
    // The context of the widget or of its nearest ancestor that has one,
    // across windows; empty when none has.
    static QString findContext(const QWidget* widget);

    // The maker's help pages exist for this build.
    static bool hasHelpSite();
    // Why a help entry does nothing: the tooltip of the disabled entries.
    static QString noHelpSiteText();
    // The tooltip of the help entries of a build without the help site.
    static QString localHelpText();
    // What help shows without the help site, over the window that asked.
    using LocalHelp = std::function<void(QWidget* parent)>;
    static void setLocalHelp(LocalHelp show);

    static void openContextHelp(const QString& context);
    static void openKeyShortcuts();
    static void openHelpForWidget(const QWidget* widget);
    static void openHelpForFocusedWidget();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static HelpManager* self();

    // Keys identify widgets and are never dereferenced.
    QHash<const QObject*, QString> m_contexts;
    LocalHelp m_localHelp;
};

}
