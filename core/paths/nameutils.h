#pragma once

#include "core/paths/path.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace OB {

// Item names: base name and extension, and the names a selection shares.
class NameUtils
{
public:
    NameUtils() = delete;

    // Names are kept as the file system gives them.
    static QString normalizedUnicode(const QString& text) { return text; }
    static QString denormalizedUnicode(const QString& text) { return text; }

    // A leading dot starts no extension: ".bashrc" is all base name.
    static QString baseFileName(const QString& fileName);
    static QString fileExtension(const QString& fileName);
    // Where a file name's extension starts: the index of its last '.', or -1
    // when there is none; the one rule of base name and extension everywhere.
    static qsizetype extensionDot(QStringView name);

    // The extension shared by all files (folders do not count), else empty.
    static QString commonExtension(const Paths& paths);
    // The base name shared by all items, else empty.
    static QString commonBaseName(const Paths& paths);
    // The default rename pattern of a selection: "photo.jpg", "*.txt", "a.*",
    // "*.*" or "*", with "-Copy" after the base when asked for.
    static QString renamePattern(const Paths& paths, bool addCopySuffix);
    // A name that can stand for an item in a folder: not empty, not "." or
    // "..", without '/' or NUL.
    static bool isValidNewName(const QString& name);
    // `stem` cut at its end, never inside a character or between a character
    // and the marks that go with it, so that it followed by `tail` takes at
    // most `maxBytes` bytes as the file system writes the name; nothing when
    // even `tail` alone is longer.
    static std::optional<QString> stemToFit(const QString& stem, const QString& tail, qsizetype maxBytes);
};

}
