/*
 * Builds an item's new name from a name mask or a rename expression, and words the errors of a
 * failed parse. An expression is parsed by recursive descent into a tree: a term holds text and
 * bracketed rules, and a rule's parameters are terms again. The parse methods share one position,
 * left on success at the first character not taken. Evaluation walks the tree for one item, and
 * each term runs its joined text through applyMask(), which plain masks use directly. An
 * evaluation has no error return, so evalFailed() is asked after eval().
 */
#include "core/services/renameutils.h"

#include "core/paths/filesystem.h"
#include "core/paths/nameutils.h"
#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace OB {

namespace {

// Text that is to be used as a name mask, with the characters that belong to
// the mask itself marked.
struct MaskText
{
    QString text;
    // One flag for each UTF-16 unit of the text, so both grow together; true marks a character
    // that can act as a mask's "*" or ".".
    QList<bool> literal;

    void append(const QString& piece, bool isLiteral);
};

// Zero-padding beyond this is no name anyone wants, and an unchecked width
// from the pattern would make the program allocate whatever it asks.
constexpr int maxCounterWidth = 255;

bool isRuleNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    return c.isLetter();
}

QDateTime modificationTime(const Path& path)
{
    return TimeUtils::timestampToDateTime(FileSystem::timestamp(path.toString()));
}

// A slice of the base name or extension: from is 1-based (negative counts from
// the end), count runs backwards when negative.
QString slice(const QString& s, bool hasFrom, qint64 from, bool hasCount, qint64 count)
{
    const qint64 len = s.size();
    if (!hasFrom)
        from = len;
    // A missing count is taken from the start while that still has its sign: on "report", 3 gives
    // count -3 and "rep", while -3 gives count 3 and "ort".
    if (!hasCount)
        count = -from;
    if (from < 0)
        from += len + 1;
    // Both ends are inclusive: start 2 with count 3 ends at 4, and start 5 with count -2 also ends
    // at 4, taking characters 4 and 5.
    qint64 end = count > 0 ? from + count - 1 : from + count + 1;
    end = std::min(end, len);
    if (end < 1)
        end = 1;
    const qint64 lo = std::min(from, end);
    const qint64 hi = std::max(from, end);
    return s.mid(lo - 1, hi - lo + 1);
}

}

namespace {

void MaskText::append(const QString& piece, bool isLiteral)
{
    text += piece;
    literal.resize(text.size(), isLiteral);
}

// A name mask over text of which only the literal characters count: a "*" or
// "." that came with an inserted value is just a character of the result.
QString applyMask(const QString& name, const MaskText& mask)
{
    const QString& text = mask.text;
    if (text.isEmpty())
        return QString();
    QList<qsizetype> stars;
    qsizetype lastDot = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!mask.literal.at(i))
            continue;
        if (text.at(i) == QLatin1Char('*'))
            stars.append(i);
        else if (text.at(i) == QLatin1Char('.'))
            lastDot = i;
    }
    // Two stars need the last dot between them, as in "*.*"; otherwise nothing says which is the
    // base name and which the extension.
    if (stars.size() > 2 || (stars.size() == 2 && !(stars.at(0) < lastDot && lastDot < stars.at(1))))
        return QString();

    // What each "*" stands for, as the all-literal mask says.
    QList<QString> values;
    // For "photo.jpg", "*_old" has no dot and gives "photo.jpg_old", "new.*" has the star after
    // the dot and gives "new.jpg", and "*.bak" has it before the dot and gives "photo.bak".
    if (stars.size() == 1 && lastDot < 0)
        values = {name};
    else if (stars.size() == 1 && lastDot < stars.at(0))
        values = {NameUtils::fileExtension(name)};
    else if (stars.size() == 1)
        values = {NameUtils::baseFileName(name)};
    else if (stars.size() == 2)
        values = {NameUtils::baseFileName(name), NameUtils::fileExtension(name)};

    QString result;
    result.reserve(text.size() + name.size());
    bool endsWithLiteralDot = false;
    qsizetype star = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (star < stars.size() && stars.at(star) == i) {
            const QString& value = values.at(star++);
            result += value;
            // An empty extension leaves the flag of the dot before it standing, so "new.*" on a
            // name without an extension gives "new".
            if (!value.isEmpty())
                endsWithLiteralDot = false;
            continue;
        }
        result += text.at(i);
        endsWithLiteralDot = mask.literal.at(i) && text.at(i) == QLatin1Char('.');
    }
    // A trailing "." of the mask stands for "no extension".
    if (endsWithLiteralDot)
        result.chop(1);
    return result;
}

}

RenameNode::~RenameNode() = default;

// This node keeps the ownership. Rules rely on the null result to tell an omitted parameter from
// an empty one, which does have a node.
RenameNode* RenameNode::childNode(int i) const
{
    if (i < 0 || size_t(i) >= m_children.size())
        return nullptr;
    return m_children[size_t(i)].get();
}

QString TextNode::eval(const Path&, int) const
{
    return m_text;
}

