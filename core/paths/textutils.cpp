/*
 * Small stateless helpers for display text, plus a rounding division.
 */
#include "core/paths/textutils.h"

#include "core/paths/texts.h"

#include <QKeySequence>

namespace OB {

bool TextUtils::endsWithSeparator(const QString& text)
{
    return text.endsWith(QLatin1Char('/'));
}

int TextUtils::divideAndRoundUp(int a, int b)
{
    // 10 by 4 gives 3, 8 by 4 gives 2. Testing the remainder avoids the overflow that adding b - 1
    // to a large a would risk.
    return a / b + (a % b != 0 ? 1 : 0);
}

QString TextUtils::boolToOnOff(bool on)
{
    return Texts::get(on ? Texts::Id::On : Texts::Id::Off);
}

QString TextUtils::formatOnOffState(const QString& label, bool on)
{
    return QStringLiteral("%1: %2").arg(label, boolToOnOff(on));
}

QString TextUtils::textWithShortcut(const QString& text, const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return text;
    return QStringLiteral("%1 (%2)").arg(text, shortcut.toString(QKeySequence::NativeText));
}

}
