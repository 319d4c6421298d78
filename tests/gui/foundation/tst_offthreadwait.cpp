#include "gui/foundation/offthreadwait.h"

#include "guitestmain.h"

#include <QThread>
#include <QTimer>

#include <atomic>

class TestOffThreadWait : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // The step runs on a thread of its own while the GUI thread goes on: the
    // step here can only end once a timer of the GUI thread has fired.
    void guiThreadGoesOnWhileTheStepRuns()
    {
        std::atomic<bool> ticked = false;
        QTimer::singleShot(10, [&ticked] { ticked = true; });
        QThread* ranOn = nullptr;
        const bool sawTick = OB::OffThreadWait::result<bool>([&] {
            ranOn = QThread::currentThread();
            for (int i = 0; i < 2000 && !ticked; ++i)
                QThread::msleep(5);
            return bool(ticked);
        });
        QVERIFY(sawTick);
        QVERIFY(ranOn != QThread::currentThread());
    }

    // Off the GUI thread, the step runs where it is.
    void stepOffTheGuiThreadRunsInPlace()
    {
        QThread* caller = nullptr;
        QThread* ranOn = nullptr;
        QThread* thread = QThread::create([&] {
            caller = QThread::currentThread();
            OB::OffThreadWait::run([&] { ranOn = QThread::currentThread(); });
        });
        thread->start();
        QVERIFY(thread->wait(20000));
        delete thread;
        QVERIFY(caller != nullptr);
        QCOMPARE(ranOn, caller);
    }
};

OB_GUI_TEST_MAIN(TestOffThreadWait)

#include "tst_offthreadwait.moc"
