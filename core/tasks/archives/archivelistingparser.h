#pragma once

#include "core/tasks/archives/archiveitem.h"

namespace OB {

// Turns the archiver's listing output into flat records. Pure text work, so the
// driver can feed it whatever the program printed.
class ArchiveListingParser
{
public:
    ArchiveListingParser() = delete;

    // Line between the archive's own properties and its records in "l -slt" output.
    static QByteArray technicalSeparator() { return QByteArrayLiteral("\n----------\n"); }

    // Records of the technical listing ("l -slt"); nothing without the separator.
    static ArchiveItems parseTechnicalListing(const QByteArray& output);
    // Records of the columnar listing ("l"), used for single-stream files.
    static ArchiveItems parsePlainListing(const QByteArray& output);

    // A listed path may only name something below the archive root: no leading
    // '/', and no empty, "." or ".." component.
    static bool isSafePath(const QString& path);
    // Drops the records that fail isSafePath and returns how many were dropped.
    static int removeUnsafeItems(ArchiveItems& items);
};

}
