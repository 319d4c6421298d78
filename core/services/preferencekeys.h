#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>
#include <optional>
#include <type_traits>

namespace OB {

// The settings keys of the user's preferences and the types of their values,
// as their owners declare them when they are made: every preference value,
// and the holders of lists, formats and fonts of their own. What an import of
// preferences takes is checked here.
class PreferenceKeys
{
public:
    PreferenceKeys() = delete;

    // Whether a value, as outside data gives it, can serve the key.
    using Check = bool (*)(const QVariant& value);

    // The longest text a preference takes, in UTF-16 code units: as much
    // as a line edit of the preference pages holds (the toolkit's default
    // limit). A value from outside with a longer text, also inside a list or
    // a map, is none the program can use (a name, a path, a definition).
    static constexpr qsizetype maxTextLength = 32767;

    // The most entries a list or a map of a preference holds, at any depth:
    // more than anyone makes through the pages, and few enough that reading
    // the store at every start stays quick. A value from outside with a
    // longer list is none the program can use.
    static constexpr qsizetype maxListEntries = 1000;

    // The most text one value holds in all, its lists' and maps' texts and
    // names together, in UTF-16 code units: what the settings file read at
    // every start may take for one preference.
    static constexpr qsizetype maxValueTextLength = 256 * 1024;

    // A later declaration of the same key replaces the earlier one.
    static void declare(const QString& key, Check check);
    // Texts of the key are held to a shorter length than maxTextLength.
    static void declareTextLength(const QString& key, qsizetype maximum);
    // Lists of the key are held to fewer entries than maxListEntries.
    static void declareListLength(const QString& key, qsizetype maximum);
    // Declared, the value passes the key's check, and none of its texts is
    // longer, nor any of its lists or maps larger, nor all its texts together
    // longer, than the key takes.
    static bool accepts(const QString& key, const QVariant& value);
    // Whether the key is a preference at all: a value from outside for any
    // other is not even looked at.
    static bool isDeclared(const QString& key);

    // The key's value names a program or a command line that is started: it
    // belongs to the computer it was chosen on, and an import never takes it.
    static void declareProgram(const QString& key);
    static bool isProgram(const QString& key);
    // The numbers the key's page offers run from `minimum` to `maximum`; when
    // `off` is given (below the range), a value at or below it means "off" or
    // "never", which the page offers as `offValue` (`off` itself when not
    // given).
    static void declareRange(const QString& key, double minimum, double maximum,
                             std::optional<double> off = std::nullopt, std::optional<double> offValue = std::nullopt);
    // A number of the key brought into its range (the nearer end), or to its
    // "off" value when it means off, when the key has a range and the value is
    // a number the page does not offer; else the value as it is.
    static QVariant clamped(const QString& key, const QVariant& value);

    // The value converts to T as the store would give it back: a text in a
    // number's place must be a number, in a truth value's "true" or "false".
    template <class T>
    static bool holds(const QVariant& value);
    // Any number of texts: a list of them, or one text (as the settings store
    // reads back a one-item list).
    static bool holdsTexts(const QVariant& value);

private:
    static bool holdsBool(const QVariant& value);
    // A whole number from `lowest` to `highest`, as the type can hold it.
    static bool holdsInteger(const QVariant& value, double lowest, double highest);
    static bool holdsNumber(const QVariant& value);
    static bool converts(const QVariant& value, QMetaType type);
};

template <class T>
bool PreferenceKeys::holds(const QVariant& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return holdsBool(value);
    else if constexpr (std::is_integral_v<T>)
        return holdsInteger(value, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()));
    else if constexpr (std::is_enum_v<T>)
        return holdsInteger(value, double(std::numeric_limits<std::underlying_type_t<T>>::min()),
                            double(std::numeric_limits<std::underlying_type_t<T>>::max()));
    else if constexpr (std::is_floating_point_v<T>)
        return holdsNumber(value);
    else if constexpr (std::is_same_v<T, QString>)
        return value.typeId() == QMetaType::QString;
    else if constexpr (std::is_same_v<T, QStringList>)
        return holdsTexts(value);
    else if constexpr (requires(const T& t) { t.isValid(); })
        return converts(value, QMetaType::fromType<T>()) && value.value<T>().isValid();
    else
        return converts(value, QMetaType::fromType<T>());
}

}
