/*
 * Splits typed text into a last word and a wildcard expression of the words before it, then tests
 * items in two steps. The concrete matchers look for the last word in the item's name or second
 * text, and only a hit there pays for building the path text and running the expression in
 * matchesPath().
 */
#include "core/paths/pathmatcher.h"

#include "core/paths/path.h"
#include "core/paths/textmatching.h"

#include <QStringList>

namespace OB {

TermMatcher::TermMatcher(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = text.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    m_term = words.takeLast();
    // The expression must match the whole subject, hence the outer stars. "foo bar baz" leaves
    // "baz" as the term and gives "*foo*bar*"; a single word gives "**", which puts no condition
    // on the path.
    const QString wildcard = QLatin1Char('*') + words.join(QLatin1Char('*')) + QLatin1Char('*');
    m_expression = QRegularExpression::fromWildcard(wildcard, Qt::CaseInsensitive);
}

bool TermMatcher::matchesPath(const Path& path) const
{
    // A word with an unclosed '[' makes no expression: nothing matches it.
    if (!m_expression.isValid())
        return false;
    QString subject = path.toString();
    // A '*' from fromWildcard() does not cross a '/', so the separators become blanks to let the
    // words lie in different folders.
    subject.replace(Path::separator(), QLatin1Char(' '));
    return m_expression.match(subject).hasMatch();
}

WordStartTermMatcher::WordStartTermMatcher(const QString& text)
    : TermMatcher(text)
{
}

bool WordStartTermMatcher::hasMatch(const Path& path, const QString& text) const
{
    const bool found = TextMatching::wordStartMatch(path.baseName(), m_term) || TextMatching::wordStartMatch(text, m_term);
    return found && matchesPath(path);
}

ContainsTermMatcher::ContainsTermMatcher(const QString& text)
    : TermMatcher(text)
{
}

bool ContainsTermMatcher::hasMatch(const Path& path, const QString& text) const
{
    // The whole name is searched, extension included, unlike the base name in
    // WordStartTermMatcher.
    const bool found = path.name().contains(m_term, Qt::CaseInsensitive) || text.contains(m_term, Qt::CaseInsensitive);
    return found && matchesPath(path);
}

}
