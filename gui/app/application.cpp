#include "gui/app/application.h"

#include "core/paths/filesystem.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/leftoverjournal.h"
#include "core/paths/pathutils.h"
#include "core/services/commands.h"
#include "core/services/corepreferences.h"
#include "core/services/predefinedfilters.h"
#include "core/services/programfile.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/startnotice.h"
#include "gui/app/versionupdater.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/imageutils.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/settingssavewarning.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/thumbnailprovider.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/panel/pathbuttondraghandler.h"
#include "gui/preferences/imageviewerpreferences.h"
#include "gui/preferences/shortcutpreferencespage.h"
#include "gui/tasks/archiveupdater.h"
#include "gui/viewers/vieweropeners.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileOpenEvent>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QSettings>
#include <QShortcutEvent>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>
#include <QWheelEvent>

#include <clocale>

namespace OB {

namespace {

const QString uuidKey = QStringLiteral("Application/Uuid");

// A wheel notch.
constexpr int wheelStep = 120;

enum class ZoomKey { None, In, Out, Reset };

// The key code, or where layouts move "+" to a shifted key, the key's place
// on the main row: X11 and Wayland report the evdev code plus 8.
ZoomKey zoomKeyOf(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
        return ZoomKey::In;
    case Qt::Key_Minus:
        return ZoomKey::Out;
    case Qt::Key_0:
        return ZoomKey::Reset;
    default:
        break;
    }
    switch (event->nativeScanCode()) {
    case 21:
        return ZoomKey::In;
    case 20:
        return ZoomKey::Out;
    case 19:
        return ZoomKey::Reset;
    default:
        return ZoomKey::None;
    }
}

QList<QAction*> matchingActions(const QList<QAction*>& actions, Qt::ShortcutContext context,
                                const QKeySequence& keys)
{
    QList<QAction*> found;
    for (QAction* action : actions) {
        if (action->shortcutContext() == context && action->shortcut() == keys)
            found.append(action);
    }
    return found;
}

}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setAttribute(Qt::AA_DontUseNativeDialogs);
    // In megabytes: no reader of the process allocates more for one picture,
    // whatever it was asked.
    QImageReader::setAllocationLimit(int(ImageUtils::readByteLimit / (1024 * 1024)));
    QPalette palette = style()->standardPalette();
    palette.setBrush(QPalette::BrightText, QBrush(QColor(QStringLiteral("orange"))));
    setPalette(palette);
}

Application::~Application()
{
    // First: thumbnail loads use the icon provider, the archiver and this
    // instance's temporary folder, whose lock goes next.
    m_thumbnailProvider.reset();
    Services& shared = services();
    shared.uuid.clear();
    // Unlocking removes this instance's lock file.
    m_tempDirLock.reset();
    // Saves the user's key shortcuts into the store, which must still exist.
    ShortcutManager::setInstance(nullptr);
    m_shortcutManager.reset();
    m_commands.reset();
    m_translator.reset();
    m_helpManager.reset();
    shared.versionUpdater = nullptr;
    m_versionUpdater.reset();
    shared.networkAccessManager = nullptr;
    m_networkAccessManager.reset();
    m_pathButtonDragHandler.reset();
    m_iconProvider.reset();
    ImageViewerPreferences::setInstance(nullptr);
    m_imageViewerPreferences.reset();
    // Writes the thumbnail-mode folders and the sorting file.
    m_preferences.reset();
    // No box once the windows are gone: a last failed write is logged.
    m_settingsSaveWarning.reset();
    // Stops the service thread, deletes the instance's temporary folder and
    // writes the settings store last.
    m_coreObjects.reset();
    // The archive updater is a child and goes with the base class.
}

