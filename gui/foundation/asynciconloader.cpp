/*
 * Passes icon requests by signal to a worker object that lives on a second thread, and passes its
 * answers on by signal. The idle flag drops with a request and rises with an answer.
 */
#include "gui/foundation/asynciconloader.h"

#include "cpputils/qtut.h"
#include "gui/foundation/iconprovider.h"

namespace OB {

void AsyncIconLoaderWorker::loadIconAsync(const PathInfo& info, int size, double dpr)
{
    emit iconLoaded(info, IconProvider::loadSystemIcon(info, size, dpr));
}

AsyncIconLoader::AsyncIconLoader(QObject* parent)
    : QObject(parent)
{
    m_worker.moveToThread(&m_thread);
    QtUt::connect(this, &AsyncIconLoader::iconRequested, &m_worker, &AsyncIconLoaderWorker::loadIconAsync);
    QtUt::connect(&m_worker, &AsyncIconLoaderWorker::iconLoaded, this, &AsyncIconLoader::onIconLoaded);
    m_thread.start(QThread::InheritPriority);
}

AsyncIconLoader::~AsyncIconLoader()
{
    // The thread must have ended before the members go, because destroying a running QThread
    // aborts the program.
    m_thread.quit();
    m_thread.wait();
}

void AsyncIconLoader::requestIcon(const PathInfo& info, int size, double dpr)
{
    m_idle = false;
    emit iconRequested(info, size, dpr);
}

void AsyncIconLoader::onIconLoaded(const PathInfo& info, const QPixmap& pixmap)
{
    m_idle = true;
    emit iconLoaded(info, pixmap);
}

}
