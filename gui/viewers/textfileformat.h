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
        // NULs in one column of units, as UTF-16 or UTF-32 without a
        // byte-order mark puts them, but too little else to be sure (see
        // `Detection::sure`): read in that encoding, never written.
        UncertainEncoding,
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

    // The encoding bytes are read in, as the first `detectionSize` bytes
    // tell it: that of a byte-order mark; else, unless they hold no NULs and
    // no controls but blanks and ESC, UTF-32 or UTF-16 where the high bytes
    // of their units stand in one column (see `Detection::sure`); else,
    // when they are no UTF-8, UTF-16 where its pairs read as text of one
    // writing system (Chinese without a Latin letter), sure for 16
    // characters of one script; else UTF-8 (Latin-1 is only ever a fallback
    // of `decode`).
    struct Detection
    {
        QStringConverter::Encoding encoding = QStringConverter::Utf8;
        // False where the NULs stand in the high bytes of the units, as
        // UTF-16 or UTF-32 puts them, but the rest does not tell: too few
        // units have a repeated high byte, or too many are controls. The
        // text is shown in that encoding but never written.
        bool sure = true;
    };
    static constexpr qsizetype detectionSize = 65536;
    static Detection detect(QByteArrayView bytes);

    // Reads the bytes and sets the format they were found in (`detect`).
    // `complete` is false for the first part of a longer file: a character
    // cut at its end is dropped, not taken for an error.
    Decoded decode(const QByteArray& bytes, bool complete = true);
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
