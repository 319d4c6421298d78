// The operations front end as a recording fake. The thin wrappers over the
// core (links, the file check) and the theme change
// over the GUI preferences do their work; the others only record. A message
// the real operation would show is recorded as "Operations::warning" with its
// text.

#include "fakelog.h"

#include "core/paths/filesystem.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/mainarchivercallback.h"
#include "gui/operations/operations.h"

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

ParseResult parse(const QString& text, QWidget* parent)
{
    MainArchiverCallback callback(parent, QString());
    return PathParser::parsePath(text, &callback);
}

PathInfo linkTarget(const PathInfo& link, QWidget* parent)
{
    const PathInfo target = parse(FileSystem::absoluteLinkTarget(link), parent).pathInfo;
    if (target.path.isNull())
        warn(QStringLiteral("Target path does not exist."), parent);
    return target;
}

template <class T>
QVariant value(const T& v)
{
    return QVariant::fromValue(v);
}

}

PathInfo Operations::getFinalPathInfo(const PathInfo& item, QWidget* parent)
{
    record("getFinalPathInfo", {value(item)}, parent);
    return item.isLink() ? linkTarget(item, parent) : item;
}

PathInfo Operations::getLinkTarget(const PathInfo& link, QWidget* parent)
{
    record("getLinkTarget", {value(link)}, parent);
    return linkTarget(link, parent);
}

bool Operations::checkActualFileExists(const Path& path, QWidget* parent)
{
    record("checkActualFileExists", {value(path)}, parent);
    if (FileSystem::isFile(path.toString()))
        return true;
    warn(QStringLiteral("File does not exist."), parent);
    return false;
}

Path Operations::getArchiveTemporaryFile(const Path& archivedFile, QWidget* parent)
{
    record("getArchiveTemporaryFile", {value(archivedFile)}, parent);
    return resultOf("getArchiveTemporaryFile").value<Path>();
}

void Operations::openItem(const PathInfo& item, QWidget* parent)
{
    record("openItem", {value(item)}, parent);
}

void Operations::showItemToolTip(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview)
{
    record("showItemToolTip", {globalPos, value(item), value(content), preview});
}

void Operations::showItemToolTip(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent)
{
    record("showItemToolTip", {globalPos, value(item), preview}, parent);
}


void Operations::openWithDialog(Path item, QWidget* parent)
{
    record("openWithDialog", {value(item)}, parent);
}

void Operations::viewImage(const Path& image, const Paths& images, QWidget* parent)
{
    record("viewImage", {value(image), value(images)}, parent);
}

void Operations::viewFile(Path file, QWidget* parent, const CoreUtils::TextSearchParams& search)
{
    record("viewFile", {value(file), value(search)}, parent);
}

void Operations::editText(const Path& file, const Path& workingDir, QWidget* parent)
{
    record("editText", {value(file), value(workingDir)}, parent);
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
