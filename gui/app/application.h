#pragma once

#include "core/paths/dirlock.h"
#include "gui/tasks/archiveupdater.h"

#include <QApplication>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;
class QWidget;
class QKeyEvent;
class QShortcutEvent;
class QWheelEvent;

namespace OB {

class ArchiveUpdater;
class Commands;
class CoreObjects;
class HelpManager;
class IconProvider;
class ImageViewerPreferences;
class PathButtonDragHandler;
class Preferences;
class SettingsSaveWarning;
class ShortcutManager;
class ThumbnailProvider;
class Translator;
class VersionUpdater;

namespace Test {
class ApplicationHook;
}

// The process's application object: makes and owns the process-wide GUI
// services. Each service is reached through its own class's accessor; the
// static accessors here that name one of them only forward to it. The network
// access manager, the update check and the installation's identifier have no
// class of their own to ask and are handed out here.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    // Makes the services; once, after the command line was read.
    void initialize();

    // Null when the process's application object is not this class.
    static Application* instance();
    // The key-shortcut table; null before the services exist. The same as
    // ShortcutManager::instance(), which the windows use.
    static ShortcutManager* shortcutManager();
    // The same as Commands::instance().
    static Commands* commands();
    // The same as ImageViewerPreferences::instance().
    static ImageViewerPreferences* imageViewerPreferences();
    // The write-back of edited archive members, made on the first call; the
    // same as ArchiveUpdater::instance().
    static ArchiveUpdater* archiveUpdater();
    // The one network access manager, with the proxy set up as preferred.
    static QNetworkAccessManager* networkAccessManager();
    // The update check; null before the services exist.
    static VersionUpdater* versionUpdater();
    // The identifier of this installation, sent with the service's requests.
    static QString uuid();
    // True when no identifier was stored when this run started.
    static bool firstRun();
    // The system type named in the service's requests.
    static QString platform();
    // Text added to the version in the start-up log and the service's requests.
    static QString versionSuffix();
    // The running AppImage file; empty outside one.
    static QString appImagePath();
    // What a restart runs: the AppImage file, else this executable.
    static QString executablePath();

    // The rounding policy for a stored value: only the toolkit's policies
    // pass, anything else (0 for absent included) is Floor.
    static Qt::HighDpiScaleFactorRoundingPolicy highDpiRoundingPolicy(int stored);
    // A UTF-8 character type for the C library: "en_US.UTF-8", else
    // "C.UTF-8", else the environment's with a warning.
    static void setCharacterTypeLocale();

    // Deletes the temporary folders of instances that no longer run. A folder
    // whose lock a running instance holds, and a hidden one, stays. Edited
    // copies of archive members that such an instance never wrote back are
    // kept first (a folder whose copies cannot be kept stays); the answer
    // says where they are. What such an instance, or a run whose records
    // outlived its temporary folder, was writing beside the user's files is
    // removed (counted in `removed`); what could not be, or must stay, goes
    // to `leftovers`. Items it was replacing are whole again under their
    // names (`restored`), or their old items stay under the names in
    // `keptAside`.
    static ArchiveUpdater::KeptCopies cleanupStaleTempDirs(QStringList* leftovers = nullptr,
                                                           qsizetype* removed = nullptr,
                                                           QStringList* restored = nullptr,
                                                           QStringList* keptAside = nullptr);
    // Holds the lock of this instance's temporary folder, made when missing.
    void createLockFile();

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Test::ApplicationHook;

    // What the static accessors hand out of the application's own, also when
    // a test stands in for the application object.
    struct Services
    {
        QNetworkAccessManager* networkAccessManager = nullptr;
        VersionUpdater* versionUpdater = nullptr;
        QString uuid;
        bool firstRun = false;
    };
    static Services& services();

    bool handleZoomKey(const QKeyEvent* event);
    bool handleZoomWheel(const QWheelEvent* event);
    static bool handleAmbiguousShortcut(const QShortcutEvent* event);

    std::unique_ptr<CoreObjects> m_coreObjects;
    std::unique_ptr<SettingsSaveWarning> m_settingsSaveWarning;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ImageViewerPreferences> m_imageViewerPreferences;
    std::unique_ptr<ThumbnailProvider> m_thumbnailProvider;
    std::unique_ptr<IconProvider> m_iconProvider;
    std::unique_ptr<PathButtonDragHandler> m_pathButtonDragHandler;
    std::unique_ptr<QNetworkAccessManager> m_networkAccessManager;
    std::unique_ptr<VersionUpdater> m_versionUpdater;
    std::unique_ptr<HelpManager> m_helpManager;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<Commands> m_commands;
    std::unique_ptr<ShortcutManager> m_shortcutManager;
    std::unique_ptr<DirLock> m_tempDirLock;
    // The part of the Ctrl-wheel rotation not yet turned into zoom steps.
    int m_wheelDelta = 0;
};

}
