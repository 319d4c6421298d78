/*
 * Draws the tinted SVG icons and fetches the desktop's file and folder icons. SVG pictures are
 * rendered once as an image and then coloured. Desktop icons all pass through lookUpIcon() under a
 * DesktopLock and are scaled to the asked size after the lock is gone; loadSystemIcon() builds the
 * exact icon of an item on that, and the "simple" functions cache one icon for each kind,
 * extension and size. Link emblems are painted on copies, so cached pixmaps stay without them.
 */
#include "gui/foundation/iconprovider.h"

#include "core/paths/filetype.h"
#include "core/paths/pathinfo.h"
#include "core/services/corepreferences.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QThread>

#include <optional>

namespace OB {

namespace {

// Size counts device pixels, and the ratio is set only after scaling: 64 pixels at ratio 2 cover
// 32 logical ones. The shape is kept, so a 64 × 32 picture scaled to 32 becomes 32 × 16.
QPixmap scaledToSquare(const QPixmap& pixmap, int size, double dpr)
{
    if (pixmap.isNull())
        return pixmap;
    QPixmap scaled = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

QPixmap toPixmap(const QImage& image, double dpr)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// The image comes by value and detaches when its pixels are written, so getActionIcon() can tint
// one rendering several times.
QPixmap colorized(QImage image, const QColor& color, double dpr)
{
    colorizeImage(image, color);
    return toPixmap(image, dpr);
}

// Three parts window colour to two parts text colour: black text on a white window gives 3 * 255 /
// 5 = 153 in each channel, a middle grey.
QColor disabledColor(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::Text);
    return QColor((3 * window.red() + 2 * text.red()) / 5, (3 * window.green() + 2 * text.green()) / 5,
                  (3 * window.blue() + 2 * text.blue()) / 5);
}

}

void colorizeImage(QImage& image, const QColor& color)
{
    // The loop below swaps the colour bits and leaves alpha alone, which is right only for 32-bit
    // pixels whose colour is not premultiplied by alpha.
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    // The colour's own alpha is masked off: pixel 0x80123456 tinted with pure red becomes
    // 0x80ff0000.
    const QRgb rgb = color.rgb() & 0x00ffffff;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & 0xff000000) | rgb;
    }
}

// Holds the mutex around one lookup of the desktop's icons. The mutex is not
// fair, so a painting GUI thread could wait behind a row of loader threads:
// workers pass a gate one at a time, and the one at the front holds back
// while the GUI thread waits, handing the mutex on if it got it just then.
class IconProvider::DesktopLock
{
public:
    explicit DesktopLock(IconProvider* owner)
        : m_owner(owner)
    {
        step(LockStep::Asking);
        // Without an application object there is no GUI thread to favour, and the caller queues as
        // a worker.
        const QCoreApplication* application = QCoreApplication::instance();
        if (application && QThread::currentThread() == application->thread()) {
            // Announced before locking, so that workers hold back from now on, and withdrawn only
            // once the mutex is held.
            owner->m_guiWaiting.fetch_add(1);
            step(LockStep::GuiWaiting);
            owner->m_mutex.lock();
            owner->m_guiWaiting.fetch_sub(1);
        } else {
            // The gate is a member, so it is released after the destructor's body has unlocked the
            // mutex; the next worker comes forward only then.
            m_gate.emplace(&owner->m_workerGate);
            for (;;) {
                while (owner->m_guiWaiting.load() > 0)
                    QThread::yieldCurrentThread();
                // The GUI thread may announce itself between the check above and this lock. The
                // count is therefore read again under the mutex, and the worker gives the mutex
                // back and starts over if it is no longer zero.
                owner->m_mutex.lock();
                if (owner->m_guiWaiting.load() == 0)
                    break;
                owner->m_mutex.unlock();
            }
        }
        step(LockStep::Holding);
    }

    ~DesktopLock() { m_owner->m_mutex.unlock(); }

    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

private:
    void step(LockStep at) const
    {
        if (m_owner->m_lockHook)
            m_owner->m_lockHook(at);
    }