void Application::initialize()
{
    Services& shared = services();
    m_coreObjects = std::make_unique<CoreObjects>(nullptr);
    // A change that cannot be saved is told while the user can still act.
    m_settingsSaveWarning = std::make_unique<SettingsSaveWarning>(CoreObjects::settingsStore());
    // Before this instance's folder exists, which createLockFile makes.
    QStringList leftovers;
    qsizetype removed = 0;
    QStringList restored;
    QStringList keptAside;
    const ArchiveUpdater::KeptCopies kept = cleanupStaleTempDirs(&leftovers, &removed, &restored, &keptAside);
    createLockFile();
    // Said with what the crash check finds, once the main window has started.
    StartNotice::noteCleanUp(leftovers, removed, kept, restored, keptAside);
    m_iconProvider = std::make_unique<IconProvider>();
    m_preferences = std::make_unique<Preferences>(nullptr);
    Preferences::load();
    m_imageViewerPreferences = std::make_unique<ImageViewerPreferences>();
    m_imageViewerPreferences->load();
    ImageViewerPreferences::setInstance(m_imageViewerPreferences.get());
    m_commands = std::make_unique<Commands>();
    m_helpManager = std::make_unique<HelpManager>();
    HelpManager::setLocalHelp(&ShortcutPreferencesPage::showAsHelp);
    m_networkAccessManager = std::make_unique<QNetworkAccessManager>();
    shared.networkAccessManager = m_networkAccessManager.get();
    // Before any window: path buttons register with it as they are made.
    m_pathButtonDragHandler = std::make_unique<PathButtonDragHandler>(nullptr);
    m_versionUpdater = std::make_unique<VersionUpdater>();
    shared.versionUpdater = m_versionUpdater.get();
    m_translator = std::make_unique<Translator>();
    m_thumbnailProvider = std::make_unique<ThumbnailProvider>();
    m_shortcutManager = std::make_unique<ShortcutManager>();
    ShortcutManager::setInstance(m_shortcutManager.get());
    ViewerOpeners::install();

    setAttribute(Qt::AA_DontShowIconsInMenus);
    // Read once: a change takes effect at the next start.
    if (!Preferences::useNativeMenuBar.value())
        setAttribute(Qt::AA_DontUseNativeMenuBar);

    CoreObjects::predefinedFilters()->load();

    QSettings* settings = CoreObjects::settings();
    shared.uuid = settings->value(uuidKey).toString();
    if (shared.uuid.isEmpty()) {
        shared.firstRun = true;
        shared.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        settings->setValue(uuidKey, shared.uuid);
    }

    const QString configDir = PathUtils::configDir();
    QDir().mkpath(configDir);
    Commands::load();

    const QScreen* screen = primaryScreen();
    qInfo() << "application version =" << applicationVersion() + versionSuffix();
    qInfo() << "application uuid =" << shared.uuid;
    qInfo() << "machine uuid =" << QSysInfo::machineUniqueId();
    qInfo() << "system name =" << QSysInfo::prettyProductName();
    qInfo() << "device-pixel ratio =" << devicePixelRatio();
    qInfo() << "logical dpi =" << (screen ? screen->logicalDotsPerInch() : 0.0);
    qInfo() << "physical dpi =" << (screen ? screen->physicalDotsPerInch() : 0.0);
    qInfo() << "config folder =" << configDir;
    qInfo() << "icon theme name =" << QIcon::themeName();
    qInfo() << "icon fallback theme name =" << QIcon::fallbackThemeName();
    qInfo() << "icon theme paths =" << QIcon::themeSearchPaths();
    qInfo() << "icon fallback theme paths =" << QIcon::fallbackSearchPaths();
}

Application::Services& Application::services()
{
    static Services shared;
    return shared;
}

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

ShortcutManager* Application::shortcutManager()
{
    return ShortcutManager::instance();
}

Commands* Application::commands()
{
    return Commands::instance();
}

ImageViewerPreferences* Application::imageViewerPreferences()
{
    return ImageViewerPreferences::instance();
}

QNetworkAccessManager* Application::networkAccessManager()
{
    Preferences::setupNetworkProxy();
    return services().networkAccessManager;
}

VersionUpdater* Application::versionUpdater()
{
    return services().versionUpdater;
}

QString Application::uuid()
{
    return services().uuid;
}

bool Application::firstRun()
{
    return services().firstRun;
}

ArchiveUpdater* Application::archiveUpdater()
{
    return ArchiveUpdater::instance();
}

QString Application::platform()
{
    return QStringLiteral("linux-appimage");
}

QString Application::versionSuffix()
{
    return QString();
}

QString Application::appImagePath()
{
    return ProgramFile::appImagePath();
}

QString Application::executablePath()
{
    return ProgramFile::executablePath();
}

Qt::HighDpiScaleFactorRoundingPolicy Application::highDpiRoundingPolicy(int stored)
{
    // An unchecked integer would be an invalid enum.
    if (stored >= int(Qt::HighDpiScaleFactorRoundingPolicy::Round)
        && stored <= int(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough))
        return Qt::HighDpiScaleFactorRoundingPolicy(stored);
    return Qt::HighDpiScaleFactorRoundingPolicy::Floor;
}

