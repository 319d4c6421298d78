#pragma once

#include <QKeySequence>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace OB {

class Path;

// A named test of an item: a file, a folder, an archive, an image, a MIME
// type or an extension. Values of the last two are terms; a term that starts
// with "-" excludes. Other parts refer to a filter by its name.
class PredefinedFilter
{
public:
    enum Type : qint32 {
        NoType = -1,
        File = 0,
        Folder = 1,
        Archive = 2,
        Image = 3,
        ByMime = 4,
        ByExtension = 5,
        AppBundle = 6,
    };

    PredefinedFilter() = default;
    PredefinedFilter(const QString& name, Type type, const QStringList& values);

    const QString& name() const { return m_name; }
    Type type() const { return m_type; }
    const QStringList& values() const { return m_values; }
    bool isValid() const { return m_type != NoType; }

    // The display names of types 0 to 5 in the interface language of the
    // first call, kept for the life of the process.
    static const QStringList& types();
    // The display name of the type; empty for a type without one.
    QString typeString() const;

    // Only file and folder tests work on the path alone; the MIME test asks
    // the MIME database, which may read the file.
    bool hasMatch(const Path& path) const;

    // The stored form: a map of "name", "type", "values" and "shortcut". The
    // type is written by its untranslated name, so a list saved under one
    // interface language reads back under another; display names of the
    // current language are read as well.
    QVariant toVariant() const;
    static PredefinedFilter fromVariant(const QVariant& variant);

    friend bool operator==(const PredefinedFilter& a, const PredefinedFilter& b)
    {
        return a.m_type == b.m_type && a.m_name == b.m_name && a.m_values == b.m_values
            && a.shortcut == b.shortcut;
    }
    friend bool operator!=(const PredefinedFilter& a, const PredefinedFilter& b) { return !(a == b); }

    QKeySequence shortcut;

private:
    QString m_name;
    Type m_type = NoType;
    QStringList m_values;
};

}

Q_DECLARE_METATYPE(OB::PredefinedFilter)
