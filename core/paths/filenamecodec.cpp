#include "core/paths/filenamecodec.h"

#include <QHash>

#include <utility>

namespace OB {

namespace {

constexpr char16_t rawByteBase = 0xDC00;

bool isRawByte(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at the start of `s` (`n` bytes left), 0
// when it is not one: overlong forms, encoded surrogates and code points past
// U+10FFFF are not valid.
int sequenceLength(const uchar* s, qsizetype n)
{
    const uchar b = s[0];
    auto cont = [&](qsizetype i, uchar lo = 0x80, uchar hi = 0xBF) { return i < n && s[i] >= lo && s[i] <= hi; };
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (b == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b >= 0xE1 && b <= 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Valid UTF-8 as the toolkit reads it, except that the toolkit drops a byte
// order mark at the start, which would make the name another one.
void appendValid(QString& text, const char* bytes, qsizetype size)
{
    while (size >= 3 && bytes[0] == '\xef' && bytes[1] == '\xbb' && bytes[2] == '\xbf') {
        text.append(QChar(0xFEFF));
        bytes += 3;
        size -= 3;
    }
    text.append(QString::fromUtf8(bytes, size));
}

bool isAscii(const char* bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (uchar(bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

}

QString FileNameCodec::decode(const char* bytes, qsizetype size)
{
    if (isAscii(bytes, size))
        return QString::fromLatin1(bytes, size);
    const auto* s = reinterpret_cast<const uchar*>(bytes);
    QString text;
    text.reserve(size);
    // Runs of valid sequences decode alike in the toolkit.
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < size) {
        const int length = sequenceLength(s + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        appendValid(text, bytes + run, i - run);
        text.append(QChar(char16_t(rawByteBase + s[i])));
        run = ++i;
    }
    appendValid(text, bytes + run, size - run);
    return text;
}

QByteArray FileNameCodec::encode(QStringView text)
{
    bool plain = true;
    for (const QChar c : text) {
        if (c.isSurrogate()) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toUtf8();

    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else if (isRawByte(c)) {
            out.append(char(c - rawByteBase));
        } else {
            // A lone surrogate that no decoded name holds (typed text): its
            // three bytes, which are no valid UTF-8 either.
            appendUtf8(out, c);
        }
    }
    return out;
}

bool FileNameCodec::hasRawBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

QString FileNameCodec::validText(QString text)
{
    if (!hasRawBytes(text))
        return text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

namespace {

constexpr char16_t markOpen = 0x27E8;
constexpr char16_t markClose = 0x27E9;

enum class Shown { Plain, Hidden, RawByte, Bracket };

// Characters that draw nothing, or nothing a reader takes for a character,
// though they are neither controls nor format characters: the
// default-ignorable code points of Unicode (a combining grapheme joiner,
// Hangul fillers, variation selectors), and the braille blank.
bool isBlankLetter(char32_t c)
{
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
        {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& [first, last] : ranges) {
        if (c < first)
            return false;
        if (c <= last)
            return true;
    }
    return false;
}

// How the code point at `i` is shown; `length` is set to its UTF-16 units.
Shown classify(QStringView text, qsizetype i, char32_t& code, int& length)
{
    const char16_t c = text.at(i).unicode();
    length = 1;
    code = c;
    if (c >= 0x20 && c < 0x7F)
        return Shown::Plain;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
        code = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
        length = 2;
    } else if (QChar::isSurrogate(c)) {
        return isRawByte(c) ? Shown::RawByte : Shown::Hidden;
    }
    if (code == markOpen)
        return Shown::Bracket;
    if (isBlankLetter(code))
        return Shown::Hidden;
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    // Every space but the blank: one looks like another, or like none.
    case QChar::Separator_Space:
        return Shown::Hidden;
    default:
        return Shown::Plain;
    }
}

// Blanks at either end of a name (of a part of a path) are not seen: the
// whole run of them is marked.
bool isOuterBlank(QStringView text, qsizetype i)
{
    if (text.at(i) != QLatin1Char(' '))
        return false;
    const auto edge = [&text](qsizetype at) { return at < 0 || at >= text.size() || text.at(at) == QLatin1Char('/'); };
    qsizetype before = i - 1;
    while (before >= 0 && text.at(before) == QLatin1Char(' '))
        --before;
    if (edge(before))
        return true;
    qsizetype after = i + 1;
    while (after < text.size() && text.at(after) == QLatin1Char(' '))
        ++after;
    return edge(after);
}

Shown classifyInName(QStringView text, qsizetype i, char32_t& code, int& length)
{
    const Shown kind = classify(text, i, code, length);
    return kind == Shown::Plain && isOuterBlank(text, i) ? Shown::Hidden : kind;
}

bool isPlainAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
    }
    return text.isEmpty()
        || (text.front() != QLatin1Char(' ') && text.back() != QLatin1Char(' ') && !text.contains(u" /")
            && !text.contains(u"/ "));
}

void appendMark(QString& shown, Shown kind, char32_t code)
{
    const bool byte = kind == Shown::RawByte;
    const QString digits = QString::number(uint(byte ? code - rawByteBase : code), 16).toUpper();
    shown.append(QChar(markOpen));
    shown.append(byte ? QLatin1String("0x") : QLatin1String("U+"));
    shown.append(byte ? digits : digits.rightJustified(4, QLatin1Char('0')));
    shown.append(QChar(markClose));
}

// Every character but printable ASCII written as its mark when `all` is set.
QString shownText(const QString& text, bool all)
{
    if (isPlainAscii(text))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    char32_t code = 0;
    int length = 1;
    for (qsizetype i = 0; i < text.size(); i += length) {
        Shown kind = classifyInName(text, i, code, length);
        if (all && kind == Shown::Plain && (code < 0x20 || code >= 0x7F))
            kind = Shown::Hidden;
        if (kind == Shown::Plain)
            shown.append(QStringView(text).mid(i, length));
        else
            appendMark(shown, kind, code);
    }
    return shown;
}

// Latin letters and the Cyrillic and Greek ones drawn the same.
char32_t latinLookalike(char32_t c)
{
    static const QHash<char32_t, char32_t> letters = {
        {0x0430, 'a'}, {0x0441, 'c'}, {0x0501, 'd'}, {0x0435, 'e'}, {0x04BB, 'h'}, {0x0456, 'i'}, {0x0458, 'j'},
        {0x04CF, 'l'}, {0x043E, 'o'}, {0x0440, 'p'}, {0x051B, 'q'}, {0x0455, 's'}, {0x051D, 'w'}, {0x0445, 'x'},
        {0x0443, 'y'}, {0x0410, 'A'}, {0x0412, 'B'}, {0x0421, 'C'}, {0x0415, 'E'}, {0x041D, 'H'}, {0x0406, 'I'},
        {0x0408, 'J'}, {0x041A, 'K'}, {0x041C, 'M'}, {0x041E, 'O'}, {0x0420, 'P'}, {0x0405, 'S'}, {0x0422, 'T'},
        {0x0425, 'X'}, {0x04AE, 'Y'}, {0x03BF, 'o'}, {0x03BD, 'v'}, {0x03C1, 'p'}, {0x0391, 'A'}, {0x0392, 'B'},
        {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'}, {0x0399, 'I'}, {0x039A, 'K'}, {0x039C, 'M'}, {0x039D, 'N'},
        {0x039F, 'O'}, {0x03A1, 'P'}, {0x03A4, 'T'}, {0x03A5, 'Y'}, {0x03A7, 'X'},
    };
    return letters.value(c, c);
}

// What a reader sees of a name: its compatibility form, with what is not
// seen left out and look-alike letters as the Latin ones.
QString skeleton(const QString& text)
{
    QString seen;
    char32_t code = 0;
    int length = 1;
    for (qsizetype i = 0; i < text.size(); i += length) {
        const Shown kind = classifyInName(text, i, code, length);
        if (kind == Shown::Hidden)
            continue;
        if (kind == Shown::Plain)
            seen.append(QStringView(text).mid(i, length));
        else
            appendMark(seen, kind, code);
    }
    seen = seen.normalized(QString::NormalizationForm_KC);
    QString mapped;
    mapped.reserve(seen.size());
    for (qsizetype i = 0; i < seen.size(); i += length) {
        classify(seen, i, code, length);
        const char32_t latin = latinLookalike(code);
        if (latin == code)
            mapped.append(QStringView(seen).mid(i, length));
        else
            mapped.append(QChar(char16_t(latin)));
    }
    return mapped;
}

}

QString FileNameCodec::displayText(const QString& text)
{
    return shownText(text, false);
}

QString FileNameCodec::writtenOutText(const QString& text)
{
    return shownText(text, true);
}

bool FileNameCodec::looksAlike(const QString& a, const QString& b)
{
    return a != b && skeleton(a) == skeleton(b);
}

bool FileNameCodec::hasHiddenCharacters(QStringView text)
{
    if (isPlainAscii(text))
        return false;
    char32_t code = 0;
    int length = 1;
    for (qsizetype i = 0; i < text.size(); i += length) {
        if (classifyInName(text, i, code, length) == Shown::Hidden)
            return true;
    }
    return false;
}

QUrl FileNameCodec::fileUrl(const QString& path)
{
    if (!hasRawBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + encode(path).toPercentEncoding("/"), QUrl::StrictMode);
}

}
