#pragma once

#include <QString>

class QNetworkAccessManager;

namespace OB {
class ArchiveUpdater;
class ShortcutManager;
}

namespace OB::Test {

// What the fake OB::Application hands out: what the test set, and for the
// archive updater, one made on first use as the real one does.
class FakeApplication
{
public:
    FakeApplication() = delete;

    static void setShortcutManager(ShortcutManager* manager);
    static void setArchiveUpdater(ArchiveUpdater* updater);
    // Null until set: a test that makes requests gives its own manager.
    static void setNetworkAccessManager(QNetworkAccessManager* manager);
    static void setUuid(const QString& uuid);
};

}
