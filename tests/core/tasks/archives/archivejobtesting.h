#pragma once

// Plans and checks for the jobs that read and write archives with the real
// archiver.

#include "core/paths/filesystem.h"
#include "core/paths/path.h"
#include "core/tasks/transferinfo.h"

#include "archivertesthelpers.h"
#include "temptree.h"

#include <QStringList>

#include <algorithm>

namespace OB::Test {

// Every stored name of the archive, folders without their trailing '/', sorted.
inline QStringList storedNames(const QString& archive)
{
    QByteArray output;
    if (runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), archive}, QString(), &output) != 0)
        return {QStringLiteral("<listing failed>")};
    QStringList names;
    const QList<QByteArray> lines = output.mid(output.indexOf("\n----------\n")).split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Path = "))
            names << QString::fromUtf8(line.mid(7));
    }
    names.sort();
    return names;
}

// The content of one stored file.
inline QByteArray storedContent(const QString& archive, const QString& name)
{
    QByteArray output;
    if (runArchiver({QStringLiteral("e"), QStringLiteral("-so"), archive, name}, QString(), &output) != 0)
        return QByteArrayLiteral("<extraction failed>");
    return output;
}

// The "Encrypted" field of one stored item of the technical listing.
inline QByteArray encryptedField(const QString& archive, const QString& name, const QString& password)
{
    QByteArray output;
    runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("-p") + password, archive}, QString(), &output);
    const qsizetype at = output.indexOf("Path = " + name.toUtf8() + '\n');
    if (at < 0)
        return "<missing>";
    const qsizetype field = output.indexOf("Encrypted = ", at);
    return field < 0 ? QByteArray("<none>") : output.mid(field + 12, 1);
}

// Whether a job's temporary folder is left in `dir`.
inline bool hasTemporaryFolder(const QString& dir)
{
    const QStringList names = TempTree::entryNames(dir);
    return std::any_of(names.begin(), names.end(),
                       [](const QString& n) { return n.startsWith(QStringLiteral(".ombrix-temp-")); });
}

// Archives the named items of `dir` (as the archiver stores them relative to it).
inline bool makeArchive(const QString& archive, const QString& dir, const QStringList& names)
{
    return runArchiver(QStringList{QStringLiteral("a"), archive} + names, dir) == 0;
}

// The same as a 7z archive whose names and data are encrypted with `password`.
inline bool makeEncryptedArchive(const QString& archive, const QString& dir, const QStringList& names,
                                 const QString& password)
{
    return runArchiver(QStringList{QStringLiteral("a"), QStringLiteral("-p") + password, QStringLiteral("-mhe=on"), archive}
                           + names,
                       dir)
        == 0;
}

// An item inside an archive as a listing describes it; folders end with '/'.
inline PathInfo archived(const QString& archive, const QString& relative, qint64 size = 0)
{
    const Path path = Path::archiveRoot(Path::fromString(archive, false)).child(RelativePath(relative));
    const quint16 mode = path.isDir() ? 0x4000 | 0755 : 0x8000 | 0644;
    return PathInfo(path, size, 1700000000, mode);
}

// Transfers of archived items (pre-order) into a local folder, with the
// existing targets read.
inline TransferInfos planExtract(const QString& archive, const QStringList& relatives, const QString& targetDir)
{
    TransferInfos infos;
    const Path target = Path::fromString(targetDir, true);
    for (const QString& relative : relatives) {
        TransferInfo info;
        info.source = archived(archive, relative);
        info.target = target.child(RelativePath(relative));
        info.existingTarget = FileSystem::getPathInfo(info.target, info.existingStamp);
        infos.append(info);
    }
    return infos;
}

}
