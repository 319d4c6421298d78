#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "core/paths/textsearchparams.h"
#include "core/tasks/archives/pathparser.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/transferitemstask.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDropEvent;
class QMimeData;
class QPoint;
class QProcessEnvironment;
class QWidget;

namespace OB {

class AbstractTask;
class Command;
class Dialog;
class DirListPanel;

// Where user requests about items end up: each operation asks through a
// dialog over the given widget and then starts a task, or acts at once. Never
// instantiated; the class is the translation context of its messages.
class Operations : public QObject
{
    Q_OBJECT

public:
    // Paths and items.
    static ParseResult parsePath(const QString& text, QWidget* parent);
    static PathInfo getPathInfo(const Path& path, QWidget* parent);
    // Pasted or dropped text is cleaned first (blanks, quotes, line ends).
    static PathInfo getPathInfoFromStr(const QString& text, QWidget* parent);
    // Locations separated by ';'. Empty text gives the root folder; a
    // location that does not exist is shown and gives the empty list.
    static Paths parseAndValidatePaths(const QString& text, QWidget* parent);
    // Shows why the name cannot be used; ':' is never allowed, '*' only in a pattern.
    static bool checkValidName(QString name, bool pattern, QWidget* parent);
    static PathInfo getFinalPathInfo(const PathInfo& item, QWidget* parent);
    static PathInfo getLinkTarget(const PathInfo& link, QWidget* parent);
    static PathInfos urlsToPathInfos(const QList<QUrl>& urls, QWidget* parent);
    // The local files of the URLs; the others are shown as ignored.
    static QStringList urlsToStrings(const QList<QUrl>& urls, QWidget* parent);
    // The items that exist, plain or all from one archive; anything else is shown.
    static PathInfos stringsToPathInfos(const QStringList& strings, QWidget* parent);
    static bool checkActualFileExists(const Path& path, QWidget* parent);
    static Path getArchiveTemporaryFile(const Path& archivedFile, QWidget* parent);
    static bool extractFile(const Path& archivedFile, const Path& targetDir, QWidget* parent);
    static bool checkFileReadPermissions(const Path& path, QWidget* parent);
    static void showFileDoesNotExistWarning(const Path& path, QWidget* parent);

    // Navigation; a null panel means the active one.
    static void goToPath(const Path& path, DirListPanel* panel);
    static void goToItem(const Path& item);
    // Makes the item, or its nearest ancestor shown there, the current item of
    // the active panel; a null path or one outside the panel's folder does nothing.
    static void activatePath(const Path& path);
    static void goToBookmark(const QString& name, DirListPanel* panel);
    static void goToDrive(const Path& driveRoot, DirListPanel* panel);
    static void openItem(const PathInfo& item, QWidget* parent);
    // Programs are run in their folder, every other file goes to the desktop.
    static void openFile(Path file, QWidget* parent);
    // The command line of a desktop entry; the file becomes its last argument.
    static void openWith(const QString& commandLine, Path file, QWidget* parent);

    // Information.
    static void showItemToolTip(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview);
    static void showItemToolTip(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent);
    static void showProperties(Paths items, QWidget* parent);

    // Clipboard and drag and drop.
    static void cutCopyItemsToClipboard(Paths paths, bool cut, QWidget* parent);
    static void pasteItemsFromClipboard(const Path& targetDir, QWidget* parent);
    // What the source of a drop is to be told was done: Ignore when no task
    // was started (canceled, or nothing to transfer), otherwise Copy, also
    // for a move. This program moves the items itself, deleting each only
    // once it is copied; a source told "moved" deletes its originals at once.
    static Qt::DropAction dropOrPasteItems(const QMimeData* mimeData, const Path& targetDir, bool move, bool ask,
                                           bool paste, QWidget* parent);
    // Accepts the drop and tells the source what was done; a source that did
    // not offer that action hears that nothing was done.
    static void acceptDrop(QDropEvent* event, Qt::DropAction done);
    // Copies or moves the dropped items into the folder, asking first as the
    // preferences say, and accepts the drop with what was done; false when
    // nothing was done.
    static bool dropItems(QDropEvent* event, const Path& targetDir, bool move, QWidget* parent);
    static void copyPathToClipboard(const Path& path);
    static void openCopyPathsDialog(const Path& baseDir, const Paths& paths, QWidget* parent);

