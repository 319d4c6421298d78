#pragma once

#include <QString>
#include <QStringList>

namespace OB {

// Cuts a name pattern such as '*.txt; "my file.doc"; report' into terms.
// Terms are separated by ';'; blanks inside an unquoted term belong to it,
// blanks at its ends do not; a quoted term keeps its quotes. One splitter
// serves one cutting run.
class PatternSplitter
{
public:
    explicit PatternSplitter(const QString& text);

    // The terms, or an empty list when the text is malformed: a quote that is
    // never closed, a quote inside an unquoted term, or something other than
    // a blank or ';' after a closing quote.
    QStringList split();
    // Whether the last split() gave up on a malformed text, which an empty
    // result alone does not tell apart from a text of no terms.
    bool isMalformed() const { return m_malformed; }

private:
    enum State {
        BetweenTerms = 0,
        InsideQuotes = 1,
        InsideTerm = 2,
        AfterClosingQuote = 3,
    };

    bool isAtQuote() const;
    bool isAtSentinel() const;
    bool isAtSpace() const;
    // One step of the state machine on the character at the position; false
    // on a syntax error.
    bool checkPos();
    void flushSelection();

    int m_state = BetweenTerms;
    QString m_text;
    QStringList m_parts;
    int m_pos = 0;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
    bool m_malformed = false;
};

}