    IconProvider* m_owner;
    std::optional<QMutexLocker<QMutex>> m_gate;
};

IconProvider::IconProvider() = default;

IconProvider::~IconProvider() = default;

QString IconProvider::getImagePath(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/icons/default/") + name;
}

QImage IconProvider::renderSvgImage(const QString& name, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the early returns below hand it out as it is, so it
    // must be cleared first.
    image.fill(Qt::transparent);
    if (name.isEmpty() || image.isNull())
        return image;
    QSvgRenderer renderer;
    if (name.startsWith(QLatin1String("<svg "))) {
        renderer.load(name.toUtf8());
    } else {
        // A missing file is no error here; the renderer would log one.
        const QString path = getImagePath(name);
        if (!QFileInfo(path).isFile())
            return image;
        renderer.load(path);
    }
    // Text or a file that is no valid SVG gives the transparent image, just as a missing file
    // does.
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

QPixmap IconProvider::createPixmap(const QString& name, const QColor& color, int size, double dpr)
{
    return colorized(renderSvgImage(name, size), color, dpr);
}

QIcon IconProvider::getActionIcon(const QString& name, int size)
{
    IconProvider* self = instance();
    const double dpr = qApp->devicePixelRatio();
    // The key holds neither palette nor pixel ratio: an entry keeps the colours and ratio it was
    // made with until clearCaches().
    const QString key = QStringLiteral("%1@%2").arg(name).arg(size);
    const auto cached = self->m_actionIcons.constFind(key);
    if (cached != self->m_actionIcons.cend())
        return *cached;

    QIcon icon;
    if (name.isEmpty()) {
        QPixmap empty(size, size);
        empty.fill(Qt::transparent);
        empty.setDevicePixelRatio(dpr);
        icon.addPixmap(empty, QIcon::Normal, QIcon::Off);
    } else {
        // Rendered once; the states differ only in the tint laid over this image.
        const QImage image = renderSvgImage(name, size);
        const QPalette palette = QApplication::palette();
        icon.addPixmap(colorized(image, palette.color(QPalette::Text), dpr), QIcon::Normal, QIcon::Off);
        const QPixmap highlighted = colorized(image, palette.color(QPalette::HighlightedText), dpr);
        icon.addPixmap(highlighted, QIcon::Active, QIcon::Off);
        icon.addPixmap(highlighted, QIcon::Selected, QIcon::Off);
        icon.addPixmap(colorized(image, disabledColor(palette), dpr), QIcon::Disabled, QIcon::Off);
    }
    self->m_actionIcons.insert(key, icon);
    return icon;
}

QPixmap IconProvider::lookUpIcon(const QIcon& icon, int size, double dpr)
{
    // Icons are asked for in logical pixels, and the division rounds down: 25 device pixels at
    // ratio 2 ask for 12, which yields at most 24. The callers' scaledToSquare() makes up the
    // difference.
    const int logical = int(size / dpr);
    return icon.pixmap(QSize(logical, logical), dpr, QIcon::Normal, QIcon::Off);
}

QPixmap IconProvider::getSystemIcon(QAbstractFileIconProvider::IconType type, int size, double dpr)
{
    IconProvider* self = instance();
    QPixmap pixmap;
    {
        // The icon is made, drawn and dropped under the lock: icons of the
        // desktop's theme share caches with every other lookup.
        const DesktopLock lock(self);
        pixmap = self->lookUpIcon(self->m_fileIconProvider.icon(type), size, dpr);
    }
    return scaledToSquare(pixmap, size, dpr);
}

QPixmap IconProvider::getSystemIcon(const QFileInfo& info, int size, double dpr)
{
    IconProvider* self = instance();
    // A file's type names its icon in the theme. The toolkit asks the theme
    // so only under some desktops; elsewhere, with no desktop running, it
    // gives every file one generic icon although the theme has them all.
    const QMimeType type = info.isDir() ? QMimeType() : FileType::of(info.filePath());
    QPixmap pixmap;
    {
        const DesktopLock lock(self);
        QIcon icon;
        if (type.isValid()) {
            // From the exact to the general: for text/plain the theme is asked for "text-plain",
            // then for "text-x-generic". Folders have no valid type here and go straight to the
            // toolkit's file icon provider.
            icon = QIcon::fromTheme(type.iconName());
            if (icon.isNull())
                icon = QIcon::fromTheme(type.genericIconName());
        }
        if (icon.isNull())
            icon = self->m_fileIconProvider.icon(info);
        pixmap = self->lookUpIcon(icon, size, dpr);
    }
    return scaledToSquare(pixmap, size, dpr);
}

QPixmap IconProvider::getSystemLinkIcon(int size, double dpr)
{
    IconProvider* self = instance();
    QPixmap pixmap;
    {
        const DesktopLock lock(self);
        // A theme without the emblem gives a null pixmap, and paintLinkOverlay() then leaves the
        // icon plain.
        pixmap = self->lookUpIcon(QIcon::fromTheme(QStringLiteral("emblem-symbolic-link")), size, dpr);
    }
    return scaledToSquare(pixmap, size, dpr);
}

void IconProvider::paintLinkOverlay(const PathInfo& info, int size, double dpr, QPixmap& pixmap)
{
    if (!info.isSymLink() || pixmap.isNull())
        return;
    const QPixmap emblem = getSystemLinkIcon(size / 2, dpr);
    if (emblem.isNull())
        return;
    // The painter counts logical pixels because the pixmap carries its ratio. For size 32 at ratio
    // 2 the emblem is 16 device pixels wide and starts at (32 - 16) / 2 = 8. Subtracting size / 2
    // instead of halving again keeps it at the edge for odd sizes.
    const int offset = int((size - size / 2) / dpr);
    QPainter painter(&pixmap);
    painter.drawPixmap(offset, offset, emblem);
}

QPixmap IconProvider::loadSystemIcon(const PathInfo& info, int size, double dpr)
{
    // Nothing to draw, and nothing the desktop could be asked for.
    if (size <= 0 || info.isNull())
        return QPixmap();
    const Path& path = info.path;
    QPixmap pixmap;
    // A folder inside an archive does not exist on disk, so it is asked for by kind. The archive's
    // root is excepted and goes by its path like a file.
    if (path.isDir() && path.isArchived() && !path.isArchiveRoot())
        pixmap = getSystemIcon(QAbstractFileIconProvider::Folder, size, dpr);
    else
        pixmap = getSystemIcon(QFileInfo(path.asString()), size, dpr);
    // Asked once more by kind only: a desktop without an icon for either
    // gives none, however often it is asked.
    if (pixmap.isNull())
        pixmap = getSystemIcon(path.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File,
                               size, dpr);
    if (pixmap.isNull())
        return pixmap;
    // This also sets the pixel ratio, which the overlay's offset relies on.
    pixmap = scaledToSquare(pixmap, size, dpr);
    paintLinkOverlay(info, size, dpr, pixmap);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QPixmap IconProvider::getSimpleSystemIconPixmap(const PathInfo& info, int size, double dpr)
{
    QPixmap pixmap = instance()->doGetSimpleSystemIconPixmap(info.path, size, dpr);
    // The pixmap is a copy that detaches when painted on, so the cache entry, shared by links and
    // plain files, keeps no emblem.
    paintLinkOverlay(info, size, dpr, pixmap);
    return pixmap;
}

QPixmap IconProvider::getKnownSimpleSystemIconPixmap(const PathInfo& info, int size, double dpr)
{
    IconProvider* self = instance();
    // Folders are one kind: their icon is the known one.
    if (info.path.isDir() || self->m_systemIcons.contains(simpleIconKey(info.path, size)))
        return getSimpleSystemIconPixmap(info, size, dpr);
    // The "*" keeps the generic icon apart from the keys of simpleIconKey(), which begin with ":"
    // or ".".
    const QString key = QStringLiteral("*:%1").arg(size);
    auto generic = self->m_systemIcons.constFind(key);
    if (generic == self->m_systemIcons.cend())
        generic = self->m_systemIcons.insert(key, getSystemIcon(QAbstractFileIconProvider::File, size, dpr));
    QPixmap pixmap = *generic;
    paintLinkOverlay(info, size, dpr, pixmap);
    return pixmap;
}

QString IconProvider::simpleIconKey(const Path& path, int size)
{
    // At size 32 a folder gives ":32", "A.TXT" and "b.txt" both give ".txt:32", and a name without
    // extension gives ".:32".
    return path.isDir() ? QStringLiteral(":%1").arg(size)
                        : QStringLiteral(".%1:%2").arg(path.fileExtension().toLower()).arg(size);
}

QPixmap IconProvider::doGetSimpleSystemIconPixmap(const Path& path, int size, double dpr)
{
    const bool folder = path.isDir();
    const QString extension = path.fileExtension().toLower();
    const QString key = simpleIconKey(path, size);
    const auto cached = m_systemIcons.constFind(key);
    if (cached != m_systemIcons.cend())
        return *cached;

    QPixmap pixmap;
    const Path temporary = CorePreferences::temporaryDir();
    if (!temporary.isNull()) {
        if (folder) {
            pixmap = loadSystemIcon(PathInfo(temporary, 0, 0, 0), size, dpr);
        } else {
            // The desktop judges an empty file by its name alone.
            const Path dummy = temporary.childFile(QStringLiteral("dummy.") + extension);
            QFile file(dummy.toString());
            // If the file cannot be made, the pixmap stays null and the generic icon below takes
            // its place.
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                file.close();
                pixmap = loadSystemIcon(PathInfo(dummy, 0, 0, 0), size, dpr);
            }
        }
    }
    if (pixmap.isNull())
        pixmap = getSystemIcon(folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File, size, dpr);
    // A null result is stored too, so a desktop without an icon is not asked again for this key
    // before clearCaches().
    m_systemIcons.insert(key, pixmap);
    return pixmap;
}

QPixmap IconProvider::getSystemMultiIcon(int size, double dpr)
{
    static QPixmap kept;
    // The width is in device pixels, like the size asked for.
    if (!kept.isNull() && kept.width() == size)
        return kept;
    const Path temporary = CorePreferences::temporaryDir();
    const Path dummy = temporary.isNull() ? Path() : temporary.childFile(QStringLiteral("dummy"));
    const int itemSize = int(0.8 * size);
    QPixmap item = instance()->doGetSimpleSystemIconPixmap(dummy, size, dpr);
    if (!item.isNull()) {
        item = item.scaled(itemSize, itemSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        item.setDevicePixelRatio(dpr);
    }

    QPixmap multi(size, size);
    multi.setDevicePixelRatio(dpr);
    multi.fill(Qt::transparent);
    if (!item.isNull()) {
        // For size 40 at ratio 1 an item is 32 wide and the step is 4. The copies start at (8, 0),
        // (4, 4) and (0, 8), so together they just fill the square, and the one drawn last, at the
        // bottom left, lies in front.
        const int step = int(size * 0.1 / dpr);
        QPainter painter(&multi);
        painter.drawPixmap(2 * step, 0, item);
        painter.drawPixmap(step, step, item);
        painter.drawPixmap(0, 2 * step, item);
    }
    kept = multi;
    return kept;
}

QPixmap IconProvider::getSystemThumbnail(const Path& /*path*/, int /*size*/, double /*dpr*/)
{
    return QPixmap();
}

void IconProvider::setLockHook(std::function<void(LockStep)> hook)
{
    // Lookups read the hook before they hold the mutex, so set it while no other thread is asking
    // for icons.
    instance()->m_lockHook = std::move(hook);
}

void IconProvider::clearCaches()
{
    IconProvider* self = instance();
    self->m_actionIcons.clear();
    self->m_systemIcons.clear();
}

}
