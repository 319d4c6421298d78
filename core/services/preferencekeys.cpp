/*
 * Holds, for the whole process, what each preference key may contain, and judges values against
 * it. The declare functions fill one registry; accepts() applies the size limits and then the
 * key's own check, while clamped() separately brings numbers into the declared range. The holds
 * functions and converts() need no registry and can serve as parts of such checks. The registry's
 * mutex is held only while an entry is written or looked up, never while a value is examined.
 */
#include "core/services/preferencekeys.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

// With `off` set, numbers at or below it mean off and become `offValue`; without it `offValue` is
// not used.
struct Range
{
    double minimum = 0;
    double maximum = 0;
    std::optional<double> off;
    double offValue = 0;
};

// The mutex guards all the tables. A key may stand in some and not in others: only an entry in
// `checks` makes it declared, and a key without a length of its own gets the general maximum.
struct Registry
{
    QMutex mutex;
    QHash<QString, PreferenceKeys::Check> checks;
    QSet<QString> programs;
    QHash<QString, Range> ranges;
    QHash<QString, qsizetype> textLengths;
    QHash<QString, qsizetype> listLengths;
};

// The longest text of a value and all its texts together (with the names of
// its maps), lists and maps gone through, in code units; the walk stops once
// the total passes `bound`.
struct TextSizes
{
    qsizetype longest = 0;
    qsizetype total = 0;

    void add(qsizetype size)
    {
        longest = std::max(longest, size);
        total += size;
    }
};

// A map {"name": "ab"} counts 4 + 2 = 6; numbers and other types count nothing. After an early
// stop `longest` may be too small, which does no harm: the total is already past the bound, and
// accepts() refuses the value for that.
void measureTexts(const QVariant& value, qsizetype bound, TextSizes& sizes)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        sizes.add(value.toString().size());
        break;
    case QMetaType::QStringList:
        for (const QString& text : value.toStringList()) {
            sizes.add(text.size());
            if (sizes.total > bound)
                break;
        }
        break;
    case QMetaType::QVariantList:
        for (const QVariant& item : value.toList()) {
            measureTexts(item, bound, sizes);
            if (sizes.total > bound)
                break;
        }
        break;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend() && sizes.total <= bound; ++it) {
            sizes.add(it.key().size());
            measureTexts(it.value(), bound, sizes);
        }
        break;
    }
    default:
        break;
    }
}

// The most entries of any list or map in the value, lists and maps gone
// through; a text list counts as a list.
qsizetype largestList(const QVariant& value)
{
    // Takes the largest single container, not the sum: a list of two items, one of them a list of
    // three numbers, gives 3.
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList().size();
    case QMetaType::QVariantList: {
        const QVariantList items = value.toList();
        qsizetype largest = items.size();
        for (const QVariant& item : items)
            largest = std::max(largest, largestList(item));
        return largest;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        qsizetype largest = map.size();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            largest = std::max(largest, largestList(it.value()));
        return largest;
    }
    default:
        return 0;
    }
}

// A bound as the store keeps it: a whole number as one.
QVariant boundValue(double bound)
{
    // 5.0 becomes the integer 5, while 0.5 stays a double. A whole bound must fit in a qlonglong.
    return bound == std::trunc(bound) ? QVariant(qlonglong(bound)) : QVariant(bound);
}

// Made on first use: preference values declare themselves while static
// objects are being constructed.
Registry& registry()
{
    // A static local is also constructed only once when several threads make the first call
    // together.
    static Registry instance;
    return instance;
}

// Goes by the type held, so a text of digits or a bool is no number here.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

}

// A second declaration of the same key replaces the first.
void PreferenceKeys::declare(const QString& key, Check check)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.checks.insert(key, check);
}

// A key can only tighten the general limit: asking for more than maxTextLength gives
// maxTextLength. This alone does not declare the key; accepts() still needs a check for it.
void PreferenceKeys::declareTextLength(const QString& key, qsizetype maximum)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.textLengths.insert(key, std::min(maximum, maxTextLength));
}

// The limit holds for nested lists and maps as well, since accepts() compares it with
// largestList().
void PreferenceKeys::declareListLength(const QString& key, qsizetype maximum)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.listLengths.insert(key, std::min(maximum, maxListEntries));
}

