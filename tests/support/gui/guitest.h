#pragma once

#include "guisession.h"

#include <QObject>
#include <QString>

#include <memory>

namespace OB::Test {

// The base of every GUI test class. Each test function runs in a fresh
// GuiSession (private home, settings store and core objects), made before
// initFunction() and dropped after cleanupFunction(). A test class overrides
// those two instead of declaring init() and cleanup(); the test main refuses
// a class that declares them.
class GuiTest : public QObject
{
    Q_OBJECT

public:
    GuiSession& session() { return *m_session; }

protected:
    // Whether each function's session makes and loads the GUI preferences.
    virtual bool sessionHasPreferences() const { return true; }
    virtual void initFunction() {}
    virtual void cleanupFunction() {}

private slots:
    void init();
    void cleanup();

private:
    std::unique_ptr<GuiSession> m_session;
};

// The family and size every GUI test starts with, and the fixed-pitch family,
// both from one font package of scripts/install-deps.sh.
QString sansFamily();
int sansPointSize();
QString fixedPitchFamily();

// Before the application object: everything of prepareEnvironment(), the
// fake-program folder first on PATH, and no scaling, theme or style taken over
// from the caller's desktop.
void prepareGuiEnvironment();

// After the application object: names, the Fusion style, the pinned fonts,
// the value types of queued signals and the modal watchdog. Stops the process
// when a font is missing.
void prepareGuiApplication();

// Runs the piece of a test that this process was started for (see
// unprivileged.h) with a prepared QApplication, so that it can make widgets.
int runRequestedGuiPiece(int argc, char** argv);

// Stops the process when the test class bypasses the per-function session.
void checkGuiTest(const GuiTest& test);

// A display test needs a real window system; it refuses the offscreen platform.
bool checkDisplay();

}
