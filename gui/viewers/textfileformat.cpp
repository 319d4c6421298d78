#include "gui/viewers/textfileformat.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace OB {

namespace {

using Encoding = TextFileFormat::Encoding;

struct ByteOrderMark
{
    QByteArrayView bytes;
    Encoding encoding;
};

// The UTF-32 little-endian mark begins like the UTF-16 one, so it comes first.
const ByteOrderMark byteOrderMarks[] = {
    {QByteArrayView("\xff\xfe\x00\x00", 4), Encoding::Utf32LE},
    {QByteArrayView("\x00\x00\xfe\xff", 4), Encoding::Utf32BE},
    {QByteArrayView("\xef\xbb\xbf", 3), Encoding::Utf8},
    {QByteArrayView("\xff\xfe", 2), Encoding::Utf16LE},
    {QByteArrayView("\xfe\xff", 2), Encoding::Utf16BE},
};

QStringConverter::Encoding converterEncoding(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringConverter::Utf8;
    case Encoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case Encoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case Encoding::Utf32LE:
        return QStringConverter::Utf32LE;
    case Encoding::Utf32BE:
        return QStringConverter::Utf32BE;
    case Encoding::Latin1:
        break;
    }
    return QStringConverter::Latin1;
}

// A U+FEFF at the start of the text is a character like any other: the mark
// of the file is read and written apart.
constexpr QStringConverter::Flags converterFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// The characters QTextDocument ends a line at, besides CR and LF.
bool endsLineInDocument(QChar c)
{
    return c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

// A character no text holds: a code point no character is assigned to, or a
// noncharacter. Surrogates are left to the exact decoding, which refuses a
// lone one.
bool isGarbage(char32_t c)
{
    if (c > 0x10FFFF)
        return true;
    if (QChar::isSurrogate(c))
        return false;
    return QChar::category(c) == QChar::Other_NotAssigned || QChar::isNonCharacter(c);
}

// A character of a kind text is made of: not a NUL, a control other than
// the blanks that end or space lines (an ESC is one), or one of private use.
bool isPlain(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r')
        return true;
    const QChar::Category category = QChar::category(c);
    return category != QChar::Other_Control && category != QChar::Other_PrivateUse;
}

// The value of a code unit, its bytes in the byte order given.
char32_t unitValue(QByteArrayView unit, bool bigEndian)
{
    char32_t value = 0;
    for (qsizetype i = 0; i < unit.size(); ++i)
        value |= char32_t(uchar(unit[bigEndian ? unit.size() - 1 - i : i])) << (8 * i);
    return value;
}

// Text as 8-bit bytes has them: no NULs, and no controls other than the
// blanks and ESC. Such bytes are never taken for UTF-16 or UTF-32, whose
// text in any script but a few words of Chinese or Korean has a NUL or a
// control among its bytes: "abab" is as much the ideograph U+6261 twice, and
// a few Latin-1 letters may stand in one column by chance.
bool isPlainEightBit(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1B)
            return false;
    }
    return true;
}

enum class Evidence { None, Weak, Strong };

// What the bytes tell of text in code units of `unitSize` bytes in that byte
// order, by where their bytes stand. Text in any script repeats a few high
// bytes in the column of the high bytes (NUL for Latin letters, digits,
// blanks and line ends; 0x04 for Cyrillic, 0x03 for Greek, 0x30 for kana;
// for UTF-32 the two high bytes are NULs) and hardly ever puts them in that
// of the low ones, where 8-bit text puts its bytes in both alike.
// Strong: NULs, or the byte repeated most, or both, stand so in the high
// bytes of at least half the units; no unit is garbage; a NUL unit comes
// only at the end (a string written with its terminator); and at most one
// unit in eight is not plain (an ESC in a log line). Weak: no garbage and
// NULs standing so, but not all the rest, as in Chinese with a few Latin
// letters: 8-bit text it is not either, where a byte typed between the
// pairs would shift every one after it.
Evidence evidenceOfUnits(QByteArrayView bytes, qsizetype unitSize, bool bigEndian)
{
    const qsizetype units = bytes.size() / unitSize;
    const int highShift = unitSize == 2 ? 8 : 16;
    std::array<qsizetype, 256> high{};
    std::array<qsizetype, 256> low{};
    qsizetype notPlain = 0;
    bool nulSeen = false;
    for (qsizetype i = 0; i < units; ++i) {
        const char32_t value = unitValue(bytes.sliced(i * unitSize, unitSize), bigEndian);
        if (value == 0) {
            nulSeen = true;
            ++notPlain;
            continue;
        }
        if (nulSeen || isGarbage(value))
            return Evidence::None;
        notPlain += !isPlain(value);
        const uchar highByte = uchar(value >> highShift);
        ++high[highByte];
        // The blanks, line ends and digits among the letters of another
        // script put their low bytes where that script's high byte may be:
        // a line end is the high byte of Gurmukhi, a space that of dashes.
        if (highByte != 0)
            ++low[value & 0xFF];
    }
    // NULs repeated (so in two units at least); another byte four times, as
    // two letters of 8-bit text may fall in one column by chance. Either
    // stands in the low bytes of fewer than one in eight of those units.
    const auto stands = [&](qsizetype byte) {
        return high[byte] >= (byte == 0 ? 2 : 4) && 8 * low[byte] <= high[byte];
    };
    qsizetype repeated = 1;
    for (qsizetype byte = 2; byte < 256; ++byte) {
        if (high[byte] > high[repeated])
            repeated = byte;
    }
    const qsizetype standing = (stands(0) ? high[0] : 0) + (stands(repeated) ? high[repeated] : 0);
    if (standing > 0 && 2 * standing >= units && 8 * notPlain <= units)
        return Evidence::Strong;
    return stands(0) ? Evidence::Weak : Evidence::None;
}

