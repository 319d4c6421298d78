#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace OB {

// File names are bytes, nearly always UTF-8. A name that is not valid UTF-8
// keeps every byte that does not decode as a character of its own, U+DC80 to
// U+DCFF, which no valid UTF-8 gives: the name travels as text, stays apart
// from every other name, and reaches the system again byte for byte.
// Everything that hands a path to the system or reads a name from it goes
// through here; the toolkit's own file and process functions would turn such
// bytes into replacement characters and so name another item.
class FileNameCodec
{
public:
    FileNameCodec() = delete;

    static QString decode(const char* bytes, qsizetype size);
    static QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }
    // encode(decode(b)) == b for every byte string b.
    static QByteArray encode(QStringView text);
    // The text holds bytes that are not UTF-8, which only encode() gives back.
    static bool hasRawBytes(QStringView text);
    // The text for showing: every byte that is not UTF-8 as a replacement character.
    static QString displayText(QString text);
};

}
