#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace OB {

// One label and value row of a drive description, as plain text.
struct ItemInfoEntry
{
    QString label;
    QString value;
};

using ItemInfoEntries = QList<ItemInfoEntry>;

// What the program tells about one item (file, folder, link, archive, item
// inside an archive, UNC host or share), read once at construction. The
// fields are plain text, names and paths as they are shown (the link target
// as it is); toHtml() escapes them for tool tips. A value type for the GUI
// thread. A preview asked for is the thumbnail provider's picture at hand;
// the provider makes it on its own threads and tells when it is ready.
class ItemInfo
{
public:
    ItemInfo(const Path& path, const PathInfo& pathInfo, const DirContentInfo& contentInfo, bool withPreview);
    ItemInfo(const PathInfo& pathInfo, const DirContentInfo& contentInfo, bool withPreview);

    // The rows of the drive whose root is the path.
    static ItemInfoEntries getInfosForDrive(const Path& path);

    // The HTML table rows, in display order.
    QStringList getInfos() const;
    QString toHtml() const;

    // Longer descriptions are cut to this many characters and "...".
    static constexpr int maxDescriptionLength = 256;

    // The box of the preview, in device pixels.
    static QSize previewSize();
    // A thumbnail as the preview shows it: shrunk to the box when larger.
    static QPixmap fittedPreview(const QPixmap& picture);

    QString type;
    QString name;
    QString location;
    Path path;
    PathInfo pathInfo;
    DirContentInfo contentInfo;
    QDateTime modified;
    QDateTime accessed;
    QString owner;
    QString group;
    QString attributes;
    QSize dimensions{-1, -1};
    QString description;
    QPixmap preview;
    qint64 size = 0;
    QString linkTarget;
    QString linkTargetError;
};

}