// Bytes that read as UTF-8; a character cut at the end of a first part is
// no fault.
bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    // The decoding runs when its text is taken.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

enum class ScriptFit { None, One, Group };

// The letters of one writing system: those of one script, or the ideographs
// with the kana of Japanese, the Hangul of Korean or the Bopomofo of
// Chinese. Punctuation, digits and symbols common to all may stand between.
ScriptFit scriptFit(const QSet<int>& scripts)
{
    if (scripts.size() == 1)
        return ScriptFit::One;
    const QList<QSet<int>> groups = {
        {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana},
        {QChar::Script_Han, QChar::Script_Hangul},
        {QChar::Script_Han, QChar::Script_Bopomofo},
    };
    for (const QSet<int>& group : groups) {
        if (!scripts.isEmpty() && group.contains(scripts))
            return ScriptFit::Group;
    }
    return ScriptFit::None;
}

// How UTF-16 in that byte order reads the bytes, when it gives text of one
// writing system without a NUL or a Latin letter (Chinese with no ASCII in
// it has no byte that 8-bit text would not have): the count of its
// characters, 0 when it gives anything else. A character cut at the end of a
// first part (`cut`) is no fault.
qsizetype oneScriptCharacters(QByteArrayView bytes, bool bigEndian, bool cut, ScriptFit& fit)
{
    const qsizetype units = bytes.size() / 2;
    QSet<int> scripts;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < units; ++i) {
        char32_t value = unitValue(bytes.sliced(i * 2, 2), bigEndian);
        if (QChar::isHighSurrogate(value)) {
            if (i + 1 == units && cut)
                break;
            const char32_t low = i + 1 < units ? unitValue(bytes.sliced((i + 1) * 2, 2), bigEndian) : 0;
            if (!QChar::isLowSurrogate(low))
                return 0;
            value = QChar::surrogateToUcs4(char16_t(value), char16_t(low));
            ++i;
        } else if (QChar::isLowSurrogate(value)) {
            return 0;
        }
        if (isGarbage(value))
            return 0;
        ++characters;
        const QChar::Script script = QChar::script(value);
        switch (QChar::category(value)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
            if (script == QChar::Script_Latin)
                return 0;
            if (script != QChar::Script_Common && script != QChar::Script_Inherited)
                scripts.insert(script);
            break;
        case QChar::Number_DecimalDigit:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
        case QChar::Symbol_Other:
            // Those of every script; a sign of one other script is none of them.
            if (script != QChar::Script_Common && script != QChar::Script_Inherited)
                scripts.insert(script);
            break;
        case QChar::Separator_Space:
            // The ideographic space; others stand for blanks of 8-bit text.
            if (value != 0x3000)
                return 0;
            break;
        case QChar::Other_Control:
            if (value != u'\t' && value != u'\n' && value != u'\r')
                return 0;
            break;
        default:
            // Marks, format characters, private use: no plain text of one script.
            return 0;
        }
    }
    fit = scriptFit(scripts);
    return fit == ScriptFit::None ? 0 : characters;
}

// Text in UTF-16 without a byte-order mark whose bytes are no UTF-8 and hold
// nothing 8-bit text would not (no NUL, no control): ideographs, syllables or
// letters of one script. Sure where one byte order alone reads so, at least
// 16 characters of one script; fewer than four are 8-bit text ("r\xe9sum\xe9"
// reads as three ideographs big-endian).
std::optional<Encoding> oneScriptUtf16(QByteArrayView bytes, bool cut, bool& sure)
{
    if (bytes.size() % 2 != 0 && !cut)
        return std::nullopt;
    ScriptFit littleFit = ScriptFit::None;
    ScriptFit bigFit = ScriptFit::None;
    const qsizetype little = oneScriptCharacters(bytes, false, cut, littleFit);
    const qsizetype big = oneScriptCharacters(bytes, true, cut, bigFit);
    constexpr qsizetype fewest = 4;
    constexpr qsizetype enough = 16;
    if (little < fewest && big < fewest)
        return std::nullopt;
    const bool bigEndian = big > little;
    sure = (little < fewest || big < fewest) && qMax(little, big) >= enough
        && (bigEndian ? bigFit : littleFit) == ScriptFit::One;
    return bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
}

