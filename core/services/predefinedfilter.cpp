/*
 * Tests paths against a filter and turns filters into their stored form and back. hasMatch()
 * chooses the test by type; the extension and MIME tests differ only in how one term compares and
 * leave the verdict on the whole list to matchTerms(). Storing and display share one table of
 * names, ordered by type value, so a name's position is its type. Reordering that table would
 * change the type under which stored filters read back.
 */
#include "core/services/predefinedfilter.h"

#include "core/paths/filesystem.h"
#include "core/paths/filetype.h"
#include "core/paths/path.h"
#include "core/services/corepreferences.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVariantMap>

#include <iterator>

namespace OB {

namespace {

const QString nameKey = QStringLiteral("name");
const QString typeKey = QStringLiteral("type");
const QString valuesKey = QStringLiteral("values");
const QString shortcutKey = QStringLiteral("shortcut");

// Untranslated type names by type value, as stored. Type 6 has no display
// name; it is stored under a name of its own so that it keeps its type.
constexpr const char* typeNames[] = {
    QT_TRANSLATE_NOOP("QObject", "file"),
    QT_TRANSLATE_NOOP("QObject", "folder"),
    QT_TRANSLATE_NOOP("QObject", "archive"),
    QT_TRANSLATE_NOOP("QObject", "image"),
    QT_TRANSLATE_NOOP("QObject", "by MIME"),
    QT_TRANSLATE_NOOP("QObject", "by extension"),
    "app bundle",
};
// Covers types 0 to 5, so types() leaves out "app bundle", and typeString() has no text for it.
constexpr int displayedTypeCount = 6;
constexpr int typeCount = int(std::size(typeNames));

// NoType (-1) gives an empty name, which typeFromName() finds nowhere and reads back as NoType.
QString storedTypeName(PredefinedFilter::Type type)
{
    if (type < 0 || type >= typeCount)
        return QString();
    return QString::fromLatin1(typeNames[type]);
}

// Untranslated names are tried first, so a display name that equals one of them cannot change its
// meaning. The index in types() serves as the type because that list is filled in type order.
PredefinedFilter::Type typeFromName(const QString& name)
{
    for (int i = 0; i < typeCount; ++i) {
        if (name == QLatin1String(typeNames[i]))
            return PredefinedFilter::Type(i);
    }
    const int translated = int(PredefinedFilter::types().indexOf(name));
    return translated < 0 ? PredefinedFilter::NoType : PredefinedFilter::Type(translated);
}

// The terms in order; the first that decides wins. An inclusion decides when
// `includes` is true for it, an exclusion when it is true for the rest after
// "-". When none decides, the item passes exactly when there are exclusions.
template <class Test>
bool matchTerms(const QStringList& terms, Test includes)
{
    // With the terms "-text/html text", text/html is refused by the first term and text/plain
    // passes by the second. image/png is decided by neither and still passes, because an exclusion
    // was seen.
    bool hasExclusion = false;
    for (const QString& term : terms) {
        if (term.startsWith(QLatin1Char('-'))) {
            hasExclusion = true;
            if (includes(QStringView(term).mid(1)))
                return false;
        } else if (includes(QStringView(term))) {
            return true;
        }
    }
    return hasExclusion;
}

// Compares the whole extension: the term "jpg" takes "JPG" but not "jpeg". What is not a file
// fails before the terms are read, even when they are all exclusions.
bool matchExtension(const Path& path, const QStringList& terms)
{
    if (!path.isFile())
        return false;
    const QString extension = path.fileExtension();
    return matchTerms(terms, [&](QStringView term) {
        return term.compare(extension, Qt::CaseInsensitive) == 0;
    });
}

// A term is the beginning of a MIME name, so "text" takes both text/plain and text/html. Without
// terms the answer would be false anyway; returning early spares the MIME lookup.
bool matchMime(const Path& path, const QStringList& terms)
{
    if (!path.isFile() || terms.isEmpty())
        return false;
    const QString mimeName = FileType::of(path.toString()).name();
    return matchTerms(terms, [&](QStringView term) {
        return mimeName.startsWith(term, Qt::CaseInsensitive);
    });
}

}

PredefinedFilter::PredefinedFilter(const QString& name, Type type, const QStringList& values)
    : m_name(name)
    , m_type(type)
    , m_values(values)
{
}

const QStringList& PredefinedFilter::types()
{
    // Filled on the first call only, so the translator must be installed before anything asks for
    // a display name or reads a stored type that is no untranslated name.
    static const QStringList names = [] {
        QStringList list;
        for (int i = 0; i < displayedTypeCount; ++i)
            list.append(QCoreApplication::translate("QObject", typeNames[i]));
        return list;
    }();
    return names;
}

QString PredefinedFilter::typeString() const
{
    if (m_type < 0 || m_type >= types().size())
        return QString();
    return types().at(m_type);
}

bool PredefinedFilter::hasMatch(const Path& path) const
{
    // Archive and Image take their extensions from the preferences and ignore m_values; only
    // ByMime and ByExtension read the filter's own terms.
    switch (m_type) {
    case File:
        return path.isFile();
    case Folder:
        return path.isDir();
    case Archive:
        return matchExtension(path, CorePreferences::allArchiveExtensions());
    case Image:
        return matchExtension(path, CorePreferences::allImageExtensions());
    case ByMime:
        return matchMime(path, m_values);
    case ByExtension:
        return matchExtension(path, m_values);
    case AppBundle:
        return FileSystem::isAppBundle(path);
    case NoType:
        break;
    }
    return false;
}

QVariant PredefinedFilter::toVariant() const
{
    QVariantMap map;
    map.insert(nameKey, m_name);
    map.insert(typeKey, storedTypeName(m_type));
    // Terms must hold no blanks: they are joined with one here and split at blanks in
    // fromVariant().
    map.insert(valuesKey, m_values.join(QLatin1Char(' ')));
    map.insert(shortcutKey, shortcut.toString(QKeySequence::PortableText));
    return map;
}

PredefinedFilter PredefinedFilter::fromVariant(const QVariant& variant)
{
    // Skipping empty parts matters: an empty text would otherwise give one empty term, and every
    // MIME name begins with that. A variant that is no map gives a filter of NoType without name
    // or terms, not an error.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QVariantMap map = variant.toMap();
    PredefinedFilter filter(map.value(nameKey).toString(), typeFromName(map.value(typeKey).toString()),
                            map.value(valuesKey).toString().split(blanks, Qt::SkipEmptyParts));
    // The native parser also reads the portable names that toVariant() writes.
    filter.shortcut = QKeySequence(map.value(shortcutKey).toString(), QKeySequence::NativeText);
    return filter;
}

}
