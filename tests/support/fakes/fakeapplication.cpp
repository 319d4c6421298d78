/*
 * Implements the OB::Application accessors for tests, answering from one State that the test fills
 * through FakeApplication's setters. Both sides reach it through state(), so a value set by the
 * test is what the code under test receives.
 */
#include "fakeapplication.h"

#include "fakelog.h"

#include "gui/app/application.h"
#include "gui/app/archiveupdater.h"

#include <QPointer>

#include <memory>

namespace OB::Test {

namespace {

struct State
{
    // Not owned: the test keeps the object alive for as long as it may be asked for.
    ShortcutManager* shortcutManager = nullptr;
    // Turns null when the updater is destroyed, so archiveUpdater() makes a new one instead of
    // returning a dangling pointer.
    QPointer<ArchiveUpdater> archiveUpdater;
    // Made here on first use; deleted when the test function ends.
    std::unique_ptr<ArchiveUpdater> ownUpdater;
    QNetworkAccessManager* networkAccessManager = nullptr;
    QString uuid;
};

State& state()
{
    return fakeState<State>();
}

}

void FakeApplication::setShortcutManager(ShortcutManager* manager)
{
    state().shortcutManager = manager;
}

void FakeApplication::setArchiveUpdater(ArchiveUpdater* updater)
{
    state().archiveUpdater = updater;
}

void FakeApplication::setNetworkAccessManager(QNetworkAccessManager* manager)
{
    state().networkAccessManager = manager;
}

void FakeApplication::setUuid(const QString& uuid)
{
    state().uuid = uuid;
}

}

namespace OB {

ShortcutManager* Application::shortcutManager()
{
    return Test::state().shortcutManager;
}

QNetworkAccessManager* Application::networkAccessManager()
{
    return Test::state().networkAccessManager;
}

QString Application::uuid()
{
    return Test::state().uuid;
}

ArchiveUpdater* Application::archiveUpdater()
{
    auto& state = Test::state();
    if (!state.archiveUpdater) {
        // Made without a parent, so the unique_ptr is its only owner.
        state.ownUpdater = std::make_unique<ArchiveUpdater>(nullptr);
        state.archiveUpdater = state.ownUpdater.get();
    }
    return state.archiveUpdater;
}

}
