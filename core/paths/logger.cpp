#include "core/paths/logger.h"

#include <QDebug>
#include <QMessageLogger>

namespace OB {

namespace {

// Category "default", without file, line or function: the messages are meant
// for the user's terminal.
QMessageLogger logger()
{
    return QMessageLogger(nullptr, 0, nullptr);
}

}

void Logger::warning(const QString& text)
{
    logger().warning().noquote() << text;
}

void Logger::warning(const char* text)
{
    warning(QString::fromUtf8(text));
}

void Logger::write(const QString& text)
{
    logger().info().noquote() << text;
}

void Logger::write(const char* text)
{
    write(QString::fromUtf8(text));
}

void Logger::write(const QString& text, const QVariant& value)
{
    logger().info().noquote() << text << "=" << value;
}

void Logger::write(const QVariant& value)
{
    logger().info().noquote() << value;
}

}
