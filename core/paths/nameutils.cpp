/*
 * Cuts file names into base and extension, derives the rename pattern of a selection and shortens
 * names to a byte limit. The place of the cut comes from extensionDot(). renamePattern() builds on
 * commonBaseName() and commonExtension(), whose empty result can mean that the items differ or
 * that there is nothing to share.
 */
#include "core/paths/nameutils.h"

#include "core/paths/filenamecodec.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace OB {

qsizetype NameUtils::extensionDot(QStringView name)
{
    // A dot at index 0 is refused too, so '.bashrc' has no extension; in 'archive.tar.gz' the dot
    // at 11 counts and the extension is 'gz'.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

QString NameUtils::baseFileName(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

QString NameUtils::fileExtension(const QString& fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString NameUtils::commonExtension(const Paths& paths)
{
    QString extension;
    bool anyFile = false;
    for (const Path& path : paths) {
        if (path.isDir())
            continue;
        if (!anyFile) {
            extension = path.fileExtension();
            anyFile = true;
        } else if (path.fileExtension() != extension) {
            return QString();
        }
    }
    return extension;
}

QString NameUtils::commonBaseName(const Paths& paths)
{
    if (paths.isEmpty())
        return QString();
    const QString base = paths.first().baseName();
    for (const Path& path : paths) {
        if (path.baseName() != base)
            return QString();
    }
    return base;
}

QString NameUtils::renamePattern(const Paths& paths, bool addCopySuffix)
{
    const QString any = QStringLiteral("*");
    const qsizetype dirs = std::count_if(paths.cbegin(), paths.cend(), [](const Path& p) { return p.isDir(); });
    const qsizetype files = paths.size() - dirs;

    QString base;
    QString extension;
    if (dirs > 0 && files > 0) {
        base = any;
        extension = any;
    } else {
        base = commonBaseName(paths);
        if (base.isEmpty())
            base = any;
        if (dirs == 0) {
            extension = commonExtension(paths);
            // For two or more files an empty extension means that theirs differ or that none has
            // one, and '*' covers both. A single file without one keeps its plain name: 'README'
            // gives 'README', not 'README.*'.
            if (extension.isEmpty() && files >= 2)
                extension = any;
        }
    }
    if (addCopySuffix)
        base += QStringLiteral("-Copy");
    return extension.isEmpty() ? base : QStringLiteral("%1.%2").arg(base, extension);
}

bool NameUtils::isValidNewName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::optional<QString> NameUtils::stemToFit(const QString& stem, const QString& tail, qsizetype maxBytes)
{
    const qsizetype room = maxBytes - FileNameCodec::encode(tail).size();
    if (room < 0)
        return std::nullopt;
    if (FileNameCodec::encode(stem).size() <= room)
        return stem;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    qsizetype kept = 0;
    qsizetype used = 0;
    // Adds whole characters while their bytes fit: with room for 4 bytes, 'report' gives 'repo'.
    // If even the first is too large, the result is an empty stem, which is still a value, unlike
    // the nullopt above.
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        used += FileNameCodec::encode(QStringView(stem).mid(kept, next - kept)).size();
        if (used > room)
            break;
        kept = next;
    }
    return stem.left(kept);
}

}
