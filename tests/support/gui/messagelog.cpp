/*
 * Diverts Qt's global message handler into the living MessageLog, found through a static pointer
 * because Qt calls the handler without an object.
 */
#include "messagelog.h"

namespace OB::Test {

namespace {

MessageLog* currentLog = nullptr;

}

MessageLog::MessageLog()
{
    Q_ASSERT(!currentLog);
    currentLog = this;
    m_previous = qInstallMessageHandler(handler);
}

MessageLog::~MessageLog()
{
    // The old handler returns before the pointer is cleared, so handler does not meet a null
    // pointer.
    qInstallMessageHandler(m_previous);
    currentLog = nullptr;
}

QStringList MessageLog::messages(QtMsgType type) const
{
    QStringList result;
    for (const auto& message : m_messages) {
        if (message.first == type)
            result.append(message.second);
    }
    return result;
}

void MessageLog::handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    currentLog->m_messages.append({type, text});
}

}
