/*
 * Gathers what can be told about a file, folder, link or drive and renders it as an HTML table.
 * The constructor reads the item itself, such as link target, times, owner, image size and
 * preview, into fields, and getInfos later turns these into rows. Drives and bookmarks are looked
 * up only in getInfos, where a drive replaces the item's rows altogether. Plain text goes through
 * tableRow, which escapes it; date and preview rows hand finished HTML to htmlTableRow.
 */
#include "gui/dirlist/iteminfo.h"

#include "core/paths/attributeutils.h"
#include "core/paths/dircontentutils.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/filetype.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/paths/textutils.h"
#include "core/paths/timeutils.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/thumbnailprovider.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QObject>

#include <sys/stat.h>

namespace OB {

namespace {

QString text(Texts::Id id)
{
    return Texts::get(id);
}

// Expects text that is already escaped and has no tags. Escaping afterwards would turn the "&" of
// each "&nbsp;" into "&amp;", and the entity would show as letters.
QString noBreak(QString html)
{
    return html.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

// Both parts are HTML already.
QString htmlTableRow(const QString& labelHtml, const QString& valueHtml)
{
    // One arg call with all the values replaces the markers in a single pass, so a file name that
    // contains "%2" is shown as it is.
    return QStringLiteral("<tr><td style='text-align:%3'>%1&nbsp;&nbsp;&nbsp;</td><td>%2</td></tr>")
        .arg(noBreak(labelHtml), valueHtml, QStringLiteral("left"));
}

// Names, targets and descriptions come from the disk: shown as they are,
// never read as markup.
QString tableRow(QString label, const QString& value)
{
    return htmlTableRow(label.toHtmlEscaped(), value.toHtmlEscaped());
}

QString dateTimeTableRow(const QString& label, const QDateTime& time)
{
    return htmlTableRow(label.toHtmlEscaped(), noBreak(CorePreferences::formatDateTime(time, true).toHtmlEscaped()));
}

// The picture is embedded as base64 PNG data, so the HTML needs no image file beside it.
QString previewHtml(const QPixmap& preview)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "PNG");
    return QStringLiteral("<img src='data:image/png;base64, %1'/>").arg(QString::fromLatin1(png.toBase64()));
}

// The link test comes first because a link can also have a folder path and would then be called a
// folder. An archive root is a folder path too, but gets the same name as the archive file seen
// from outside.
QString typeText(const PathInfo& info)
{
    const Path& path = info.path;
    if (info.isSymLink())
        return text(Texts::Id::Symlink);
    if (path.isDir()) {
        if (path.isArchived())
            return path.isArchiveRoot() ? text(Texts::Id::Archive) : QObject::tr("Archived folder");
        if (path.isUncHost())
            return QObject::tr("UNC Host");
        if (path.isUncShare())
            return QObject::tr("UNC Share");
        return text(Texts::Id::Folder);
    }
    if (path.isArchived())
        return QObject::tr("Archived file");
    return CorePreferences::isEnabledArchiveFormat(path) ? text(Texts::Id::Archive) : text(Texts::Id::File);
}

}

ItemInfo::ItemInfo(const PathInfo& pathInfo, const DirContentInfo& contentInfo, bool withPreview)
    : ItemInfo(pathInfo.path, pathInfo, contentInfo, withPreview)
{
}

