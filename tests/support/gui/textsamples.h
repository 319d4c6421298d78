#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace OB::Test {

// A text to write in UTF-16 without a byte-order mark, and a word of it of
// more than one letter.
struct TextSample
{
    const char* tag;
    QString text;
    QString word;
};

// Texts in the scripts a guess at UTF-16 reads differently (Latin, Cyrillic,
// Greek, Czech, Japanese) and with what trips one: an ESC, curly quotes and
// dashes, CR LF.
QList<TextSample> textSamples();

// The text in UTF-16 of that byte order, without a mark.
QByteArray utf16(const QString& text, bool bigEndian);

}
