#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace OB {

class Path;

// A name filter of wildcard terms separated by ';', as typed in the search
// tools: '*.txt; *.doc', 'report' (names containing it), '"report.txt"' (that
// name exactly). A filter without terms is null and matches everything.
class NameFilter
{
public:
    NameFilter() = default;
    NameFilter(const QString& pattern, bool caseSensitive);

    bool isNull() const { return m_terms.isEmpty(); }
    // A pattern that could not be read gives the null filter, which matches
    // everything; a tool that changes or deletes what it finds asks this and
    // refuses such a pattern instead of touching every item.
    bool isMalformed() const { return m_malformed; }
    // Whether some term matches the whole name; '*.' matches files without
    // an extension.
    bool hasMatch(const Path& path) const;

private:
    struct Term
    {
        QRegularExpression expression;
        // A term ending in '.' sees a file without extension with a '.'
        // appended to its name; every other term sees the name as it is.
        bool endsWithDot = false;
    };

    QList<Term> m_terms;
    bool m_malformed = false;
};

}
