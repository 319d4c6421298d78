#include "gui/viewers/textfileformat.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

// A character no text holds: a control other than the blanks that end or
// space lines, a code point no character is assigned to, or a noncharacter.
// Surrogates are left to the exact decoding, which refuses a lone one.
bool isGarbage(char32_t c)
{
    if (c > 0x10FFFF)
        return true;
    if (QChar::isSurrogate(c))
        return false;
    if (c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r')
        return false;
    return QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_NotAssigned
        || QChar::isNonCharacter(c);
}

// The value of a code unit, its bytes in the byte order given.
char32_t unitValue(QByteArrayView unit, bool bigEndian)
{
    char32_t value = 0;
    for (qsizetype i = 0; i < unit.size(); ++i)
        value |= char32_t(uchar(unit[bigEndian ? unit.size() - 1 - i : i])) << (8 * i);
    return value;
}

// Enough evidence that the bytes are text in code units of `unitSize` bytes
// in that byte order: at least two units; nearly all (seven in eight) of them
// "plain", from 1 to `plainLimit` (a NUL in the high byte of UTF-16, as text
// of mostly Latin letters gives it; the two high bytes of UTF-32); and none
// garbage, but for NULs, which a string written with its terminator ends with
// and which count against the plain ones. A short file with a few NULs, read
// as 8-bit text, has too few plain units or decodes to garbage.
bool looksLikeText(QByteArrayView bytes, qsizetype unitSize, bool bigEndian, char32_t plainLimit)
{
    const qsizetype units = bytes.size() / unitSize;
    if (units < 2)
        return false;
    qsizetype plain = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const char32_t value = unitValue(bytes.sliced(i * unitSize, unitSize), bigEndian);
        if (value != 0 && isGarbage(value))
            return false;
        plain += value != 0 && value <= plainLimit;
        // More than one in eight not plain already.
        if (8 * (i + 1 - plain) > units)
            return false;
    }
    return true;
}

// UTF-16 without a byte-order mark, as text of mostly Latin letters gives
// it: a NUL in (nearly) every other byte, and hardly any in the others. UTF-8
// would take each NUL for a character of its own, and one character typed
// would shift every pair after it. A surrogate is a unit of its own here.
std::optional<Encoding> utf16WithoutMark(QByteArrayView bytes)
{
    if (looksLikeText(bytes, 2, false, 0xFF))
        return Encoding::Utf16LE;
    if (looksLikeText(bytes, 2, true, 0xFF))
        return Encoding::Utf16BE;
    return std::nullopt;
}

// UTF-32 without a byte-order mark: in (nearly) every group of four bytes
// the two high ones are NULs. UTF-8 would take the NULs for characters, and
// one character typed would shift every group after it.
std::optional<Encoding> utf32WithoutMark(QByteArrayView bytes)
{
    if (looksLikeText(bytes, 4, false, 0xFFFF))
        return Encoding::Utf32LE;
    if (looksLikeText(bytes, 4, true, 0xFFFF))
        return Encoding::Utf32BE;
    return std::nullopt;
}

// The encoding the bytes tell: a byte-order mark (of `markSize` bytes), the
// NULs of UTF-32 or UTF-16 without one, or else UTF-8.
Encoding encodingOfBytes(QByteArrayView bytes, qsizetype& markSize)
{
    markSize = 0;
    for (const ByteOrderMark& mark : byteOrderMarks) {
        if (bytes.startsWith(mark.bytes)) {
            markSize = mark.bytes.size();
            return mark.encoding;
        }
    }
    if (const std::optional<Encoding> utf32 = utf32WithoutMark(bytes))
        return *utf32;
    if (const std::optional<Encoding> utf16 = utf16WithoutMark(bytes))
        return *utf16;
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
    encoding = encodingOfBytes(bytes, markSize);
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

QStringConverter::Encoding TextFileFormat::encodingOf(QByteArrayView bytes)
{
    qsizetype markSize = 0;
    return converterEncoding(encodingOfBytes(bytes, markSize));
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