// RenameTerm::parse() handles the three stop characters itself, so at least one character is taken
// here and its loop advances. A backslash makes the next character plain text: "\:" puts a ":"
// into a parameter.
RenameParseResult TextNode::parse(const QString& text, int& pos)
{
    const int len = int(text.size());
    while (pos < len) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char(':') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            break;
        if (c == QLatin1Char('\\')) {
            // A trailing backslash has nothing to escape: it stands for itself.
            if (pos + 1 < len) {
                m_text.append(text.at(pos + 1));
                pos += 2;
            } else {
                m_text.append(c);
                ++pos;
            }
            continue;
        }
        m_text.append(c);
        ++pos;
    }
    return {};
}

QString RenameTerm::eval(const Path& path, int index) const
{
    // Only the pattern's own text is a mask: what a rule puts in (the item's
    // name, a counter, a date) is literal, whatever "*" or "." it holds.
    MaskText text;
    for (int i = 0; i < childCount(); ++i) {
        const RenameNode* child = childNode(i);
        text.append(child->eval(path, index), dynamic_cast<const TextNode*>(child) != nullptr);
    }
    // Terms inside parameters are filled from the item's full name too, so "[u:*]" gives the whole
    // name in capitals.
    return applyMask(path.name(), text);
}

bool RenameNode::evalFailed() const
{
    for (const auto& child : m_children) {
        if (child->evalFailed())
            return true;
    }
    return false;
}

// Adds to the children already there, so a term is parsed only once. An error goes up unchanged,
// with the position the innermost node found.
RenameParseResult RenameTerm::parse(const QString& text, int& pos)
{
    const int len = int(text.size());
    while (pos < len) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char(':') || c == QLatin1Char(']'))
            break;
        std::unique_ptr<RenameNode> child;
        if (c == QLatin1Char('['))
            child = std::make_unique<RenameRule>();
        else
            child = std::make_unique<TextNode>();
        const RenameParseResult result = child->parse(text, pos);
        if (!result.isOk())
            return result;
        appendChild(std::move(child));
    }
    return {};
}

// parse() ends without an error at a ":" or "]", which suits a parameter only: "a]b" stops at
// position 1 and is refused here.
RenameParseResult RenameTerm::parseExpression(const QString& text)
{
    int pos = 0;
    const RenameParseResult result = parse(text, pos);
    if (result.isOk() && pos < text.size())
        return {RenameParseResult::UnexpectedCharacter, pos};
    return result;
}

// The names are lower case because parse() lowers what it reads. A new rule needs an entry here
// and a case in eval(), which takes names of one letter only.
const QHash<QString, int>& RenameRule::ruleDefinitions()
{
    static const QHash<QString, int> rules = {
        {QStringLiteral("c"), 3}, {QStringLiteral("n"), 2}, {QStringLiteral("e"), 2}, {QStringLiteral("l"), 1},
        {QStringLiteral("u"), 1}, {QStringLiteral("d"), 1}, {QStringLiteral("t"), 1}, {QStringLiteral("s"), 3},
    };
    return rules;
}

// Expects pos on the "[". A parameter's term stops at ":", "]" or the end of the text, and the
// loop then decides: "[c:3:10]" gives the terms "3" and "10" and leaves pos after the "]".
RenameParseResult RenameRule::parse(const QString& text, int& pos)
{
    const int len = int(text.size());
    ++pos; // the '['
    const int nameStart = pos;
    while (pos < len && isRuleNameChar(text.at(pos)))
        ++pos;
    m_name = text.mid(nameStart, pos - nameStart).toLower();
    const auto rule = ruleDefinitions().constFind(m_name);
    if (rule == ruleDefinitions().constEnd())
        return {RenameParseResult::UnknownRule, nameStart};
    const int maxParams = rule.value();
    int params = 0;
    for (;;) {
        if (pos >= len)
            return {RenameParseResult::UnexpectedEnd, pos};
        const QChar c = text.at(pos);
        if (c == QLatin1Char(']')) {
            ++pos;
            return {};
        }
        if (c != QLatin1Char(':'))
            return {RenameParseResult::UnexpectedCharacter, pos};
        if (++params > maxParams)
            return {RenameParseResult::TooManyParameters, pos};
        ++pos;
        auto param = std::make_unique<RenameTerm>();
        const RenameParseResult result = param->parse(text, pos);
        if (!result.isOk())
            return result;
        appendChild(std::move(param));
    }
}

QString RenameRule::evalStrParam(int i, const Path& path, int index, const QString& defaultValue) const
{
    const RenameNode* param = childNode(i);
    return param ? param->eval(path, index) : defaultValue;
}

// The default serves an omitted parameter only: an empty one, or text that toInt() cannot read,
// gives 0.
int RenameRule::evalNumParam(int i, const Path& path, int index, int defaultValue) const
{
    const RenameNode* param = childNode(i);
    return param ? param->eval(path, index).toInt() : defaultValue;
}

