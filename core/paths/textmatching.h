#pragma once

#include "core/paths/textsearchparams.h"

#include <QRegularExpression>
#include <QString>

namespace OB {

// Matching of names and texts: the quick filter and search expressions.
class TextMatching
{
public:
    TextMatching() = delete;

    // Whether the term occurs, ignoring case, where a word starts: after a
    // character that is neither letter nor number, at a change from digits
    // to letters, or at a lower-to-upper change inside a word ("bar" in
    // "foo_bar" and "fooBar", not in "foobar").
    static bool wordStartMatch(const QString& text, const QString& term);
    // Names containing the text, or beginning with it when it ends with '*';
    // wildcards, ignoring case.
    static QRegularExpression quickFilterRegExp(QString text);
    static QString quickFilterToolTip(QString text);
    static QRegularExpression createRegularExpression(const TextSearchParams& params);
    // The text as a rename expression reads it literally: every backslash
    // and square bracket escaped with a backslash.
    static QString escapeForRenameExpression(QString text);
};

}
