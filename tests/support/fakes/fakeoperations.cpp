// The operations front end as a recording fake. The thin wrappers over the
// core (URLs) and the theme change
// over the GUI preferences do their work; the others only record. A message
// the real operation would show is recorded as "Operations::warning" with its
// text.

#include "fakelog.h"

#include "core/paths/filesystem.h"
#include "core/services/coreobjects.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/mainarchivercallback.h"
#include "gui/operations/operations.h"

#include <QMimeData>

namespace OB {

namespace {

void record(const char* function, const QVariantList& arguments, QWidget* parent = nullptr)
{
    Test::FakeLog::record(QLatin1String("Operations::") + QLatin1String(function), arguments, parent);
}

void warn(const QString& text, QWidget* parent)
{
    Test::FakeLog::record(QStringLiteral("Operations::warning"), {text}, parent);
}

QVariant resultOf(const char* function)
{
    return Test::FakeLog::result(QLatin1String("Operations::") + QLatin1String(function));
}

template <class T>
QVariant value(const T& v)
{
    return QVariant::fromValue(v);
}

}

PathInfos Operations::urlsToPathInfos(const QList<QUrl>& urls, QWidget* parent)
{
    record("urlsToPathInfos", {value(urls)}, parent);
    QStringList texts;
    bool foreign = false;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            texts.append(url.toLocalFile());
        else
            foreign = true;
    }
    if (foreign)
        warn(QStringLiteral("Pasting of non-local items is not supported. These items will be ignored."), parent);
    PathInfos infos;
    if (texts.isEmpty())
        return infos;

    bool mixed = false;
    const Path archive = CoreUtils::getCommonArchiveFile(texts, mixed);
    if (mixed) {
        warn(QStringLiteral("This operation cannot be done for items from multiple archives or for a combination "
                            "of archived and non-archived items. Operation has been canceled."),
             parent);
        return infos;
    }
    CachedArchive listing;
    if (!archive.isNull()) {
        MainArchiverCallback callback(parent, QString());
        listing = CoreObjects::archiveManager()->getOrLoadArchive(archive, &callback);
        if (!listing.isValid())
            return infos;
    }
    bool vanished = false;
    for (const QString& text : texts) {
        const PathInfo info = archive.isNull() ? FileSystem::getPathInfoFromStr(text) : listing.getPathInfoFromStr(text);
        if (info.isNull())
            vanished = true;
        else
            infos.append(info);
    }
    if (vanished)
        warn(QStringLiteral("Some items from the clipboard do not exist any more. These items will be ignored."),
             parent);
    return infos;
}

void Operations::goToPath(const Path& path, DirListPanel* panel)
{
    record("goToPath", {value(path), Test::pointerArgument(panel)});
}

void Operations::goToItem(const Path& item)
{
    record("goToItem", {value(item)});
}

void Operations::activatePath(Path path)
{
    record("activatePath", {value(path)});
}

void Operations::showItemToolTip(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview)
{
    record("showItemToolTip", {globalPos, value(item), value(content), preview});
}

void Operations::showItemToolTip(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent)
{
    record("showItemToolTip", {globalPos, value(item), preview}, parent);
}

void Operations::cutCopyItemsToClipboard(Paths paths, bool cut, QWidget* parent)
{
    record("cutCopyItemsToClipboard", {value(paths), cut}, parent);
}

void Operations::pasteItemsFromClipboard(const Path& targetDir, QWidget* parent)
{
    record("pasteItemsFromClipboard", {value(targetDir)}, parent);
}

bool Operations::dropOrPasteItems(const QMimeData* mimeData, const Path& targetDir, bool move, bool ask, bool paste,
                                  QWidget* parent)
{
    // The data may go right after the call: its URLs are recorded in its place.
    record("dropOrPasteItems", {value(mimeData ? mimeData->urls() : QList<QUrl>()), value(targetDir), move, ask, paste},
           parent);
    const QVariant result = resultOf("dropOrPasteItems");
    if (result.isValid())
        return result.toBool();
    return !mimeData || mimeData->hasUrls();
}

void Operations::copyPathToClipboard(const Path& path)
{
    record("copyPathToClipboard", {value(path)});
}

void Operations::openCopyPathsDialog(const Path& baseDir, const Paths& paths, QWidget* parent)
{
    record("openCopyPathsDialog", {value(baseDir), value(paths)}, parent);
}

void Operations::renameItems(const PathInfos& items, QWidget* parent)
{
    record("renameItems", {value(items)}, parent);
}

void Operations::duplicateItems(const PathInfos& items, QWidget* parent)
{
    record("duplicateItems", {value(items)}, parent);
}

void Operations::compressItems(const PathInfos& items, const Path& sourceDir, const Path& suggestedTarget,
                               QWidget* parent)
{
    record("compressItems", {value(items), value(sourceDir), value(suggestedTarget)}, parent);
}

void Operations::extractItems(const PathInfos& items, const Path& suggestedTarget, QWidget* parent)
{
    record("extractItems", {value(items), value(suggestedTarget)}, parent);
}

void Operations::editBookmark(const Path& folder, QWidget* parent)
{
    record("editBookmark", {value(folder)}, parent);
}

Dialog* Operations::showBookmarkPreferences(QWidget* parent)
{
    record("showBookmarkPreferences", {}, parent);
    return nullptr;
}

void Operations::execToolBarsContextMenu(QWidget* parent)
{
    record("execToolBarsContextMenu", {}, parent);
}

void Operations::setTheme(const QString& theme, QWidget* parent)
{
    record("setTheme", {theme}, parent);
    if (theme == Preferences::applicationTheme.value())
        return;
    if (!Preferences::applyTheme(theme))
        warn(QStringLiteral("Setting theme \"%1\" failed.").arg(theme), parent);
}

bool Operations::restartApplication(QWidget* parent)
{
    record("restartApplication", {}, parent);
    return resultOf("restartApplication").toBool();
}

}
