/*
 * Drives the helper process that takes the lock, and learns the outcome from the first line it
 * prints.
 */
#include "lockholder.h"

namespace OB::Test {

LockHolder::LockHolder(const QString& lockFile)
{
    m_process.start(QStringLiteral(OB_LOCK_HOLDER_HELPER), {lockFile});
    // The answer comes once the lock is taken or refused.
    if (m_process.waitForStarted() && m_process.waitForReadyRead(30000))
        m_locked = m_process.readLine() == "locked\n";
}

LockHolder::~LockHolder()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The helper reads its input until the end, so closing the channel lets it return normally
        // and release the lock.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        // Reaps the process after a kill; returns at once if it has already ended.
        m_process.waitForFinished();
    }
}

void LockHolder::kill()
{
    m_process.kill();
    m_process.waitForFinished();
    m_locked = false;
}

}
