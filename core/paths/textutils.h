#pragma once

#include <QByteArray>
#include <QString>

class QKeySequence;

namespace OB {

// Small pieces of text shown to the user or written to files.
class TextUtils
{
public:
    TextUtils() = delete;

    static bool endsWithSeparator(const QString& text);
    static QByteArray systemLineSeparator() { return QByteArrayLiteral("\n"); }
    // For a not negative and b positive.
    static int divideAndRoundUp(int a, int b);
    static QString boolToOnOff(bool on);
    static QString formatOnOffState(const QString& label, bool on);
    static QString textWithShortcut(const QString& text, const QKeySequence& shortcut);
};

}
