#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace OB {

// One record of an archive listing, as the archiver printed it.
class ArchiveItem
{
public:
    // How the record's data is encrypted.
    enum class Encryption : quint8 { None, Aes, Other };

    // Seconds since the epoch of `modified`, read as a local ISO date and time.
    qint64 getTimestamp() const;

    friend bool operator==(const ArchiveItem&, const ArchiveItem&) = default;

    QString path;           // relative to the archive root; a folder ends with '/'
    qint64 size = 0;
    QByteArray modified;    // e.g. "2024-05-17 09:41:03"
    QByteArray attributes;  // e.g. "D_ drwxr-xr-x", or "D...." in the plain listing
    Encryption encryption = Encryption::None;
};

using ArchiveItems = QList<ArchiveItem>;

}

// Listings hold up to millions of records: growing the list moves them as bytes.
Q_DECLARE_TYPEINFO(OB::ArchiveItem, Q_RELOCATABLE_TYPE);