struct UnitEncoding
{
    qsizetype unitSize;
    bool bigEndian;
    Encoding encoding;
};

// UTF-32 first: its NULs stand where those of UTF-16 do, and more.
const UnitEncoding unitEncodings[] = {
    {4, false, Encoding::Utf32LE},
    {4, true, Encoding::Utf32BE},
    {2, false, Encoding::Utf16LE},
    {2, true, Encoding::Utf16BE},
};

// The encoding the bytes tell: a byte-order mark (of `markSize` bytes), the
// high bytes of UTF-32 or UTF-16 without one, or else UTF-8. `sure` is false
// for weak evidence of UTF-32 or UTF-16.
Encoding encodingOfBytes(QByteArrayView bytes, qsizetype& markSize, bool& sure)
{
    markSize = 0;
    sure = true;
    for (const ByteOrderMark& mark : byteOrderMarks) {
        if (bytes.startsWith(mark.bytes)) {
            markSize = mark.bytes.size();
            return mark.encoding;
        }
    }
    const QByteArrayView sample = bytes.first(qMin(bytes.size(), TextFileFormat::detectionSize));
    if (!isPlainEightBit(sample)) {
        std::optional<Encoding> weak;
        for (const UnitEncoding& candidate : unitEncodings) {
            const Evidence evidence = evidenceOfUnits(sample, candidate.unitSize, candidate.bigEndian);
            if (evidence == Evidence::Strong)
                return candidate.encoding;
            if (evidence == Evidence::Weak && !weak)
                weak = candidate.encoding;
        }
        if (weak) {
            sure = false;
            return *weak;
        }
    }
    // Not UTF-8, which 8-bit editing would take for Latin-1: a character
    // typed between two bytes of a pair would shift every one after it.
    if (!isUtf8(sample)) {
        if (const std::optional<Encoding> wide = oneScriptUtf16(sample, sample.size() < bytes.size(), sure))
            return *wide;
    }
    sure = true;
    return Encoding::Utf8;
}

std::optional<QChar> firstUnencodable(const QString& text, Encoding encoding)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (encoding == Encoding::Latin1) {
            if (c.unicode() > 0xFF)
                return c;
        } else if (c.isHighSurrogate() ? i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()
                                       : c.isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate())) {
            return c;
        }
    }
    return std::nullopt;
}

}

TextFileFormat::Decoded TextFileFormat::decode(const QByteArray& bytes, bool complete)
{
    encoding = Encoding::Utf8;
    byteOrderMark = false;
    lineEnd = LineEnd::Lf;
    qsizetype markSize = 0;
    bool sure = true;
    encoding = encodingOfBytes(bytes, markSize, sure);
    byteOrderMark = markSize > 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(markSize);

    Decoded decoded;
    bool whole = false;
    if (complete) {
        const std::optional<QString> exact = decodeExactly(body, converterEncoding(encoding));
        whole = exact.has_value();
        decoded.text = whole ? *exact : QStringDecoder(converterEncoding(encoding), converterFlags).decode(body);
    } else {
        // A cut file keeps the piece of a character at its end for a next
        // read that never comes, instead of calling it an error.
        QStringDecoder decoder(converterEncoding(encoding), QStringConverter::Flag::ConvertInitialBom);
        decoded.text = decoder.decode(body);
        whole = !decoder.hasError();
    }
    if (!whole) {
        // The encoding was told by the bytes themselves: it is kept, and
        // what does not follow it is not written back.
        if (byteOrderMark || encoding != Encoding::Utf8) {
            decoded.problem = Problem::Undecodable;
        } else {
            // Every byte is a character in Latin-1, so nothing is lost.
            encoding = Encoding::Latin1;
            decoded.text = QStringDecoder(QStringConverter::Latin1, converterFlags).decode(body);
            decoded.problem = Problem::NotUtf8;
        }
    } else if (!sure) {
        decoded.problem = Problem::UncertainEncoding;
    }

    bool crlf = false;
    bool cr = false;
    bool lf = false;
    bool otherEnds = false;
    const QString& text = decoded.text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        bool* seen = nullptr;
        LineEnd kind = LineEnd::Lf;
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            seen = &crlf;
            kind = LineEnd::CrLf;
            ++i;
        } else if (c == u'\r') {
            seen = &cr;
            kind = LineEnd::Cr;
        } else if (c == u'\n') {
            seen = &lf;
        } else if (endsLineInDocument(c)) {
            otherEnds = true;
        }
        if (seen && !crlf && !cr && !lf)
            lineEnd = kind;
        if (seen)
            *seen = true;
    }
    if (decoded.problem == Problem::None && int(crlf) + int(cr) + int(lf) > 1)
        decoded.problem = Problem::MixedLineEnds;
    else if (decoded.problem == Problem::None && otherEnds)
        decoded.problem = Problem::LineEndCharacters;
    return decoded;
}

