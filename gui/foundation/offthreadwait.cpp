/*
 * Blocks its caller until the work is done, yet keeps the GUI thread's events running through a
 * local loop.
 */
#include "gui/foundation/offthreadwait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

namespace OB {

void OffThreadWait::run(const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create(work));
    // Queued to this thread: a quick step's end waits for the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal comes shortly before the thread has ended, and a QThread must not be
    // destroyed while it runs.
    thread->wait();
}

}
