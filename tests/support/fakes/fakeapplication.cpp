#include "fakeapplication.h"

#include "fakelog.h"

#include "gui/app/application.h"
#include "gui/app/archiveupdater.h"

#include <QPointer>

namespace OB::Test {

namespace {

struct State
{
    ShortcutManager* shortcutManager = nullptr;
    QPointer<ArchiveUpdater> archiveUpdater;
    // Made here on first use; deleted when the test function ends.
    QPointer<ArchiveUpdater> ownUpdater;
};

State& state()
{
    static State s;
    return s;
}

const bool registered = [] {
    FakeLog::addResetHandler([] {
        delete state().ownUpdater.data();
        state() = State();
    });
    return true;
}();

}

void FakeApplication::setShortcutManager(ShortcutManager* manager)
{
    state().shortcutManager = manager;
}

void FakeApplication::setArchiveUpdater(ArchiveUpdater* updater)
{
    state().archiveUpdater = updater;
}

}

namespace OB {

ShortcutManager* Application::shortcutManager()
{
    return Test::state().shortcutManager;
}

ArchiveUpdater* Application::archiveUpdater()
{
    auto& state = Test::state();
    if (!state.archiveUpdater) {
        state.ownUpdater = new ArchiveUpdater(nullptr);
        state.archiveUpdater = state.ownUpdater;
    }
    return state.archiveUpdater;
}

}
