#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringConverter>

#include <optional>

namespace OB {

// How the bytes of a text file stand for its text: the encoding, a leading
// byte-order mark and the line end. A text read with `decode` and written
// with `encode` unedited gives the file's bytes back, unless `decode` named a
// problem: then some bytes would come back otherwise.
class TextFileFormat
{
    Q_DECLARE_TR_FUNCTIONS(OB::TextFileFormat)

public:
    enum class Encoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Latin1 };
    enum class LineEnd { Lf, CrLf, Cr };
    enum class Problem {
        None,
        // Not UTF-8 and without a byte-order mark: read as Latin-1, which
        // gives every byte back, but may not be what the file means.
        NotUtf8,
        // A byte-order mark, or NULs where UTF-16 or UTF-32 without one has
        // them, and bytes that do not follow that encoding.
        Undecodable,
        // Line ends of more than one kind; the editor keeps one.
        MixedLineEnds,
        // Characters the editor takes for line ends (U+2029 and its frame marks).
        LineEndCharacters,
    };

    struct Decoded
    {
        QString text;
        Problem problem = Problem::None;
    };

    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;
    LineEnd lineEnd = LineEnd::Lf;

    // Reads the bytes and sets the format they were found in. `complete` is
    // false for the first part of a longer file: a character cut at its end
    // is dropped, not taken for an error. Without a byte-order mark, bytes
    // with a NUL in (nearly) every other byte are read as UTF-16 of that byte
    // order, and bytes with NULs in the two high bytes of (nearly) every four
    // as UTF-32, when they are long enough to tell and decode to no control
    // or unassigned characters; else they are 8-bit text holding NULs.
    Decoded decode(const QByteArray& bytes, bool complete = true);
    // The encoding `decode` reads the bytes in: that of a byte-order mark,
    // UTF-16 or UTF-32 by their NULs, else UTF-8 (Latin-1 is only ever a
    // fallback of `decode`).
    static QStringConverter::Encoding encodingOf(QByteArrayView bytes);
    // The text of bytes that are all there (a character cut at the end is
    // an error), when writing it in the same encoding gives every byte back
    // and it holds no lone surrogate; none otherwise. A leading byte-order
    // mark is read as a character.
    static std::optional<QString> decodeExactly(QByteArrayView bytes, QStringConverter::Encoding encoding);
    // The text of a document (lines ended by U+2029, as QTextDocument::toRawText
    // gives it) as the bytes of a file in this format; none when the encoding
    // cannot hold one of its characters, which goes to `unencodable`.
    std::optional<QByteArray> encode(const QString& documentText, QChar* unencodable = nullptr) const;

    // "UTF-8", "UTF-16", "Latin-1", ...: the encoding as the user knows it.
    QString encodingName() const;
    // Why a text with the problem is shown read-only; empty for none.
    QString problemText(Problem problem) const;
    // What saving does to a text with the problem once the user chose to
    // edit it all the same; empty for none and for a problem that allows no
    // editing.
    QString editingText(Problem problem) const;

private:
    QString lineEndText() const;
};

}
