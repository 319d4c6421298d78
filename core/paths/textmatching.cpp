/*
 * Finds terms at word starts and builds expressions and tooltip text for filters and searches.
 * wordStartMatch goes through the occurrences of a term and lets startsWord judge each by the
 * characters around its start; the other methods only transform text. No state is kept between
 * calls.
 */
#include "core/paths/textmatching.h"

#include "core/paths/texts.h"

#include <QRegularExpression>

namespace OB {

// --- Matching and search expressions ---

namespace {

// Letters and digits are not symmetric: "bar" starts a word in "foo2bar", but "2" does not. A
// capital counts only after a letter that is not one, so "B" starts a word in "aB" and not in
// "AB".
bool startsWord(QChar previous, QChar current)
{
    const bool previousIsWordChar = previous.isLetterOrNumber();
    if (current.isLetter()) {
        if (!previousIsWordChar || previous.isNumber())
            return true;
        if (current.isUpper() && previous.isLetter() && !previous.isUpper())
            return true;
        return false;
    }
    return current.isNumber() && !previousIsWordChar;
}

}

bool TextMatching::wordStartMatch(const QString& text, const QString& term)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype pos = text.indexOf(term, from, Qt::CaseInsensitive);
        if (pos < 0)
            return false;
        if (pos == 0)
            return true;

        // The search resumes one character after this start, not after the whole term, so
        // overlapping occurrences are tried too.
        qsizetype next = pos + 1;
        // Combining marks belong to the character before them.
        QChar previous = text.at(pos - 1);
        // In a decomposed "é" the accent is a character of its own; judging by it instead of the
        // "e" would make the next letter look like a word start.
        if (previous.isMark()) {
            if (pos < 2)
                return false;
            previous = text.at(pos - 2);
        }
        QChar current = text.at(pos);
        if (current.isMark()) {
            if (pos + 1 >= text.size())
                return false;
            current = text.at(pos + 1);
            ++next;
        }
        if (startsWord(previous, current))
            return true;
        from = next;
    }
}

QRegularExpression TextMatching::quickFilterRegExp(QString text)
{
    // The converted wildcard is anchored at both ends, so "abc" must become "*abc*" to match
    // inside a name, while "abc*" stays tied to the beginning.
    if (!text.endsWith(QLatin1Char('*')))
        text = QLatin1Char('*') + text + QLatin1Char('*');
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(text),
                              QRegularExpression::CaseInsensitiveOption);
}

QString TextMatching::quickFilterToolTip(QString text)
{
    if (text.isEmpty())
        return QString();
    QString sentence;
    // The same test as in quickFilterRegExp, so that the sentence agrees with what the filter
    // does.
    if (text.endsWith(QLatin1Char('*'))) {
        text.chop(1);
        sentence = QObject::tr("Quick-filter items starting with \"%1\"").arg(text);
    } else {
        sentence = QObject::tr("Quick-filter items containing \"%1\"").arg(text);
    }
    return sentence + QLatin1Char('\n') + Texts::get(Texts::Id::ClickToCancel);
}

QRegularExpression TextMatching::createRegularExpression(const TextSearchParams& params)
{
    // Plain text is escaped before the \b marks are added, which must stay active: "a.b" then does
    // not find "axb". An expression typed by the user may be invalid, which the returned object
    // reports through isValid().
    QString pattern = params.regularExpression ? params.text : QRegularExpression::escape(params.text);
    if (params.wholeWords)
        pattern = QStringLiteral("\\b%1\\b").arg(pattern);
    return QRegularExpression(pattern, params.caseSensitive ? QRegularExpression::NoPatternOption
                                                            : QRegularExpression::CaseInsensitiveOption);
}

QString TextMatching::escapeForRenameExpression(QString text)
{
    // The backslashes first, so that those put in front of brackets stay single.
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('['), QStringLiteral("\\["))
        .replace(QLatin1Char(']'), QStringLiteral("\\]"));
}

}
