/*
 * Swaps the process-wide objects and values that the application's accessors hand out. Three of
 * them go through their own class's setInstance(); the network manager, the uuid and the first-run
 * flag are fields of one services struct, reached through a hook class. reset() clears both kinds
 * but leaves the wheel remainder alone, which has its own call.
 */
#include "fakeapplication.h"

#include "gui/app/application.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/preferences/imageviewerpreferences.h"
#include "gui/tasks/archiveupdater.h"

#include <QCoreApplication>

namespace OB::Test {

// Reaches the accessors' storage of the real application object.
class ApplicationHook
{
public:
    static Application::Services& services() { return Application::services(); }
    static void resetZoomWheel()
    {
        // Without an application object there is no remainder to clear, and the call does nothing.
        if (Application* application = Application::instance())
            application->m_wheelDelta = 0;
    }
};

void FakeApplication::setShortcutManager(ShortcutManager* manager)
{
    ShortcutManager::setInstance(manager);
}

void FakeApplication::setImageViewerPreferences(ImageViewerPreferences* preferences)
{
    ImageViewerPreferences::setInstance(preferences);
}

void FakeApplication::setArchiveUpdater(ArchiveUpdater* updater)
{
    ArchiveUpdater::setInstance(updater);
}

void FakeApplication::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    ApplicationHook::services().networkAccessManager = manager;
}

void FakeApplication::setUuid(const QString& uuid)
{
    ApplicationHook::services().uuid = uuid;
}

void FakeApplication::setFirstRun(bool firstRun)
{
    ApplicationHook::services().firstRun = firstRun;
}

void FakeApplication::resetZoomWheel()
{
    ApplicationHook::resetZoomWheel();
}

void FakeApplication::reset()
{
    auto& services = ApplicationHook::services();
    // The accessor makes its updater a child of the application object.
    ArchiveUpdater* updater = ArchiveUpdater::setInstance(nullptr);
    // An updater that a test set, with another parent or none, is only taken out here and stays
    // the test's to delete.
    if (updater && updater->parent() == QCoreApplication::instance())
        delete updater;
    // Assigns through the reference, so the storage behind the accessors itself goes back to its
    // defaults.
    services = {};
    ShortcutManager::setInstance(nullptr);
    ImageViewerPreferences::setInstance(nullptr);
}

}