bool PreferenceKeys::accepts(const QString& key, const QVariant& value)
{
    Check check = nullptr;
    qsizetype longest = maxTextLength;
    qsizetype largest = maxListEntries;
    {
        // The check and limits are copied out under the lock and used after it is released. The
        // mutex is not recursive, so a check that itself asked the registry would otherwise block
        // forever.
        Registry& r = registry();
        QMutexLocker locker(&r.mutex);
        check = r.checks.value(key);
        longest = r.textLengths.value(key, maxTextLength);
        largest = r.listLengths.value(key, maxListEntries);
    }
    // Sizes are tested before the key's check, so a check never sees a value over the limits. A
    // value exactly at a limit passes.
    if (!check || largestList(value) > largest)
        return false;
    TextSizes texts;
    measureTexts(value, maxValueTextLength, texts);
    return texts.longest <= longest && texts.total <= maxValueTextLength && check(value);
}

// Ranges, lengths and program marks do not count here; only declare() makes a key declared.
bool PreferenceKeys::isDeclared(const QString& key)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    return r.checks.contains(key);
}

void PreferenceKeys::declareProgram(const QString& key)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.programs.insert(key);
}

bool PreferenceKeys::isProgram(const QString& key)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    return r.programs.contains(key);
}

void PreferenceKeys::declareRange(const QString& key, double minimum, double maximum, std::optional<double> off,
                                  std::optional<double> offValue)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // The off value falls back to `off` itself, then to 0: with `off` 0 and no `offValue`, a
    // stored -3 later becomes 0.
    r.ranges.insert(key, Range{minimum, maximum, off, offValue.value_or(off.value_or(0))});
}

// For a range of 10 to 60 with `off` 0 and `offValue` -1, -5 and 0 become -1, 5 becomes 10 and 90
// becomes 60. The off test must come before the minimum, or 0 would be raised to 10. A value that
// needs no change is returned as it came, so the text "30" stays a text. Keys without a range and
// values that are no numbers also pass through unchanged.
QVariant PreferenceKeys::clamped(const QString& key, const QVariant& value)
{
    Range range;
    {
        Registry& r = registry();
        QMutexLocker locker(&r.mutex);
        const auto it = r.ranges.constFind(key);
        if (it == r.ranges.constEnd())
            return value;
        range = it.value();
    }
    if (!holdsNumber(value))
        return value;
    const double number = value.toDouble();
    // Any value that means off becomes the one the page offers for it.
    if (range.off && number <= *range.off)
        return number == range.offValue ? value : boundValue(range.offValue);
    if (number < range.minimum)
        return boundValue(range.minimum);
    if (number > range.maximum)
        return boundValue(range.maximum);
    return value;
}

// An empty list passes, as there is no item to fail; one item of another type refuses the whole
// list.
bool PreferenceKeys::holdsTexts(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QStringList)
        return true;
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList items = value.toList();
    return std::all_of(items.cbegin(), items.cend(),
                       [](const QVariant& item) { return item.typeId() == QMetaType::QString; });
}

// Besides a real bool, only the exact lower-case words are taken: "True", "1" and the number 1 are
// refused.
bool PreferenceKeys::holdsBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return true;
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return text == QLatin1String("true") || text == QLatin1String("false");
}

// Both limits are included. A double passes when it is whole, as 5.0 does, but the text "5.0"
// fails, because texts are read as integers. For other types `ok` stays false.
bool PreferenceKeys::holdsInteger(const QVariant& value, double lowest, double highest)
{
    if (isNumber(value)) {
        const double number = value.toDouble();
        return std::isfinite(number) && number == std::trunc(number) && number >= lowest && number <= highest;
    }
    bool ok = false;
    qlonglong number = 0;
    if (value.typeId() == QMetaType::QString)
        number = value.toString().toLongLong(&ok);
    return ok && double(number) >= lowest && double(number) <= highest;
}

// Infinity and NaN are refused, also as texts: "inf" converts successfully, so `ok` alone would
// let it through. clamped() relies on this, since NaN would slip past all its comparisons.
bool PreferenceKeys::holdsNumber(const QVariant& value)
{
    if (isNumber(value))
        return std::isfinite(value.toDouble());
    bool ok = false;
    if (value.typeId() == QMetaType::QString)
        ok = std::isfinite(value.toString().toDouble(&ok)) && ok;
    return ok;
}

bool PreferenceKeys::converts(const QVariant& value, QMetaType type)
{
    // convert() changes the variant it is called on, so it works on a copy. This is looser than
    // the holds functions: the text "12" converts to an int.
    QVariant copy = value;
    return copy.convert(type);
}

}
