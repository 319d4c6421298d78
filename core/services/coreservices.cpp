#include "core/services/coreservices.h"

#include "core/services/bookmarks.h"
#include "core/services/broadcast.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/services/history.h"
#include "core/services/predefinedfilters.h"

namespace OB {

CoreServices::CoreServices(QObject* parent)
    : QObject(parent)
{
    // Started first: services created below move their workers onto it.
    m_serviceThread.start(QThread::InheritPriority);

    // Loaded before any other service reads them.
    m_corePreferences = std::make_unique<CorePreferences>();
    CorePreferences::load();
    // Loads the stored bookmarks or builds the defaults.
    m_bookmarks = std::make_unique<Bookmarks>();
    m_broadcast = std::make_unique<Broadcast>();
    // Reads the drives present now, then polls on the service thread.
    m_drivesWatcher = std::make_unique<DrivesWatcher>(nullptr);
    // Empty until the application loads them.
    m_predefinedFilters = std::make_unique<PredefinedFilters>();
    // Last: the history, whose constructor reads the history files.
    m_history = std::make_unique<History>();
}

CoreServices::~CoreServices()
{
    stopServiceThread();
    // The members go in reverse order of declaration: the thread object,
    // then the services, then the settings store, which writes its file.
}

void CoreServices::stopServiceThread()
{
    m_serviceThread.requestInterruption();
    m_serviceThread.quit();
    m_serviceThread.wait();
}

QSettings* CoreServices::settings()
{
    return &instance()->m_settings;
}

SettingsStore* CoreServices::settingsStore()
{
    return &instance()->m_settings;
}

QThread* CoreServices::serviceThread()
{
    return &instance()->m_serviceThread;
}

Bookmarks* CoreServices::bookmarks()
{
    return instance()->m_bookmarks.get();
}

Broadcast* CoreServices::broadcast()
{
    return instance()->m_broadcast.get();
}

DrivesWatcher* CoreServices::drivesWatcher()
{
    return instance()->m_drivesWatcher.get();
}

History* CoreServices::history()
{
    return instance()->m_history.get();
}

PredefinedFilters* CoreServices::predefinedFilters()
{
    return instance()->m_predefinedFilters.get();
}

}
