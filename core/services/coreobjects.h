#pragma once

#include "cpputils/singleton.h"

#include <QObject>
#include <QSettings>
#include <QThread>

#include <memory>

namespace OB {

class ArchiveManager;
class Bookmarks;
class Broadcast;
class CorePreferences;
class DrivesWatcher;
class History;
class PredefinedFilters;

// The core services of the process: created once at start-up before every
// GUI service, reached through the static accessors, deleted last.
//
// The members are declared in the order in which the services are created
// and are destroyed in reverse; a new service takes its place in that list
// and gets its step in the constructor at the same position. The service
// thread is declared last, so it is the first member destroyed, after the
// destructor has stopped it: no worker of the thread runs while the services
// it uses go away.
class CoreObjects : public Singleton<CoreObjects>, public QObject
{
public:
    explicit CoreObjects(QObject* parent);
    ~CoreObjects() override;

    // Each valid only while the one instance exists.
    static QSettings* settings();
    static QThread* serviceThread();
    static ArchiveManager* archiveManager();
    static Bookmarks* bookmarks();
    static Broadcast* broadcast();
    static DrivesWatcher* drivesWatcher();
    static History* history();
    static PredefinedFilters* predefinedFilters();

private:
    QSettings m_settings;
    std::unique_ptr<CorePreferences> m_corePreferences;
    std::unique_ptr<ArchiveManager> m_archiveManager;
    std::unique_ptr<Bookmarks> m_bookmarks;
    std::unique_ptr<Broadcast> m_broadcast;
    std::unique_ptr<DrivesWatcher> m_drivesWatcher;
    std::unique_ptr<PredefinedFilters> m_predefinedFilters;
    std::unique_ptr<History> m_history;
    QThread m_serviceThread;
};

}
