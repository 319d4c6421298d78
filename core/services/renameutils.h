#pragma once

#include "core/paths/path.h"

#include <QString>

#include <memory>
#include <vector>

namespace OB {

// Outcome of parsing a rename expression: a code and the position in the text
// where the error was found (-1 on success).
struct RenameParseResult
{
    enum Code : qint32 {
        Success = 0,
        UnknownRule = 2,         // at the position just after the '['
        UnexpectedEnd = 3,       // a rule without its ']'; at the end of the text
        TooManyParameters = 4,   // at the ':' that opens the surplus parameter
        UnexpectedCharacter = 5, // at that character
    };

    qint32 code = Success;
    qint32 position = -1;

    bool isOk() const { return code == Success; }
    // Position in the high half, code in the low half.
    qint64 packed() const { return (qint64(position) << 32) | quint32(code); }
    friend bool operator==(const RenameParseResult& a, const RenameParseResult& b)
    {
        return a.code == b.code && a.position == b.position;
    }
};

// A node of a parsed rename expression. Nodes own their children.
class RenameNode
{
public:
    RenameNode() = default;
    virtual ~RenameNode();
    RenameNode(const RenameNode&) = delete;
    RenameNode& operator=(const RenameNode&) = delete;

    // The node's text for one item; index is the item's position in the list.
    virtual QString eval(const Path& path, int index) const = 0;
    // Reads the node from text at pos and moves pos past what it consumed.
    virtual RenameParseResult parse(const QString& text, int& pos) = 0;

    RenameNode* childNode(int i) const;
    int childCount() const { return int(m_children.size()); }
    // The last evaluation of this node or a node below it could not give a
    // name part (a counter out of range); its text is then of no use.
    virtual bool evalFailed() const;

protected:
    void appendChild(std::unique_ptr<RenameNode> child) { m_children.push_back(std::move(child)); }

private:
    std::vector<std::unique_ptr<RenameNode>> m_children;
};

// Literal characters, escapes resolved.
class TextNode : public RenameNode
{
public:
    QString eval(const Path& path, int index) const override;
    RenameParseResult parse(const QString& text, int& pos) override;
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A sequence of text and rules; its result is applied as a name mask.
class RenameTerm : public RenameNode
{
public:
    QString eval(const Path& path, int index) const override;
    // Stops at a ":" or "]" that ends a rule's parameter.
    RenameParseResult parse(const QString& text, int& pos) override;
    // The whole text as an expression: a ":" or "]" that would end the term
    // before the end of the text is an unexpected character there.
    RenameParseResult parseExpression(const QString& text);
};

// One bracketed rule with its parameters (each a term).
class RenameRule : public RenameNode
{
public:
    QString eval(const Path& path, int index) const override;
    RenameParseResult parse(const QString& text, int& pos) override;
    const QString& name() const { return m_name; }

    QString evalStrParam(int i, const Path& path, int index, const QString& defaultValue) const;
    int evalNumParam(int i, const Path& path, int index, int defaultValue) const;
    // Parameter i as a 64-bit number (text that is no number gives 0); false
    // for a number that does not fit.
    bool evalLongParam(int i, const Path& path, int index, qint64 defaultValue, qint64& value) const;
    bool evalFailed() const override;

    // Rule name to its largest number of parameters.
    static const QHash<QString, int>& ruleDefinitions();

private:
    QString m_name;
    mutable bool m_outOfRange = false;
};

// Name masks: "*" stands for the name, its base name or its extension,
// depending on where the mask's last '.' lies. Rename expressions are the
// language above.
class RenameUtils
{
public:
    RenameUtils() = delete;

    static bool validateRenamePattern(const QString& mask);
    // The new name, or a null text when the mask is empty or ill-formed.
    static QString applyRenamePattern(const QString& name, const QString& mask);
    // The message for a failed parse of a rename expression.
    static QString parseErrorMessage(const RenameParseResult& result);

    // Empty text for a valid name, otherwise the message to show.
    static QString validateName(const QString& name, bool isPattern, bool allowColon);
    // The new names of the items, in order, made with a name mask or a rename
    // expression. When the pattern does not parse or gives an invalid name for
    // any item, the result is empty and error (when given) holds the message.
    static QStringList renameItemsSimple(const Paths& paths, const QString& pattern, QString* error = nullptr);
    static QStringList renameItems(const Paths& paths, const QString& expression, QString* error = nullptr);
};

}
