#pragma once

#include <QRegularExpression>
#include <QString>

namespace OB {

class Path;

// Matches items against typed text for path completion and the folder
// search: the last word of the text must be found in the item's name (or in
// a second text of the item, such as a bookmark's name), and the words before
// it must occur, in that order, somewhere in the item's path. Matchers live
// as values of their concrete class.
class AbstractMatcher
{
public:
    // True when the typed text held no word.
    virtual bool isEmpty() const = 0;
    virtual bool hasMatch(const Path& path, const QString& text) const = 0;

protected:
    AbstractMatcher() = default;
    AbstractMatcher(const AbstractMatcher&) = default;
    AbstractMatcher& operator=(const AbstractMatcher&) = default;
    ~AbstractMatcher() = default;
};

// Shared state of the two matchers: the last word and the expression of the
// words before it.
class TermMatcher : public AbstractMatcher
{
public:
    bool isEmpty() const override { return m_term.isEmpty(); }

protected:
    explicit TermMatcher(const QString& text);
    // Whether the path, with '/' read as a blank, holds the earlier words.
    bool matchesPath(const Path& path) const;

    QString m_term;
    QRegularExpression m_expression;
};

// The last word must begin a word of the item's base name or of the text.
class WordStartTermMatcher : public TermMatcher
{
public:
    explicit WordStartTermMatcher(const QString& text);
    bool hasMatch(const Path& path, const QString& text) const override;
};

// The last word may occur anywhere in the item's name or in the text.
class ContainsTermMatcher : public TermMatcher
{
public:
    explicit ContainsTermMatcher(const QString& text);
    bool hasMatch(const Path& path, const QString& text) const override;
};

}