ItemInfo::ItemInfo(const Path& path, const PathInfo& pathInfo, const DirContentInfo& contentInfo, bool withPreview)
    : path(path)
    , pathInfo(pathInfo)
    , contentInfo(contentInfo)
{
    // Only path, pathInfo and contentInfo are set then. That is enough for getInfos to describe a
    // drive, or a bookmark whose target is unavailable.
    if (pathInfo.path.isNull())
        return;

    type = typeText(pathInfo);
    name = FileNameCodec::displayText(path.name());
    location = FileNameCodec::displayText(path.parent().toFormattedPath());

    if (PathUtils::isFollowableLink(pathInfo)) {
        linkTarget = FileSystem::linkTarget(pathInfo);
        // A relative target has a meaning only from the link's own folder, so the lookup uses the
        // absolute form, while linkTarget is kept for display.
        const PathInfo target = FileSystem::getPathInfoFromStr(FileSystem::absoluteLinkTarget(pathInfo));
        // Two errors are told apart: nothing is found at the target, or the link is listed as a
        // folder and its target is a file, or the reverse. The error is added to the type, so it
        // shows in the Type row.
        if (target.isNull())
            linkTargetError = QObject::tr("(missing target)");
        else if (path.isDir() != target.path.isDir())
            linkTargetError = QObject::tr("(invalid target type)");
        if (!linkTargetError.isEmpty())
            type += QLatin1Char(' ') + linkTargetError;
    }

    size = pathInfo.size;

    struct stat status;
    // lstat reads the link itself, not its target. Where it fails, as for items inside an archive,
    // both times stay invalid and getInfos leaves out their rows.
    if (::lstat(FileNameCodec::encode(path.toString()).constData(), &status) == 0) {
        modified = TimeUtils::timestampToDateTime(status.st_mtime);
        accessed = TimeUtils::timestampToDateTime(status.st_atime);
        AttributeUtils::commonOwnerAndGroup({PathInfo(path, pathInfo.size, pathInfo.timestamp, pathInfo.mode)}, owner,
                                       group);
    }

    attributes = CorePreferences::formatAttributesLong(pathInfo);

    // Folders end here: image data and previews are for files only.
    if (!path.isFile())
        return;
    // An archived image leaves the constructor inside this block and so gets no preview either,
    // while other archived files still reach the preview step at the end.
    if (CorePreferences::hasImageExtension(path)) {
        // Reading from an archive would mean extracting it.
        if (path.isArchived())
            return;
        QFile file;
        if (ImageUtils::openForReading(path, file)) {
            QImageReader reader(&file);
            if (reader.canRead()) {
                dimensions = ImageUtils::imageSize(reader);
                description = reader.text(text(Texts::Id::Description));
                // A text of exactly maxDescriptionLength characters stays whole. A longer one is
                // cut to that length before the dots are added, so the result is 3 characters over
                // it.
                if (description.size() > maxDescriptionLength)
                    description = description.left(maxDescriptionLength) + QStringLiteral("...");
            }
        }
    }
    // Made on a thread of the thumbnail provider: the picture at hand now,
    // the one asked for when it is ready (the tool tip waits for it).
    if (withPreview && Preferences::providesThumbnail(path) && ThumbnailProvider::instance())
        preview = fittedPreview(ThumbnailProvider::getThumbnailAsync(pathInfo, previewSize(), qApp->devicePixelRatio(),
                                                                     QPixmap(), false));
}

QSize ItemInfo::previewSize()
{
    return QSize(Preferences::thumbnailWidth(), Preferences::thumbnailHeight());
}

// Shrinks only: a null picture or one that fits is returned unchanged. With a box of 200 x 100, a
// picture of 400 x 100 becomes 200 x 50, keeping its shape.
QPixmap ItemInfo::fittedPreview(const QPixmap& picture)
{
    const QSize box = previewSize();
    if (picture.isNull() || (picture.width() <= box.width() && picture.height() <= box.height()))
        return picture;
    QPixmap fitted = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(picture.devicePixelRatio());
    return fitted;
}

// Returns plain, unescaped pairs; getInfos escapes them through tableRow. The list ends early for
// a drive that is unavailable, after its status, and for a cloud drive, which gets no sizes.
ItemInfoEntries ItemInfo::getInfosForDrive(const Path& path)
{
    const DriveInfo drive = CoreObjects::drivesWatcher()->driveInfo(path);
    const QString formattedPath = FileNameCodec::displayText(path.toFormattedPath());
    ItemInfoEntries entries;
    // A drive without a name shows its path in the Drive row, and the Path row is then left out as
    // a repetition.
    if (!drive.name.isEmpty()) {
        entries.append({text(Texts::Id::Drive), FileNameCodec::displayText(drive.name)});
        entries.append({text(Texts::Id::Path), formattedPath});
    } else {
        entries.append({text(Texts::Id::Drive), formattedPath});
    }
    entries.append(
        {text(Texts::Id::Type), FileSystem::getDriveTypeName(static_cast<FileSystem::DriveType>(drive.driveType))});
    if (!drive.isAvailable()) {
        entries.append({text(Texts::Id::Status), text(Texts::Id::Unavailable)});
        return entries;
    }
    if (drive.driveType == FileSystem::CloudDrive)
        return entries;
    entries.append({QObject::tr("Total space"), CorePreferences::formatSize(drive.bytesTotal)});
    // A volume that reports no size has no share to show.
    QString freeSpace = CorePreferences::formatSize(drive.bytesAvailable);
    // The factor 100.0 makes this a floating-point division, so the fraction is there to be
    // rounded: 1 of 3 bytes gives 33%, 2 of 3 give 67%. The test also prevents a division by zero.
    if (drive.bytesTotal > 0)
        freeSpace = QStringLiteral("%1 (%2%)").arg(freeSpace).arg(qRound64(drive.bytesAvailable * 100.0 / drive.bytesTotal));
    entries.append({QObject::tr("Free space"), freeSpace});
    entries.append({QObject::tr("File system"), drive.fileSystemType});
    return entries;
}

