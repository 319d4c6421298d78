#include "core/tasks/archives/pathparser.h"

#include "core/paths/filesystem.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"

namespace OB {

ParseResult PathParser::parsePath(QString text, ArchiverCallback* callback)
{
    ParseResult out;
    text.remove(QLatin1Char('\n'));
    text = text.trimmed();
    if (text.isEmpty()) {
        out.result = Result(Result::PathIsEmpty);
        return out;
    }

    // Remote folders are not supported, so "ftp://host/dir" is looked up like
    // any other text (and is normally not found) rather than taken on trust.
    const QStringList parts = text.split(Path::separator(), Qt::SkipEmptyParts);
    const QChar separator = Path::separator();
    Path start = Path::root();
    qsizetype next = 0;
    if (text.startsWith(Path::uncRoot())) {
        if (parts.isEmpty())
            start = Path();
        else if (parts.size() == 1)
            start = Path(Path::uncRoot() + parts.at(0) + separator);
        else
            start = Path(Path::uncRoot() + parts.at(0) + separator + parts.at(1) + separator);
        next = qMin<qsizetype>(parts.size(), 2);
    }

    out.path = start;
    out.pathInfo = FileSystem::getPathInfo(start);
    // A host or share that is not there is no success, whatever follows it.
    if (!start.isNull() && out.pathInfo.isNull())
        out.result = Result(Result::PathDoesNotExist);

    const bool endsWithSeparator = text.endsWith(separator);
    CachedArchive archive;
    for (; next < parts.size(); ++next) {
        const QString& name = parts.at(next);
        const bool mustBeDir = next < parts.size() - 1 || endsWithSeparator;
        out.path = out.path.child(name, mustBeDir);
        if (out.pathInfo.isNull())
            continue;   // only completes the path as typed

        // Inside an archive the typed names are taken as they are.
        out.pathInfo = out.path.isArchived() ? archive.getPathInfo(out.path)
                                             : FileSystem::getCaseCorrectPathInfo(out.pathInfo.path, name);
        if (out.pathInfo.isNull()) {
            out.result = Result(Result::PathDoesNotExist);
            continue;
        }
        out.path = out.pathInfo.path;
        if (!mustBeDir || out.path.isDir())
            continue;

        // A file where a folder is needed: only an archive can be entered.
        if (!CorePreferences::isEnabledArchiveFormat(out.path)) {
            out.result = Result(Result::ExpectedFolder);
            out.stopPath = out.path;
            break;
        }
        archive = CoreObjects::archiveManager()->getOrLoadArchive(out.path, callback);
        if (!archive.isValid()) {
            out.result = archive.status();
            out.stopPath = out.path;
            break;
        }
        out.path = Path::archiveRoot(out.path);
        out.pathInfo = archive.getPathInfo(out.path);
    }
    return out;
}

}