    // Requests that open the dialog of an operation.
    static void copyItems(const PathInfos& items, Path sourceDir, const Path& suggestedTarget, Path* chosenTarget,
                          QWidget* parent);
    static void moveItems(const PathInfos& items, Path sourceDir, const Path& suggestedTarget, Path* chosenTarget,
                          QWidget* parent);
    // The chosen target is written on acceptance; the location must outlive the dialog.
    static void copyMoveItems(const PathInfos& items, Path sourceDir, const Path& suggestedTarget,
                              Path* chosenTarget, bool move, QWidget* parent);
    static void renameItems(const PathInfos& items, QWidget* parent);
    static void duplicateItems(const PathInfos& items, QWidget* parent);
    static void compressItems(const PathInfos& items, const Path& sourceDir, const Path& suggestedTarget,
                              QWidget* parent);
    static void extractItems(const PathInfos& items, const Path& suggestedTarget, QWidget* parent);

    // The starts of the tasks, once a dialog has been accepted.
    static void doCopyMoveItems(const PathInfos& items, const QString& name, const Path& target,
                                TransferItemsTask::Type type, bool cloneIfSame, bool activateTarget,
                                QWidget* parent);
    // Settles an item that already stands at the archive path, then compresses.
    static void doCompressItems(const PathInfos& items, Path archivePath, const CompressOptions& options,
                                QWidget* parent);
    // `madeTargetDir`: a folder made for this extraction, removed when it
    // ends with nothing in it.
    static void doExtractItems(const Path& archive, const Path& targetDir, QWidget* parent,
                               const Path& madeTargetDir = Path());
    // A new symbolic link, or one that takes the place of the item there once
    // it exists: when it cannot be made, the item stays as it was. Failure is
    // shown.
    static bool createLink(const Path& link, const QString& target, bool replaceExisting, QWidget* parent);
    // One item: its base name; several: the source folder's name, else "archive".
    static QString defaultArchiveName(const PathInfos& items, const Path& sourceDir);
    // Warns when tasks cannot write into the archive that holds the path.
    static bool checkWritableArchivedDir(const Path& archivedPath, QWidget* parent);
    // The typed folder, made with its parents when the user agrees; null when
    // it cannot be used (the reason has been shown) or when `parent` was
    // deleted while the folder was looked up or the user asked.
    static Path ensureTargetDirExists(const QString& text, QWidget* parent);

    // For tests: receives the started tasks in place of the task manager;
    // an empty function restores it.
    using TaskStarter = std::function<void(AbstractTask* task, QWidget* parent)>;
    static void setTaskStarter(TaskStarter starter);
    // For tests: stands in for the desktop's URL opener; an empty function restores it.
    using DesktopOpener = std::function<bool(const QUrl& url)>;
    static void setDesktopOpener(DesktopOpener opener);
    // How the viewer windows, made in a layer above, show a file: set once at
    // start-up. viewFile() and viewImage() check and record the file, then
    // hand it to them.
    struct Viewers
    {
        std::function<void(const Path& file, const TextSearchParams& search)> viewText;
        std::function<void(const Path& file)> viewPdf;
        std::function<void(const Path& image, const Paths& images)> viewImage;
        // The file as text that can be changed and saved; the window, null
        // when it could not be shown. editText() falls back on it when the
        // configured editor cannot start, or ends with an error and leaves
        // the file as it was.
        std::function<QWidget*(const Path& file)> editText;
    };
    static void setViewers(Viewers openers);
    static void openWithDialog(Path item, QWidget* parent);
    static void viewImage(const Path& image, const Paths& images, QWidget* parent);
    static void viewFile(Path file, QWidget* parent, const TextSearchParams& search);
    static void editText(const Path& file, const Path& workingDir, QWidget* parent);
    static void editBookmark(const Path& folder, QWidget* parent);
    static Dialog* showBookmarkPreferences(QWidget* parent);
    static void execToolBarsContextMenu(QWidget* parent);
    static Dialog* showToolBarPreferences(QWidget* parent);
    static Dialog* showPredefinedFilterPreferences(QWidget* parent);
    // A folder inside an archive opens the terminal where the archive lies.
    static void openTerminal(Path folder, QWidget* parent);
    static void transformImage(const PathInfo& image, const Paths& images, QWidget* parent);
    // Whether the command ran (or was started); false when it does not apply,
    // was cancelled or failed.
    static bool runCommand(const Path& item, const Path& folder, const Command& command, QWidget* parent);

    // Application-wide.
    static void setTheme(const QString& theme, QWidget* parent);
    static bool restartApplication(QWidget* parent);
    // Starts the program file again beside this run, with the environment
    // given, and says why when it cannot (tasks running, no program); its
    // process id goes to `pid`. This run goes on.
    static bool startApplication(QWidget* parent, const QProcessEnvironment& environment, qint64* pid);
};

}
