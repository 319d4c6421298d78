#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace OB::Test {

// Watches every GUI test program for a message box, dialog or menu that runs
// an event loop of its own while no ModalAnswerer lives: opened while a test
// waits for something else (a fake program's runs, say), it would hold the
// test and the rows after it to the CTest timeout. Such a window is closed, as
// Escape would, and the running test function fails, naming the window's
// title and text: at once when it opened during a wait of the test support
// (a Waiting scope), else once it has blocked for the support's wait timeout,
// so that a test that answers its own window from a timer keeps it. A window
// that opens without a loop of its own (show(), open()) is left to the test.
class ModalWatchdog : public QObject
{
    Q_OBJECT

public:
    // Once, after the application object; it lives as long as that.
    static void install();

    // While one lives, the test waits for something other than a window: a
    // window that blocks meanwhile is closed at once.
    class Waiting
    {
    public:
        Waiting();
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ModalWatchdog(QObject* parent);
    // Whether the window runs its own loop and nothing answers it:
    // `shownAtLevel` is the thread's loop level when the window showed.
    static bool isBlocking(QWidget* window, int shownAtLevel);
    // Closes the window and fails the running test function.
    static void closeAndFail(QWidget* window);
};

}
