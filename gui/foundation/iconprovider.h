#pragma once

#include "cpputils/singleton.h"

#include <QAbstractFileIconProvider>
#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QString>

#include <atomic>
#include <functional>

class QColor;
class QFileInfo;

namespace OB {

class Path;
class PathInfo;

// Replaces red, green and blue of every pixel by those of the colour and keeps
// its alpha: a silhouette of one colour with the picture's own transparency.
// An image of another format is converted to 32-bit ARGB first.
void colorizeImage(QImage& image, const QColor& color);

// The source of every icon and small picture the program draws: the SVG
// action icons, tinted by the palette; single tinted SVG pictures; and the
// desktop's icons of files and folders, with an emblem over links.
//
// Sizes are in device pixels; `dpr` is the device pixel ratio the returned
// pixmap carries. The caches are used on the GUI thread only; the desktop's
// icon lookups, which the GUI thread, the icon loaders and the thumbnail
// threads make at the same time, go through one mutex.
class IconProvider : public Singleton<IconProvider>
{
public:
    IconProvider();
    ~IconProvider() override;

    // A name with a "/" is a path; any other is a file of the icons folder
    // beside the executable.
    static QString getImagePath(const QString& name);
    // A transparent size × size image with the SVG drawn over the whole of
    // it; the name is SVG text when it begins with "<svg ", else a file.
    static QImage renderSvgImage(const QString& name, int size);
    // Not cached.
    static QPixmap createPixmap(const QString& name, const QColor& color, int size, double dpr);
    // Normal, active and selected, and disabled pictures in the colours of the
    // application palette; cached by name and size until clearCaches().
    static QIcon getActionIcon(const QString& name, int size);

    static QPixmap getSystemIcon(QAbstractFileIconProvider::IconType type, int size, double dpr);
    static QPixmap getSystemIcon(const QFileInfo& info, int size, double dpr);
    static QPixmap getSystemLinkIcon(int size, double dpr);
    // The link emblem over the bottom-right quarter, for symbolic links only.
    static void paintLinkOverlay(const PathInfo& info, int size, double dpr, QPixmap& pixmap);

    // The exact icon of one item, uncached; any thread. Null when the desktop
    // has none for the item nor for its kind.
    static QPixmap loadSystemIcon(const PathInfo& info, int size, double dpr);
    // The icon of the item's kind and extension, cached, with the link emblem.
    static QPixmap getSimpleSystemIconPixmap(const PathInfo& info, int size, double dpr);
    // The same when the type's icon has been looked up before; otherwise the
    // generic icon of its kind, so that a first paint of many new types asks
    // the desktop no more than one of a known type. For rows whose exact icon
    // is on its way from a loader thread.
    static QPixmap getKnownSimpleSystemIconPixmap(const PathInfo& info, int size, double dpr);
    // Three file icons stacked, for several items; the last one made is kept.
    static QPixmap getSystemMultiIcon(int size, double dpr);
    // The desktop gives no thumbnails here.
    static QPixmap getSystemThumbnail(const Path& path, int size, double dpr);

    static void clearCaches();

    // For tests: called at each step of taking the lock of the desktop's
    // lookups, on the thread that takes it; Holding runs under the lock.
    enum class LockStep { Asking, GuiWaiting, Holding };
    static void setLockHook(std::function<void(LockStep)> hook);

private:
    class DesktopLock;

    QPixmap doGetSimpleSystemIconPixmap(const Path& path, int size, double dpr);
    static QString simpleIconKey(const Path& path, int size);
    QPixmap lookUpIcon(const QIcon& icon, int size, double dpr);

    QHash<QString, QIcon> m_actionIcons;
    QHash<QString, QPixmap> m_systemIcons;
    QMutex m_mutex;
    // Worker threads take it before the mutex: one of them at a time waits
    // for the mutex beside the GUI thread.
    QMutex m_workerGate;
    std::atomic<int> m_guiWaiting{0};
    std::function<void(LockStep)> m_lockHook;
    QFileIconProvider m_fileIconProvider;
};

}
