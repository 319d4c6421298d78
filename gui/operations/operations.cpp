// Requests about items: transfers (a dialog, then one task), navigation and path entry.

#include "gui/operations/operations.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/history.h"
#include "core/services/renameutils.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/pathlookup.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"
#include "gui/operations/copymovedialog.h"
#include "gui/tasks/taskmanager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>

namespace OB {

namespace {

// Holds the replacement for the task manager that setTaskStarter() installs and startTask()
// consults. The function-local static is built on first use, so the starter exists whenever either
// of them runs, whatever the order of static initialization. It begins as an empty function, which
// means no replacement.
Operations::TaskStarter& taskStarter()
{
    static Operations::TaskStarter starter;
    return starter;
}

// The one way out for the copy, move, compress and extract tasks of this class. An installed
// starter gets the task in place of the task manager and then has to deal with it, since nothing
// here keeps the pointer.
void startTask(AbstractTask* task, QWidget* parent)
{
    if (taskStarter())
        taskStarter()(task, parent);
    else
        TaskManager::startTask(task, parent);
}

// Blocks in exec() until the user closes the box, so callers can return straight after it. The
// text is set as plain text, so characters such as "<" in a message show as typed instead of being
// read as markup.
void showWarning(QWidget* parent, const QString& text, const Path& detailPath)
{
    WarningMessageBox box(parent);
    box.setWindowModality(Qt::WindowModal);
    box.setText(text, Qt::PlainText);
    box.setDetail(Texts::get(Texts::Id::Path), detailPath);
    box.exec();
}

// Cancel is also the starting value and the result of closing the box, so a dismissed question
// never changes an archive.
enum class ExistingArchiveAnswer { Cancel, Replace, Merge, AutoRename };

// A folder that bears the archive's name is never offered for replacing or merging.
ExistingArchiveAnswer askExistingArchive(const Path& archivePath, bool isFolder, QWidget* parent)
{
    // The box lives on the stack and exec() blocks, which is why the button handlers may capture
    // it and the answer by reference.
    MessageBox box(MessageBox::Question, parent);
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(Operations::tr("Archive exists"));
    QString text = Operations::tr("Archive \"%1\" already exists.")
                       .arg(FileNameCodec::displayText(archivePath.name()));
    if (isFolder)
        text += QLatin1Char(' ') + Operations::tr("A folder of that name exists.");
    box.setText(text, Qt::PlainText);

    ExistingArchiveAnswer answer = ExistingArchiveAnswer::Cancel;
    auto* equalizer = new WidthEqualizer(&box);
    ButtonBox buttons;
    // Each button records its own answer before it accepts the box. The order matters: exec()
    // returns after accept(), and the answer is read right after that.
    const auto addButton = [&](Texts::Id id, ExistingArchiveAnswer given) {
        auto* button = new PushButton(Texts::get(id), &box);
        button->setWidthEqualizer(equalizer);
        buttons << button;
        QtUt::connect(button, &PushButton::clicked, &box, [&answer, &box, given] {
            answer = given;
            box.accept();
        });
        return button;
    };
    // Stays null when a folder bears the name, as Replace and Merge are then left out. The default
    // and the focus then go to AutoRename, so Enter always has a button to act on.
    PushButton* first = nullptr;
    if (!isFolder) {
        first = addButton(Texts::Id::Replace, ExistingArchiveAnswer::Replace);
        addButton(Texts::Id::Merge, ExistingArchiveAnswer::Merge);
    }
    PushButton* autoRename = addButton(Texts::Id::AutoRename, ExistingArchiveAnswer::AutoRename);
    auto* cancel = new PushButton(Texts::get(Texts::Id::Cancel), &box);
    cancel->setWidthEqualizer(equalizer);
    buttons << cancel;
    // Cancel records no answer; it only rejects the box, as Escape does.
    QtUt::connect(cancel, &PushButton::clicked, &box, &MessageBox::reject);
    if (!first)
        first = autoRename;
    first->setDefault(true);
    first->setFocus();

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addLayout(buttons.layout());
    box.setButtons(row);
    WindowSizePersistor::watchWidth(&box, 0.3, QStringLiteral("ArchiveExistsDialog"));
    // Anything but an accepted box counts as Cancel, whatever the answer variable holds.
    if (box.exec() != QDialog::Accepted)
        return ExistingArchiveAnswer::Cancel;
    return answer;
}

}

// Affects every later start in the process. An empty function makes the test in startTask() fail,
// so tasks go to the task manager again.
void Operations::setTaskStarter(TaskStarter starter)
{
    taskStarter() = std::move(starter);
}

void Operations::copyItems(const PathInfos& items, Path sourceDir, const Path& suggestedTarget, Path* chosenTarget,
                           QWidget* parent)
{
    copyMoveItems(items, sourceDir, suggestedTarget, chosenTarget, false, parent);
}

void Operations::moveItems(const PathInfos& items, Path sourceDir, const Path& suggestedTarget, Path* chosenTarget,
                           QWidget* parent)
{
    copyMoveItems(items, sourceDir, suggestedTarget, chosenTarget, true, parent);
}

// Returns as soon as the dialog is open; the transfer starts later, from the accepted handler. The
// handler therefore owns a copy of the items, and a rejected dialog starts nothing and leaves the
// chosen target untouched.
void Operations::copyMoveItems(const PathInfos& items, Path sourceDir, const Path& suggestedTarget,
                               Path* chosenTarget, bool move, QWidget* parent)
{
    if (items.isEmpty())
        return;
    // Callers may leave the source folder null; the dialog then gets the folder the items have in
    // common.
    if (sourceDir.isNull())
        sourceDir = PathUtils::findCommonParentDir(items);
    auto* dialog = new CopyMoveDialog(move, items, sourceDir, suggestedTarget, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The parent may be deleted while the dialog is open. The guarded pointer then yields null,
    // and the task starts without a parent widget instead of with a dangling one.
    QPointer<QWidget> asking(parent);
    // The dialog is also the context of the connection, so the handler cannot run once the dialog
    // is gone. Closing only schedules its deletion, so its fields can still be read here.
    QtUt::connect(dialog, &QDialog::accepted, dialog, [items, dialog, asking, chosenTarget, move] {
        if (chosenTarget)
            *chosenTarget = dialog->targetDir();
        doCopyMoveItems(items, dialog->targetName(), dialog->targetDir(),
                        move ? TransferItemsTask::Move : TransferItemsTask::Copy, false, false, asking.data());
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Shared by the copy and move dialog and by drops and pastes. Returns without a result, so a
// caller that has to know whether a task was started must check an archived target itself first,
// as dropOrPasteItems() does.
void Operations::doCopyMoveItems(const PathInfos& items, const QString& name, const Path& target,
                                 TransferItemsTask::Type type, bool cloneIfSame, bool activateTarget,
                                 QWidget* parent)
{
    // Asked before the history is touched, so a refused target is not remembered as a used folder.
    if (target.isArchived() && !checkWritableArchivedDir(target, parent))
        return;
    CoreObjects::history()->addUsedDir(target);
    auto* task = new TransferItemsTask(type, Path(), items, name, target, cloneIfSame);
    task->setActiveTargetOnSuccess(activateTarget);
    startTask(task, parent);
}

QString Operations::defaultArchiveName(const PathInfos& items, const Path& sourceDir)
{
    // A single item wins over the source folder: one item "/a/notes.txt" is named after itself,
    // while two items from "/a/docs/" give "docs".
    if (items.size() == 1)
        return items.first().path.baseName();
    if (sourceDir.isNull())
        return tr("archive");
    return sourceDir.name();
}

// Compresses into the root of the archive path. When something stands at that path, the answer
// decides two things: the path written to and whether the old archive is replaced. Replace keeps
// the path and sets the flag, Merge keeps the path with the flag off, AutoRename changes the path
// with the flag off, and Cancel starts no task.
void Operations::doCompressItems(const PathInfos& items, Path archivePath, const CompressOptions& options,
                                 QWidget* parent)
{
    bool replace = false;
    const QString existing = archivePath.toString();
    // A path inside another archive skips the question, because the file system check only applies
    // to plain paths.
    if (!archivePath.isArchived() && FileSystem::exists(existing)) {
        // Passed on so that the question drops Replace and Merge for a folder; only AutoRename or
        // Cancel can come back then.
        const bool isFolder = FileSystem::isDir(existing);
        switch (askExistingArchive(archivePath, isFolder, parent)) {
        case ExistingArchiveAnswer::Cancel:
            return;
        case ExistingArchiveAnswer::AutoRename: {
            QString why;
            // A null path means no free name was found. The reason is shown and nothing is
            // compressed, rather than falling back on the name already taken.
            const Path cloned = ClonedPaths::getClonedPath(archivePath, &why);
            if (cloned.isNull()) {
                showWarning(parent, ClonedPaths::noFreeNameMessage(why), archivePath);
                return;
            }
            archivePath = cloned;
            break;
        }
        case ExistingArchiveAnswer::Replace:
            // The old archive stays whole until the new one takes its place.
            replace = true;
            break;
        // The flag stays false and the path unchanged, so the task is aimed at the root of the
        // archive that exists.
        case ExistingArchiveAnswer::Merge:
            break;
        }
    }
    auto* task = new TransferItemsTask(TransferItemsTask::Compress, Path(), items, QString(),
                                       Path::archiveRoot(archivePath), false);
    task->setCompressOptions(options);
    task->setReplacesArchive(replace);
    startTask(task, parent);
}

// The archive is the source here and the item list is left empty, so no single entries are picked:
// the task is given the archive's root as a whole.
void Operations::doExtractItems(const Path& archive, const Path& targetDir, QWidget* parent,
                                const Path& madeTargetDir)
{
    auto* task = new TransferItemsTask(TransferItemsTask::Extract, Path::archiveRoot(archive), PathInfos(),
                                       QString(), targetDir, false);
    // Set only when a folder was made for this extraction. Without it the task is not told of any
    // folder that it may remove afterwards, so a folder the user already had is not put up for
    // removal.
    if (!madeTargetDir.isNull())
        task->setMadeTargetDir(madeTargetDir);
    startTask(task, parent);
    CoreObjects::history()->addUsedDir(targetDir);
}

// Decides by the extension of the archive file alone, without opening it. Returns true silently
// and shows the warning itself on false, so callers just stop.
bool Operations::checkWritableArchivedDir(const Path& archivedPath, QWidget* parent)
{
    if (CorePreferences::isWritableArchiveFormat(archivedPath.archiveFile().fileExtension()))
        return true;
    WidgetUtils::warning(parent, Texts::get(Texts::Id::OperationFailed) + QLatin1Char(' ')
                                     + QCoreApplication::translate("QObject", "Archive file is not writable."));
    return false;
}

// Looks the folder up first and then takes one of four ways: missing (ask, then create), password
// declined (silent null), other error (shown, null), or found. Callers need only test the result
// for null, since messages have been shown by then.
Path Operations::ensureTargetDirExists(const QString& text, QWidget* parent)
{
    // The typed text names a folder, so it is given a closing separator: "/data/new" is looked up
    // as "/data/new/".
    QString normalized = PathUtils::normalizePath(text.trimmed(), Path());
    if (!normalized.endsWith(Path::separator()))
        normalized += Path::separator();
    // The lookup and the question run the event loop: the asking window may
    // be closed, and deleted, meanwhile.
    const QPointer<QWidget> asking(parent);
    // True only when there was a parent and it has been deleted since. A null parent from the
    // start is allowed and never counts as gone.
    const auto askerGone = [&] { return parent && !asking; };
    const ParseResult parsed = parsePath(normalized, parent);
    if (askerGone())
        return Path();
    // Tested ahead of the general error check below, which would otherwise report a missing folder
    // as a failure instead of offering to create it.
    if (parsed.result.testCode(Result::PathDoesNotExist)) {
        // The window is checked again after the answer, even after a yes: if it was closed while
        // the question was open, no folder is made and the deleted parent is not used for a
        // warning.
        if (!WidgetUtils::yesNoQuestion(parent, Texts::get(Texts::Id::CreateMissingTargetFolder), true)
            || askerGone())
            return Path();
        if (!FileSystem::makeDir(parsed.path.toString())) {
            showWarning(parent, Texts::get(Texts::Id::FolderCannotBeCreated), parsed.path);
            return Path();
        }
        return parsed.path;
    }
    // The user declined the archive's password: there is no folder to use.
    if (parsed.result.isCanceledByUser())
        return Path();
    if (parsed.result.hasAnyError()) {
        // Names the most telling path there is: the place where the lookup stopped, else the path
        // it resolved, else the path as parsed.
        const Path resolved = !parsed.stopPath.isNull() ? parsed.stopPath : parsed.pathInfo.path;
        showWarning(parent, parsed.result.errorMessage(), resolved.isNull() ? parsed.path : resolved);
        return Path();
    }
    return parsed.path;
}

// Returns whether the link was made, so a caller can keep its dialog open or skip follow-up work
// on failure; the warning has been shown by then.
bool Operations::createLink(const Path& link, const QString& target, bool replaceExisting, QWidget* parent)
{
    const bool made =
        replaceExisting ? FileSystem::replaceSymLink(link, target) : FileSystem::makeSymLink(link, target);
    if (!made)
        WidgetUtils::warning(parent, tr("Creating of shortcut failed."));
    return made;
}

// --- Navigation and path entry ---

void Operations::goToDrive(const Path& driveRoot, DirListPanel* panel)
{
    // The drive is looked up afresh on each request. Only a result that is a folder is opened; a
    // null path or anything else leads to the message below.
    const ParseResult parsed = PathParser::parsePath(driveRoot.asString(), nullptr);
    if (!parsed.pathInfo.path.isNull() && parsed.pathInfo.path.isDir()) {
        goToPath(parsed.pathInfo.path, panel);
        return;
    }
    MessageBox::execPlain(MessageBox::Information, Navigator::promptParent(), QString(),
                 tr("Drive \"%1\" is not available.").arg(FileNameCodec::displayText(driveRoot.toNativePath())));
}

// An unknown name, or a bookmark without a path, is ignored without a message. A bookmark whose
// folder cannot be reached is kept unless the user agrees to remove it.
void Operations::goToBookmark(const QString& name, DirListPanel* panel)
{
    const Bookmark bookmark = CoreObjects::bookmarks()->findByName(name, Qt::CaseInsensitive);
    if (bookmark.path.isNull())
        return;
    const ParseResult parsed = PathParser::parsePath(bookmark.path.asString(), nullptr);
    if (!parsed.pathInfo.path.isNull() && parsed.pathInfo.path.isDir()) {
        goToPath(parsed.pathInfo.path, panel);
        return;
    }
    // Both values go into one arg() call, which fills the markers in a single pass. With two
    // chained calls, a folder name that contains "%2" would be replaced by the bookmark's name.
    const QString question = tr("Bookmarked folder \"%1\" does not exist.\n\nRemove bookmark \"%2\"?")
                                 .arg(FileNameCodec::displayText(bookmark.path.toNativePath()), name);
    if (MessageBox::execPlain(MessageBox::Question, Navigator::promptParent(), QString(), question) == QDialog::Accepted)
        CoreObjects::bookmarks()->remove(bookmark.path);
}

ParseResult Operations::parsePath(const QString& text, QWidget* parent)
{
    return PathLookup::parsePath(text, parent);
}

PathInfo Operations::getPathInfo(const Path& path, QWidget* parent)
{
    return PathLookup::getPathInfo(path, parent);
}

PathInfo Operations::getPathInfoFromStr(const QString& text, QWidget* parent)
{
    return parsePath(PathUtils::sanitizePath(text), parent).pathInfo;
}

// All or nothing: for "/a;/missing;/b" the warning names "/missing", "/b" is not looked up any
// more and the list comes back empty, so a search never runs over just part of the places asked
// for.
Paths Operations::parseAndValidatePaths(const QString& text, QWidget* parent)
{
    if (text.isEmpty())
        return PathUtils::getDefaultSearchDirs();
    // Empty parts are skipped, so "/a;;/b;" gives two locations. Text of separators alone gives an
    // empty list without a warning.
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    Paths paths;
    for (const QString& part : parts) {
        const PathInfo info = getPathInfoFromStr(part, parent);
        if (info.path.isNull()) {
            MessageBox::execPlain(MessageBox::Warning, parent, QStringLiteral("Ombrix"),
                         tr("Path \"%1\" does not exist.").arg(FileNameCodec::displayText(part)));
            return Paths();
        }
        paths.append(info.path);
    }
    return paths;
}

// An empty message from the validation stands for a valid name; any other text is shown as it is.
bool Operations::checkValidName(QString name, bool pattern, QWidget* parent)
{
    const QString message = RenameUtils::validateName(name, pattern, false);
    if (message.isEmpty())
        return true;
    MessageBox::execPlain(MessageBox::Warning, parent, QString(), message);
    return false;
}

}
