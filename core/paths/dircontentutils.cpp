/*
 * Counts the items of a selection and words the result for display. getContentInfo makes the
 * totals, and the formatDirContent overload that takes them passes the counts on to the other one,
 * which builds the text.
 */
#include "core/paths/dircontentutils.h"

#include "core/paths/nameutils.h"
#include "core/paths/texts.h"

#include <QObject>

#include <algorithm>

namespace OB {

DirContentInfo DirContentUtils::getContentInfo(const PathInfos& infos)
{
    DirContentInfo content;
    content.status = DirContentInfo::Complete;
    for (const PathInfo& info : infos) {
        if (info.isRealDir())
            ++content.dirs;
        else if (info.isRealFile())
            ++content.files;
        if (info.isSymLink())
            ++content.symlinks;
        // Only the sizes the items carry are added; no folder is opened here.
        content.totalSize += info.size;
        content.latestTime = std::max(content.latestTime, info.timestamp);
    }
    return content;
}

QString DirContentUtils::formatDirContent(int dirs, int files, int symlinks, const QString& commonExtension)
{
    // Kinds with a zero count are left out below, so without this case the text would be blank.
    if (dirs == 0 && files == 0 && symlinks == 0)
        return QObject::tr("empty");
    QStringList parts;
    if (dirs > 0)
        parts.append(Texts::getN(Texts::IdN::Folders, dirs));
    if (files > 0) {
        QString text = Texts::getN(Texts::IdN::Files, files);
        // The extension belongs to the files alone, so it is joined to their part before the list
        // is put together.
        if (!commonExtension.isEmpty())
            text = QStringLiteral("%1 (*.%2)").arg(text, commonExtension);
        parts.append(text);
    }
    if (symlinks > 0)
        parts.append(Texts::getN(Texts::IdN::Symlinks, symlinks));
    return parts.join(QStringLiteral(", "));
}

QString DirContentUtils::formatDirContent(const DirContentInfo& info, const PathInfos& infos)
{
    if (infos.size() == 1)
        return infos.first().path.name();
    // With no files counted there is nothing to attach an extension to, so the paths are not
    // gathered.
    const QString extension = info.files > 0 ? NameUtils::commonExtension(infos.toPaths()) : QString();
    return formatDirContent(info.dirs, info.files, info.symlinks, extension);
}

}
