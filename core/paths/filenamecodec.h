#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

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
    // The text as valid text, for matching what the user types and for handing
    // to other programs as text: every byte that is not UTF-8 as a
    // replacement character.
    static QString validText(QString text);

    // A name or path as it is shown, wherever it is drawn or quoted. What the
    // eye would not see, or would take for something else, is written as a
    // mark: a control (a line feed would look like a blank or break the
    // line), a format character (a right-to-left override U+202E makes
    // "invoice_" U+202E "fdp.sh" read "invoice_hs.pdf"), a space other than
    // the blank, blanks at either end of a name, a character that draws
    // nothing (a Hangul filler, a variation selector, the braille blank, any
    // default-ignorable one), a code point no character is assigned to, a
    // line or paragraph separator or a lone surrogate as its code point,
    // "⟨U+202E⟩"; a byte that is not UTF-8 as "⟨0xFF⟩". The marks' opening
    // bracket is itself marked, so two different names never show alike.
    // Only for showing: the item is acted on by its real name.
    static QString displayText(const QString& text);
    // As displayText(), with every character but printable ASCII written as
    // its mark: for what must be read character by character (an extension
    // that may hold a look-alike letter, two names that look alike).
    static QString writtenOutText(const QString& text);
    // Two different names a reader would take for one: they differ only in
    // what displayText() marks, in compatibility forms (a decomposed accent,
    // a full-width letter) or in Cyrillic or Greek letters drawn as Latin ones.
    static bool looksAlike(const QString& a, const QString& b);
    // The text holds a character that displayText() shows as a mark, other
    // than a byte that is not UTF-8 or the marks' own bracket: one that hides
    // or disguises what the name says.
    static bool hasHiddenCharacters(QStringView text);
    // A local file URL that names exactly these bytes: those that are not
    // UTF-8 are percent-encoded as they are, not as the UTF-8 of the
    // characters that stand for them.
    static QUrl fileUrl(const QString& path);
};

}
