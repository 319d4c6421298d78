/*
 * Splits text into terms separated by ';' in one pass. split() resets the scan and hands each
 * position to checkPos(), which moves between the states and marks the current term by its first
 * and last index; flushSelection() then cuts it out. A term in double quotes may contain ';' and
 * keeps its quotes. A quote within a bare term, text right after a closing quote or a quote left
 * open makes the result empty and sets m_malformed.
 */
#include "core/paths/patternsplitter.h"

namespace OB {

PatternSplitter::PatternSplitter(const QString& text)
    : m_text(text)
{
}

QStringList PatternSplitter::split()
{
    m_state = BetweenTerms;
    m_pos = 0;
    m_selectionStart = -1;
    m_selectionEnd = -1;
    m_malformed = false;

    for (; m_pos < m_text.size(); ++m_pos) {
        if (!checkPos()) {
            m_malformed = true;
            return QStringList();
        }
    }
    if (m_state == InsideQuotes) {
        m_malformed = true;
        return QStringList();
    }
    // A bare term at the end of the text has no ';' to flush it; a quoted one was flushed at its
    // closing quote.
    if (m_state == InsideTerm)
        flushSelection();
    return m_parts;
}

bool PatternSplitter::isAtQuote() const
{
    return m_text.at(m_pos) == QLatin1Char('"');
}

bool PatternSplitter::isAtSentinel() const
{
    return m_text.at(m_pos) == QLatin1Char(';');
}

bool PatternSplitter::isAtSpace() const
{
    return m_text.at(m_pos).isSpace();
}

bool PatternSplitter::checkPos()
{
    switch (m_state) {
    // Separators and blanks leave the state as it is, so ";;" adds no empty term.
    case BetweenTerms:
        if (isAtQuote()) {
            m_selectionStart = m_pos;
            m_state = InsideQuotes;
        } else if (!isAtSentinel() && !isAtSpace()) {
            m_selectionStart = m_pos;
            m_selectionEnd = m_pos;
            m_state = InsideTerm;
        }
        return true;
    case InsideQuotes:
        if (isAtQuote()) {
            m_selectionEnd = m_pos;
            flushSelection();
            m_state = AfterClosingQuote;
        }
        return true;
    case InsideTerm:
        if (isAtSentinel()) {
            flushSelection();
            m_state = BetweenTerms;
        } else if (isAtQuote()) {
            return false;
        } else if (!isAtSpace()) {
            // Blanks do not move the end, so a term never ends in blanks.
            m_selectionEnd = m_pos;
        }
        return true;
    case AfterClosingQuote:
        if (isAtSentinel())
            m_state = BetweenTerms;
        else if (!isAtSpace())
            return false;
        return true;
    }
    return false;
}

void PatternSplitter::flushSelection()
{
    // Both ends are inclusive, hence the + 1: in "a b ; c" the first term runs from 0 to 2 and
    // gives "a b".
    m_parts.append(m_text.mid(m_selectionStart, m_selectionEnd - m_selectionStart + 1));
    m_selectionStart = -1;
    m_selectionEnd = -1;
}

}