bool RenameRule::evalLongParam(int i, const Path& path, int index, qint64 defaultValue, qint64& value) const
{
    const RenameNode* param = childNode(i);
    if (!param) {
        value = defaultValue;
        return true;
    }
    const QString text = param->eval(path, index);
    bool ok = false;
    value = text.toLongLong(&ok);
    if (ok)
        return true;
    // Text that is no number counts as 0; a number that does not fit is refused.
    value = 0;
    // toLongLong() fails alike on "abc" and on a number of thirty digits; only the second matches
    // here and so returns false.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    return !number.match(text).hasMatch();
}

// eval() overwrites the flag for each item, so ask before the next item is evaluated. It writes
// the flag although it is const, so two threads must not evaluate one tree at the same time.
bool RenameRule::evalFailed() const
{
    return m_outOfRange || RenameNode::evalFailed();
}

QString RenameRule::eval(const Path& path, int index) const
{
    if (m_name.size() != 1)
        return QString();
    switch (m_name.at(0).unicode()) {
    case 'c': {
        const int width = std::clamp(evalNumParam(0, path, index, 1), -maxCounterWidth, maxCounterWidth);
        qint64 start = 0;
        qint64 step = 0;
        qint64 offset = 0;
        qint64 value = 0;
        // The checks run left to right, so start and step are set before they are used, and an
        // overflow in the product or the sum refuses the counter instead of wrapping. "[c:3:10:5]"
        // gives index 2 the value 10 + 2 * 5 = 20, written "020".
        m_outOfRange = !evalLongParam(1, path, index, 1, start) || !evalLongParam(2, path, index, 1, step)
            || __builtin_mul_overflow(qint64(index), step, &offset) || __builtin_add_overflow(start, offset, &value);
        if (m_outOfRange)
            return QString();
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    }
    case 'n':
    case 'e': {
        const QString s = m_name.at(0) == QLatin1Char('n') ? path.baseName() : path.fileExtension();
        const RenameNode* from = childNode(0);
        const RenameNode* count = childNode(1);
        return slice(s, from != nullptr, from ? evalNumParam(0, path, index, 0) : 0, count != nullptr,
                     count ? evalNumParam(1, path, index, 0) : 0);
    }
    case 'l':
        return evalStrParam(0, path, index, path.name()).toLower();
    case 'u':
        return evalStrParam(0, path, index, path.name()).toUpper();
    case 'd': {
        const QString format = evalStrParam(0, path, index, QString());
        const QDateTime time = modificationTime(path);
        if (format.isEmpty())
            return CorePreferences::formatDate(time.date(), false);
        return time.toString(TimeUtils::effectiveDateFormat(format));
    }
    case 't': {
        const QString format = evalStrParam(0, path, index, QString());
        const QDateTime time = modificationTime(path);
        if (format.isEmpty())
            return CorePreferences::formatTime(time.time());
        // A ":" in the format has to be written "\:", as a bare one would open a second parameter,
        // which this rule does not take.
        return time.toString(TimeUtils::effectiveTimeFormat(format));
    }
    case 's': {
        const QString before = evalStrParam(0, path, index, QString());
        const QString after = evalStrParam(1, path, index, QString());
        // The parameters are the text to find, its replacement and the text to work on: "[s:_:-]"
        // turns "a_b.txt" into "a-b.txt".
        return evalStrParam(2, path, index, path.name()).replace(before, after);
    }
    default:
        return QString();
    }
}

// Has to keep the same rule for stars as applyMask(). An empty mask passes here, while applyMask()
// gives a null text for it.
bool RenameUtils::validateRenamePattern(const QString& mask)
{
    const qsizetype stars = mask.count(QLatin1Char('*'));
    if (stars <= 1)
        return true;
    if (stars > 2)
        return false;
    const qsizetype first = mask.indexOf(QLatin1Char('*'));
    const qsizetype second = mask.indexOf(QLatin1Char('*'), first + 1);
    const qsizetype lastDot = mask.lastIndexOf(QLatin1Char('.'));
    return lastDot >= 0 && first < lastDot && lastDot < second;
}

QString RenameUtils::applyRenamePattern(const QString& name, const QString& mask)
{
    MaskText text;
    text.append(mask, true);
    return applyMask(name, text);
}

QString RenameUtils::parseErrorMessage(const RenameParseResult& result)
{
    // Positions are shown counting from 1.
    const int position = result.position + 1;
    switch (result.code) {
    case RenameParseResult::Success:
        return QString();
    case RenameParseResult::UnknownRule:
        return QCoreApplication::translate("QObject", "Unknown rule at position %1.").arg(position);
    case RenameParseResult::UnexpectedEnd:
        return QCoreApplication::translate("QObject", "Missing \"]\" at the end of the pattern.");
    case RenameParseResult::TooManyParameters:
        return QCoreApplication::translate("QObject", "Too many parameters at position %1.").arg(position);
    case RenameParseResult::UnexpectedCharacter:
        return QCoreApplication::translate("QObject", "Unexpected character at position %1.").arg(position);
    }
    // Reached by a code outside the enumeration, which the plain integer field can hold.
    return QCoreApplication::translate("QObject", "Invalid name pattern.");
}

}
