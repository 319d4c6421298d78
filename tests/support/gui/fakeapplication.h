#pragma once

#include <QString>

class QNetworkAccessManager;

namespace OB {
class ArchiveUpdater;
class ImageViewerPreferences;
class ShortcutManager;
}

namespace OB::Test {

// Sets what OB::Application's accessors hand out where the test program's
// application object is a plain QApplication; the session clears it.
class FakeApplication
{
public:
    FakeApplication() = delete;

    static void setShortcutManager(ShortcutManager* manager);
    static void setImageViewerPreferences(ImageViewerPreferences* preferences);
    // A null updater lets the accessor make one on first use, as in the program.
    static void setArchiveUpdater(ArchiveUpdater* updater);
    // Null until set: a test that makes requests gives its own manager.
    static void setNetworkAccessManager(QNetworkAccessManager* manager);
    static void setUuid(const QString& uuid);
    static void setFirstRun(bool firstRun);
    // The program's application object forgets the part of a Ctrl-wheel
    // turn not yet made into a zoom step.
    static void resetZoomWheel();
    // Back to nothing; an updater the accessor made is deleted.
    static void reset();
};

}
