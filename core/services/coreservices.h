#pragma once

#include "core/services/settingsstore.h"
#include "cpputils/singleton.h"

#include <QObject>
#include <QSettings>
#include <QThread>

#include <memory>

namespace OB {

class Bookmarks;
class Broadcast;
class CorePreferences;
class DrivesWatcher;
class History;
class PredefinedFilters;

// The services of this layer within the core object set (CoreObjects, which
// adds those of the layers above): reached through the static accessors by
// the code of this layer, which cannot see the whole set.
//
// The members are declared in the order in which the services are created
// and are destroyed in reverse; a new service takes its place in that list
// and gets its step in the constructor at the same position. The service
// thread is declared last, so it is the first member destroyed, after the
// destructor has stopped it: no worker of the thread runs while the services
// it uses go away.
class CoreServices : public Singleton<CoreServices>, public QObject
{
public:
    // Each valid only while the one instance exists.
    static QSettings* settings();
    // The same store, for what watches its writes.
    static SettingsStore* settingsStore();
    static QThread* serviceThread();
    static Bookmarks* bookmarks();
    static Broadcast* broadcast();
    static DrivesWatcher* drivesWatcher();
    static History* history();
    static PredefinedFilters* predefinedFilters();

protected:
    explicit CoreServices(QObject* parent);
    ~CoreServices() override;

    // Stops the service thread and waits for it; a second call does nothing.
    void stopServiceThread();

private:
    SettingsStore m_settings;
    std::unique_ptr<CorePreferences> m_corePreferences;
    std::unique_ptr<Bookmarks> m_bookmarks;
    std::unique_ptr<Broadcast> m_broadcast;
    std::unique_ptr<DrivesWatcher> m_drivesWatcher;
    std::unique_ptr<PredefinedFilters> m_predefinedFilters;
    std::unique_ptr<History> m_history;
    QThread m_serviceThread;
};

}
