#pragma once

#include <QString>
#include <QVariant>

namespace OB {

// Messages to the toolkit's message log, written without quotes; a value
// follows its text as " = " and the value's debug form. Any thread may log.
class Logger
{
public:
    Logger() = delete;

    static void warning(const QString& text);
    static void warning(const char* text);
    static void write(const QString& text);
    static void write(const char* text);
    static void write(const QString& text, const QVariant& value);
    static void write(const QVariant& value);
};

}
