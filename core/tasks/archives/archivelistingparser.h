#pragma once

#include "core/tasks/archives/archiveitem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

namespace OB {

// Turns the archiver's listing output into flat records. Pure text work, so the
// driver can feed it whatever the program printed.
class ArchiveListingParser
{
public:
    ArchiveListingParser() = delete;

    // Line between the archive's own properties and its records in "l -slt" output.
    static QByteArray technicalSeparator() { return QByteArrayLiteral("\n----------\n"); }

    // Reads the technical listing ("l -slt") piece by piece as the archiver
    // prints it, so that a long listing is parsed while the archiver still
    // runs. Nothing counts before the separator; an unfinished last line and a
    // record without its closing empty line are never taken.
    class TechnicalReader
    {
    public:
        // A record without a name (the content of a single-stream file) is
        // given `namelessName`; with none, it is left out.
        explicit TechnicalReader(const QString& namelessName = QString());

        // The next piece of the output.
        void add(QByteArrayView piece);
        // The records completed so far.
        ArchiveItems takeItems();
        // Where the records named here stand among all records given out.
        const QList<qsizetype>& namelessIndexes() const { return m_namelessIndexes; }
        // Whether the separator came: without it the output holds no listing.
        bool hasStarted() const { return m_started; }

    private:
        void readLine(QByteArrayView line);
        void finishRecord();

        QByteArray m_pending;  // the output before the separator, later an unfinished line
        bool m_started = false;
        QString m_namelessName;
        QList<qsizetype> m_namelessIndexes;
        qsizetype m_given = 0;      // records given out, taken or not
        bool m_inRecord = false;    // a line of the current record was read
        ArchiveItems m_items;
        // The record being read.
        ArchiveItem m_item;
        bool m_folderFlag = false;  // "Folder = +" (tar prints no attributes, only this and a mode)
        QByteArray m_mode;          // "Mode = drwxr-xr-x"
        bool m_encrypted = false;   // "Encrypted = +"
        bool m_aes = false;         // "Method = AES-256 Deflate", "Method = LZMA2:24 7zAES:19"
    };

    // Records of the technical listing ("l -slt"); nothing without the separator.
    static ArchiveItems parseTechnicalListing(const QByteArray& output, const QString& namelessName = QString());
    // The name 7-Zip gives the content of a single-stream file that stores
    // none: the file's name without its last extension, where a short form of
    // a compressed tar ("tgz", "txz", "taz" ...) stands for ".tar".
    static QString namelessItemName(const QString& archiveName);
    // Records of the columnar listing ("l"), used for single-stream files.
    static ArchiveItems parsePlainListing(const QByteArray& output);

    // A listed path may only name something below the archive root: no leading
    // '/', and no empty, "." or ".." component.
    static bool isSafePath(const QString& path);
    // The records, safe by isSafePath, that lie below a link record of the
    // same list: an archiver that follows the link would write them wherever
    // it points.
    static QStringList pathsBelowLinks(const ArchiveItems& items);
    // The paths of the records that fail isSafePath or lie below a link
    // record, in the records' order.
    static QStringList unsafePaths(const ArchiveItems& items);
    // Drops those records and returns how many were dropped; their paths go
    // to `removed` when given.
    static int removeUnsafeItems(ArchiveItems& items, QStringList* removed = nullptr);
};

}