QStringList ItemInfo::getInfos() const
{
    QStringList rows;
    // Asked first, because a drive's root is also a folder and would otherwise get the rows of
    // one.
    if (CoreObjects::drivesWatcher()->driveExists(path)) {
        for (const ItemInfoEntry& entry : getInfosForDrive(path))
            rows.append(tableRow(entry.label, entry.value));
        return rows;
    }

    const Bookmark bookmark = CoreObjects::bookmarks()->findByPath(path);
    // A bookmarked item shows the bookmark and the full path in place of name, location and type;
    // the rows further down follow for both kinds.
    if (!bookmark.name.isEmpty()) {
        rows.append(
            tableRow(text(Texts::Id::Bookmark), TextUtils::textWithShortcut(bookmark.name, bookmark.shortcut)));
        rows.append(tableRow(text(Texts::Id::Path), FileNameCodec::displayText(path.toFormattedPath())));
        // The bookmark exists but its target could not be read, so there are no details to add.
        if (pathInfo.path.isNull()) {
            rows.append(tableRow(text(Texts::Id::Status), text(Texts::Id::Unavailable)));
            return rows;
        }
    } else {
        rows.append(tableRow(text(Texts::Id::Name), name));
        if (!location.isEmpty())
            rows.append(tableRow(text(Texts::Id::Location), location));
        rows.append(tableRow(text(Texts::Id::Type), type));
    }

    const bool isFile = path.isFile();
    const bool isLink = pathInfo.isSymLink();
    if (PathUtils::isFollowableLink(pathInfo))
        rows.append(tableRow(text(Texts::Id::LinkTarget), FileNameCodec::displayText(linkTarget)));
    if (isFile)
        rows.append(tableRow(text(Texts::Id::Size), CorePreferences::formatSizeFull(size)));
    if (modified.isValid())
        rows.append(dateTimeTableRow(text(Texts::Id::Modified), modified));
    if (accessed.isValid())
        rows.append(dateTimeTableRow(QObject::tr("Accessed"), accessed));
    rows.append(tableRow(text(Texts::Id::Owner), owner));
    rows.append(tableRow(text(Texts::Id::Group), group));
    if (!attributes.isEmpty())
        rows.append(tableRow(text(Texts::Id::Permissions), attributes));
    // Complete gives the counts, Error a single row saying that they are not available. With
    // another status no content row appears.
    if (contentInfo.status == DirContentInfo::Complete) {
        rows.append(tableRow(text(Texts::Id::Content),
                             DirContentUtils::formatDirContent(contentInfo.dirs, contentInfo.files, contentInfo.symlinks,
                                                         QString())));
        rows.append(tableRow(text(Texts::Id::ContentSize), CorePreferences::formatSizeFull(contentInfo.totalSize)));
        rows.append(dateTimeTableRow(text(Texts::Id::ContentModified),
                                     TimeUtils::timestampToDateTime(contentInfo.latestTime)));
    } else if (contentInfo.status == DirContentInfo::Error) {
        rows.append(tableRow(text(Texts::Id::Content), text(Texts::Id::NotAvailable)));
    }
    // A link gets none of these rows, dimensions and preview included.
    if (isFile && !isLink) {
        rows.append(tableRow(QObject::tr("MIME type"), FileType::of(path.toString()).name()));
        // A default QSize is -1 x -1, so a size that was never read gets no row.
        if (dimensions.width() >= 0 && dimensions.height() >= 0)
            rows.append(tableRow(text(Texts::Id::Dimensions), CorePreferences::formatDimensions(dimensions)));
        if (!description.isEmpty())
            rows.append(tableRow(text(Texts::Id::Description), description));
        // The preview may still be null when its thumbnail is not ready; the table then simply
        // lacks the row.
        if (!preview.isNull())
            rows.append(htmlTableRow(text(Texts::Id::Preview).toHtmlEscaped(), previewHtml(preview)));
    }
    return rows;
}

QString ItemInfo::toHtml() const
{
    // Both values go into one arg call here too, so a "%1" within the joined rows is not taken for
    // a marker.
    return QStringLiteral("<table %1>%2</table>")
        .arg(QStringLiteral("style=\"word-break:break-all;\""), getInfos().join(QString()));
}

}
