/*
 * Checks an icon loader that works on its own thread: the order and pixel sizes of its answers,
 * and what happens when it is destroyed with work outstanding. The tests control timing with
 * semaphores instead of delays, using runOn() to put blocking or signalling functions into the
 * worker's queue between the requests. Answers reach the test only while its own event loop runs,
 * and the destruction tests depend on that.
 */
#include "gui/foundation/asynciconloader.h"

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include "guitestmain.h"
#include "iconthemefixture.h"

#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <memory>

using OB::AsyncIconLoader;
using OB::Path;
using OB::PathInfo;

namespace {

PathInfo fileInfo(const QString& text)
{
    return PathInfo(Path::fromString(text, false), 0, 0, 0x81A4);
}

// Runs the function on the thread, queued behind what was asked there before.
void runOn(QThread* thread, std::function<void()> function)
{
    auto* context = new QObject;
    // The move must come before the call: invokeMethod() queues only for an object of another
    // thread and would otherwise run the function here. The context is also deleted on the thread
    // it then belongs to.
    context->moveToThread(thread);
    QMetaObject::invokeMethod(context, [context, function = std::move(function)] {
        function();
        delete context;
    });
}

}

class AsyncIconLoaderTest : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void answersInOrder()
    {
        OB::Test::IconThemeFixture theme;
        QVERIFY(theme.isValid());
        AsyncIconLoader loader(nullptr);
        QVERIFY(loader.isIdle());
        QVERIFY(loader.workerThread() != QThread::currentThread());
        QSignalSpy answers(&loader, &AsyncIconLoader::iconLoaded);
        // Hold the worker so that both requests wait behind each other.
        QSemaphore gate;
        runOn(loader.workerThread(), [&gate] { gate.acquire(); });
        loader.requestIcon(fileInfo(QStringLiteral("/a/first.txt")), 16, 1.0);
        QVERIFY(!loader.isIdle());
        loader.requestIcon(fileInfo(QStringLiteral("/a/second.png")), 32, 2.0);
        gate.release();

        std::vector<bool> idleAtAnswer;
        // Connecting after the gate opens loses nothing, as no answer is delivered before
        // QTRY_COMPARE runs the event loop.
        connect(&loader, &AsyncIconLoader::iconLoaded, this, [&] { idleAtAnswer.push_back(loader.isIdle()); });
        QTRY_COMPARE(answers.count(), 2);
        QCOMPARE(answers.at(0).at(0).value<PathInfo>().path.toString(), QStringLiteral("/a/first.txt"));
        QCOMPARE(answers.at(1).at(0).value<PathInfo>().path.toString(), QStringLiteral("/a/second.png"));
        const QPixmap first = answers.at(0).at(1).value<QPixmap>();
        const QPixmap second = answers.at(1).at(1).value<QPixmap>();
        QCOMPARE(first.size(), QSize(16, 16));
        // The requested size counts device pixels: 32 at ratio 2.0 stays 32 pixels wide, not 64.
        QCOMPARE(second.size(), QSize(32, 32));
        QCOMPARE(second.devicePixelRatio(), 2.0);
        // Idle from the first answer on, although the second was still asked.
        QCOMPARE(idleAtAnswer, std::vector<bool>({true, true}));
    }

    // The answer was made but has not arrived when the loader goes: it never
    // arrives.
    void destroyedWithAnswerUnderway()
    {
        auto loader = std::make_unique<AsyncIconLoader>(nullptr);
        int answers = 0;
        connect(loader.get(), &AsyncIconLoader::iconLoaded, this, [&answers] { ++answers; });
        loader->requestIcon(fileInfo(QStringLiteral("/a/b.txt")), 16, 1.0);
        QSemaphore served;
        // Queued behind the request, so once "served" is released the request has been handled.
        // The loader is still not idle, because this thread has not processed the answer.
        runOn(loader->workerThread(), [&served] { served.release(); });
        served.acquire();
        QVERIFY(!loader->isIdle());
        loader.reset();
        // Gives an answer left in the queue its chance to arrive, without which the count of 0
        // would prove nothing.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answers, 0);
    }

    // The destructor waits until the work in progress on the thread is done.
    void destroyedWhileBusy()
    {
        auto loader = std::make_unique<AsyncIconLoader>(nullptr);
        int answers = 0;
        connect(loader.get(), &AsyncIconLoader::iconLoaded, this, [&answers] { ++answers; });
        QSemaphore started;
        QSemaphore gate;
        std::atomic<bool> finished{false};
        runOn(loader->workerThread(), [&] {
            started.release();
            gate.acquire();
            finished = true;
        });
        loader->requestIcon(fileInfo(QStringLiteral("/a/b.txt")), 16, 1.0);
        // Waits until the worker is inside the function; the destructor then meets work in
        // progress and not merely queued work.
        started.acquire();
        // The gate needs a thread of its own to open it, since this one is blocked in the
        // destructor until the function returns.
        std::unique_ptr<QThread> opener(QThread::create([&gate] { gate.release(); }));
        opener->start();
        loader.reset();
        // Read directly after the destructor, with no other wait in between, so true here means
        // that the destructor did the waiting.
        QVERIFY(finished);
        QVERIFY(opener->wait());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(answers, 0);
    }
};

OB_GUI_TEST_MAIN(AsyncIconLoaderTest)

#include "tst_asynciconloader.moc"