TextFileFormat::Detection TextFileFormat::detect(QByteArrayView bytes)
{
    qsizetype markSize = 0;
    Detection detection;
    detection.encoding = converterEncoding(encodingOfBytes(bytes, markSize, detection.sure));
    return detection;
}

std::optional<QString> TextFileFormat::decodeExactly(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, converterFlags);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // The decoders of UTF-16 and UTF-32 let some faults pass silently: bytes
    // that come back otherwise, and a lone surrogate, which comes back as it
    // was but is no character, so that no edited text could be written.
    if (QByteArray(QStringEncoder(encoding, converterFlags).encode(text)) != bytes
        || firstUnencodable(text, Encoding::Utf8))
        return std::nullopt;
    return text;
}

std::optional<QByteArray> TextFileFormat::encode(const QString& documentText, QChar* unencodable) const
{
    QString text = documentText;
    const QString end = lineEnd == LineEnd::CrLf ? QStringLiteral("\r\n")
                        : lineEnd == LineEnd::Cr ? QStringLiteral("\r")
                                                 : QStringLiteral("\n");
    text.replace(QChar::ParagraphSeparator, end);
    if (const std::optional<QChar> bad = firstUnencodable(text, encoding)) {
        if (unencodable)
            *unencodable = *bad;
        return std::nullopt;
    }
    QByteArray bytes;
    if (byteOrderMark) {
        for (const ByteOrderMark& mark : byteOrderMarks) {
            if (mark.encoding == encoding) {
                bytes = mark.bytes.toByteArray();
                break;
            }
        }
    }
    bytes += QByteArray(QStringEncoder(converterEncoding(encoding), converterFlags).encode(text));
    return bytes;
}

QString TextFileFormat::encodingName() const
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16");
    case Encoding::Utf32LE:
    case Encoding::Utf32BE:
        return QStringLiteral("UTF-32");
    case Encoding::Latin1:
        break;
    }
    return QStringLiteral("Latin-1 (ISO 8859-1)");
}

QString TextFileFormat::lineEndText() const
{
    switch (lineEnd) {
    case LineEnd::CrLf:
        return QStringLiteral("CR LF");
    case LineEnd::Cr:
        return QStringLiteral("CR");
    case LineEnd::Lf:
        break;
    }
    return QStringLiteral("LF");
}

QString TextFileFormat::editingText(Problem problem) const
{
    switch (problem) {
    case Problem::None:
    case Problem::Undecodable:
    case Problem::UncertainEncoding:
        break;
    case Problem::NotUtf8:
        return tr("This file is not valid UTF-8 text. It is edited as %1, which keeps every byte that is not "
                  "changed.")
            .arg(encodingName());
    case Problem::MixedLineEnds:
        return tr("This file ends its lines in more than one way. Saving it will end every line with %1.")
            .arg(lineEndText());
    case Problem::LineEndCharacters:
        return tr("This file holds characters that the editor takes for line ends. Saving it will write them as "
                  "%1.")
            .arg(lineEndText());
    }
    return QString();
}

QString TextFileFormat::problemText(Problem problem) const
{
    switch (problem) {
    case Problem::None:
        break;
    case Problem::NotUtf8:
        return tr("This file is not valid UTF-8 text. It is shown as %1 and read-only, so that no byte of it "
                  "changes unseen.")
            .arg(encodingName());
    case Problem::Undecodable:
        return tr("This file is not valid %1 text. It is shown read-only: saving it would change the bytes that "
                  "could not be read.")
            .arg(encodingName());
    case Problem::UncertainEncoding:
        return tr("This file may be %1 text without a byte-order mark, but its bytes do not tell for sure. It is "
                  "shown as %1 and read-only, so that no byte of it changes unseen.")
            .arg(encodingName());
    case Problem::MixedLineEnds:
        return tr("This file ends its lines in more than one way. It is shown read-only: saving it would end every "
                  "line with %1.")
            .arg(lineEndText());
    case Problem::LineEndCharacters:
        return tr("This file holds characters that the editor takes for line ends. It is shown read-only: saving "
                  "it would write them as %1.")
            .arg(lineEndText());
    }
    return QString();
}

}