void Application::setCharacterTypeLocale()
{
    // "en_US.UTF-8" is often not generated; any UTF-8 character type does,
    // since file names pass through the C library's multibyte functions.
    if (std::setlocale(LC_CTYPE, "en_US.UTF-8") || std::setlocale(LC_CTYPE, "C.UTF-8"))
        return;
    qWarning() << "no UTF-8 locale for the character type; keeping" << std::setlocale(LC_CTYPE, nullptr);
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        const auto* request = static_cast<QFileOpenEvent*>(event);
        Operations::goToPath(FileSystem::getPathInfoFromStr(request->file()).path, nullptr);
    }
    return QApplication::event(event);
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // Ignored, the wheel goes on to the widgets around the combo box, so a
    // scrolled page scrolls instead of changing a value under the pointer.
    if (event->type() == QEvent::Wheel && qobject_cast<LineComboBox*>(watched)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Every event of the GUI thread passes here: the type first, nothing else.
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleZoomKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::Wheel:
        if (handleZoomWheel(static_cast<QWheelEvent*>(event)))
            return true;
        break;
    case QEvent::Shortcut:
        if (handleAmbiguousShortcut(static_cast<QShortcutEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

bool Application::handleZoomKey(const QKeyEvent* event)
{
    const ZoomKey key = zoomKeyOf(event);
    if (key == ZoomKey::None)
        return false;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier) {
        switch (key) {
        case ZoomKey::In:
            Preferences::increaseFontSize();
            break;
        case ZoomKey::Out:
            Preferences::decreaseFontSize();
            break;
        default:
            Preferences::resetFontSize();
            break;
        }
        return true;
    }
    if (modifiers == Qt::AltModifier) {
        switch (key) {
        case ZoomKey::In:
            Preferences::increaseThumbnailSize();
            break;
        case ZoomKey::Out:
            Preferences::decreaseThumbnailSize();
            break;
        default:
            Preferences::resetThumbnailSize();
            break;
        }
        return true;
    }
    return false;
}

bool Application::handleZoomWheel(const QWheelEvent* event)
{
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    const QWidget* widget = widgetAt(QCursor::pos());
    if (!widget)
        return false;
    const auto* list = qobject_cast<const ListView*>(widget->parent());
    const bool thumbnails = list && list->viewMode() == ViewMode::Thumbnails;
    if (!thumbnails && WidgetUtils::widgetHandlesZoom(widget))
        return false;
    m_wheelDelta += event->angleDelta().y();
    for (; m_wheelDelta >= wheelStep; m_wheelDelta -= wheelStep)
        thumbnails ? Preferences::increaseThumbnailSize() : Preferences::increaseFontSize();
    for (; m_wheelDelta <= -wheelStep; m_wheelDelta += wheelStep)
        thumbnails ? Preferences::decreaseThumbnailSize() : Preferences::decreaseFontSize();
    return true;
}

bool Application::handleAmbiguousShortcut(const QShortcutEvent* event)
{
    if (!event->isAmbiguous())
        return false;
    const QKeySequence& keys = event->key();
    QList<QAction*> candidates;
    if (QWidget* focus = focusWidget()) {
        candidates += matchingActions(focus->actions(), Qt::WidgetShortcut, keys);
        candidates += matchingActions(focus->findChildren<QAction*>(), Qt::WidgetWithChildrenShortcut, keys);
    }
    if (QWidget* window = activeWindow()) {
        candidates += matchingActions(window->actions(), Qt::WindowShortcut, keys);
        // Such as a bookmark's key, which a menu title's mnemonic may share
        // (Alt+H of Home and of "&Help"): the action is meant, not the menu.
        candidates += matchingActions(window->actions(), Qt::ApplicationShortcut, keys);
    }
    if (candidates.isEmpty())
        return false;
    candidates.first()->activate(QAction::Trigger);
    return true;
}

ArchiveUpdater::KeptCopies Application::cleanupStaleTempDirs(QStringList* leftovers, qsizetype* removed,
                                                             QStringList* restored, QStringList* keptAside)
{
    ArchiveUpdater::KeptCopies kept;
    const auto note = [&](const LeftoverJournal::Outcome& outcome) {
        if (leftovers)
            *leftovers += outcome.left;
        if (removed)
            *removed += outcome.removed.size();
        if (restored)
            *restored += outcome.restored;
        if (keptAside)
            *keptAside += outcome.keptAside;
    };
    // The records of what ended runs left beside the user's files, which a
    // reboot that emptied the temporary folder leaves.
    note(LeftoverJournal::cleanUpEndedRuns(CorePreferences::commonRunDir()));
    const Path common = CorePreferences::commonTemporaryDir();
    if (common.isNull())
        return kept;
    // Only the kinds: a dead instance's folder may hold many items, a live one's is left alone anyway.
    const PathInfos entries = FileSystem::getChildPathKinds(common);
    for (const PathInfo& entry : entries) {
        // Hidden folders are instance folders still being made, never a dead one's.
        if (!entry.isRealDir() || entry.path.name().startsWith(QLatin1Char('.')))
            continue;
        const Path& dir = entry.path;
        if (!DirLock::isFree(dir))
            continue;
        note(LeftoverJournal::cleanUp(dir));
        // Edits that an instance which ended abruptly never wrote back are the user's work.
        bool complete = true;
        kept += ArchiveUpdater::keepUnwrittenCopies(dir, &complete);
        if (!complete)
            qWarning() << "keeping stale temporary folder with unsaved archive edits" << dir.toString();
        else if (FileSystem::forceDeleteDir(dir.toString()))
            qInfo() << "deleted stale temporary folder" << dir.toString();
        else
            qWarning() << "cannot delete stale temporary folder" << dir.toString();
    }
    return kept;
}

void Application::createLockFile()
{
    const Path dir = CorePreferences::temporaryDir();
    if (dir.isNull()) {
        m_tempDirLock.reset();
        qWarning() << "failed to create a lock file" << CorePreferences::commonTemporaryDir().toString();
        return;
    }
    // The lock taken while the folder was made, when nobody took it before.
    std::unique_ptr<DirLock> lock = CorePreferences::takeTemporaryDirLock();
    if (!lock) {
        m_tempDirLock.reset();
        lock = std::make_unique<DirLock>(dir);
        lock->tryLock();
    }
    if (!lock->isLocked())
        qWarning() << "failed to create a lock file" << dir.childFile(DirLock::fileName()).toString();
    m_tempDirLock = std::move(lock);
}

}
