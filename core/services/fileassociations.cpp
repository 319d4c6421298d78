/*
 * Finds the installed applications for a file by going from its type to desktop entry ids and from
 * the ids to the entries. The type's names are looked up in the MIME caches of the data folders,
 * which yields a set of ids; each id is then read from the first folder where its entry opens, and
 * kept if its program exists. The default application is asked for separately and only decides
 * order and flag: an id that no cache lists is not added for being the default.
 */
#include "core/services/fileassociations.h"

#include "core/paths/filetype.h"
#include "core/paths/path.h"
#include "core/paths/processutils.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>

namespace OB {

namespace {

QString withoutLineEnd(QString line)
{
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    return line;
}

// The id of the desktop entry of the desktop's default application, or empty.
QString defaultDesktopId(const QString& mimeType)
{
    QByteArray output = ProcessUtils::readProcessStdOut(
        QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    output = output.trimmed();
    // Only the first word is kept: "a.desktop b.desktop" becomes "a.desktop".
    const qsizetype blank = output.indexOf(' ');
    if (blank >= 0)
        output.truncate(blank);
    return QString::fromUtf8(output);
}

// Ids of the desktop entries that the MIME caches register for any of the names.
QSet<QString> registeredDesktopIds(const QStringList& folders, const QStringList& mimeNames)
{
    QSet<QString> ids;
    for (const QString& folder : folders) {
        QFile cache(folder + QStringLiteral("/applications/mimeinfo.cache"));
        if (!cache.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!cache.atEnd()) {
            const QString line = withoutLineEnd(QString::fromUtf8(cache.readLine()));
            for (const QString& name : mimeNames) {
                // The "=" must follow the name directly, or "text/x-c" would also take the line of
                // "text/x-c++src". The size check keeps at() in range. From
                // "text/plain=a.desktop;b.desktop;" come two ids; the empty part after the last
                // ";" is skipped.
                if (line.size() > name.size() && line.startsWith(name)
                    && line.at(name.size()) == QLatin1Char('=')) {
                    const QStringList parts =
                        line.mid(name.size() + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
                    for (const QString& id : parts)
                        ids.insert(id);
                }
            }
        }
    }
    return ids;
}

struct DesktopEntry
{
    QString name;
    QString exec;
};

// Reads only as far as the three keys; the first line of each counts,
// whatever section it is in.
DesktopEntry readDesktopEntry(QFile& file)
{
    static const QString execHeader = QStringLiteral("Exec=");
    static const QString nameHeader = QStringLiteral("Name=");
    static const QString nameEnHeader = QStringLiteral("Name[en]=");

    QString exec;
    QString name;
    QString nameEn;
    bool hasExec = false;
    bool hasName = false;
    bool hasNameEn = false;
    // "Name[en]=" does not start with "Name=", so neither key takes the other's line. An entry
    // without an English name is read to its end, since the loop waits for all three.
    while (!(hasExec && hasName && hasNameEn) && !file.atEnd()) {
        const QString line = withoutLineEnd(QString::fromUtf8(file.readLine()));
        if (!hasExec && line.startsWith(execHeader)) {
            exec = line.mid(execHeader.size());
            hasExec = true;
        } else if (!hasName && line.startsWith(nameHeader)) {
            name = line.mid(nameHeader.size());
            hasName = true;
        } else if (!hasNameEn && line.startsWith(nameEnHeader)) {
            nameEn = line.mid(nameEnHeader.size());
            hasNameEn = true;
        }
    }
    // The plain name wins even when it is empty; the English one serves entries without a "Name="
    // line.
    return {hasName ? name : nameEn, exec};
}

}

QStringList FileAssociations::dataDirs()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");

    // With both variables unset this gives /usr/local/share, /usr/share and the home's
    // .local/share; the same folder appended next is then dropped as a duplicate.
    QStringList result = QStringLiteral("%1:%2").arg(dirs, home).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    result.append(QDir::homePath() + QStringLiteral("/.local/share"));
    result.removeDuplicates();
    return result;
}

QList<FileAssociation> FileAssociations::getFileAssociations(const Path& file)
{
    const QMimeType mimeType = FileType::of(file.toString());
    // Parent types widen the search: a C source file also gets the applications registered for
    // text/plain.
    QStringList mimeNames{mimeType.name()};
    mimeNames += mimeType.aliases();
    mimeNames += mimeType.allAncestors();

    const QString defaultId = defaultDesktopId(mimeType.name());
    const QStringList folders = dataDirs();

    QList<FileAssociation> result;
    const QSet<QString> ids = registeredDesktopIds(folders, mimeNames);
    for (const QString& id : ids) {
        for (const QString& folder : folders) {
            QFile entryFile(folder + QStringLiteral("/applications/") + id);
            if (!entryFile.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            // The first entry found is the one, even when its program is missing.
            const DesktopEntry entry = readDesktopEntry(entryFile);
            // The program is what stands before the first blank: "gedit %U" gives "gedit".
            const QString program = entry.exec.section(QLatin1Char(' '), 0, 0);
            if (ProcessUtils::commandExists(program)) {
                const bool isDefault = id == defaultId;
                const FileAssociation association{entry.name, entry.exec, isDefault};
                // The set of ids has no fixed order, so only the default's place at the front can
                // be relied on.
                if (isDefault)
                    result.prepend(association);
                else
                    result.append(association);
            }
            break;
        }
    }
    return result;
}

}
