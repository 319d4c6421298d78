/*
 * Gives each non-empty match of the stored expression the palette's bright text colour, one block
 * of text at a time.
 */
#include "gui/viewers/texthighlighter.h"

#include <QApplication>
#include <QPalette>

TextHighlighter::TextHighlighter(QObject* parent) : QSyntaxHighlighter(parent) {}

void TextHighlighter::setSearchedText(const QRegularExpression& expression)
{
    m_expression = expression;
}

void TextHighlighter::highlightBlock(const QString& text)
{
    if (m_expression.pattern().isEmpty() || !m_expression.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(QApplication::palette().color(QPalette::BrightText));
    QRegularExpressionMatchIterator matches = m_expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // An expression such as "a*" also matches the empty string where there is no "a"; such a
        // match has nothing to colour.
        if (match.capturedLength() > 0)
            setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
    }
}
