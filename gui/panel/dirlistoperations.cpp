/*
 * Carries out what a panel's list is asked to do beyond the common operations. Making a folder or
 * file starts in a dialog that does not block; its acceptance calls doMakeDir() or doCreateFile(),
 * which check what is already there, make the item, report failures and move the view to the
 * result. For folders on disk both go through makeDirOrReportErrors(). Folders inside archives are
 * first made in a temporary folder and then compressed into the archive.
 */
#include "gui/panel/dirlistoperations.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/result.h"
#include "core/paths/scopeditemdeleter.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/services/history.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/archives/pathparser.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/mainarchivercallback.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/offthreadwait.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/newpathdialog.h"
#include "gui/operations/operations.h"
#include "gui/panel/filterdialog.h"

#include <QCoreApplication>
#include <QDropEvent>

namespace OB {

namespace {

QString makeFolderTitle()
{
    return Texts::get(Texts::Id::MakeFolder);
}

QString createFileTitle()
{
    return Texts::get(Texts::Id::CreateFile);
}

QString displayName(const Path& path)
{
    return FileNameCodec::displayText(path.name());
}

// One hook shared by all instances. It is empty until set, so callers test it before calling it.
DirListOperations::BeforeCreating& beforeCreating()
{
    static DirListOperations::BeforeCreating hook;
    return hook;
}

// The levels of the path from the root down to the path itself.
Paths levelsOf(const Path& path)
{
    Paths levels;
    // Relies on the parent of a root being a null path, which ends the walk. Prepending turns the
    // order met, /a/b, /a, /, into /, /a, /a/b.
    for (Path level = path; !level.isNull(); level = level.parent())
        levels.prepend(level);
    return levels;
}

}

DirListOperations::DirListOperations(DirListView* view) : BaseDirListOperations(view)
{
    QtUt::connect(view, &DirListView::followLinkRequested, this, &DirListOperations::followLink);
    QtUt::connect(view, &DirListView::dropRequested, this, &DirListOperations::dropItems);
}

DirListView* DirListOperations::view() const
{
    // The constructor accepts nothing but a DirListView, so the downcast from the base class's
    // more general type holds.
    return static_cast<DirListView*>(BaseDirListOperations::view());
}

DirListModel* DirListOperations::model() const
{
    return view()->model();
}

void DirListOperations::setBeforeCreatingHook(BeforeCreating hook)
{
    beforeCreating() = std::move(hook);
}

void DirListOperations::makeDir()
{
    openMakeDirDialog(QString());
}

void DirListOperations::openMakeDirDialog(const QString& name)
{
    auto* dialog = new MakeDirDialog(baseDir(), parentWindow(), name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the work goes on here after acceptance. The path may be null when
    // the typed text yields none; doMakeDir() handles that.
    QtUt::connect(dialog, &QDialog::accepted, this, [this, dialog] { doMakeDir(dialog->path()); });
    dialog->open();
}

void DirListOperations::createFile()
{
    // Inside an archive only folders can be made, so the request ends before a dialog opens.
    if (baseDir().isArchived()) {
        WidgetUtils::warning(parentWindow(), createFileTitle(), tr("File cannot be created inside archive."),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    const Path current = view()->currentPath();
    // A name is offered only when the current item is a file; on a folder, or with no current
    // item, the dialog starts empty.
    const QString name = !current.isNull() && current.isFile() ? current.name() : QString();
    auto* dialog = new CreateFileDialog(name, baseDir(), parentWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QtUt::connect(dialog, &QDialog::accepted, this, [this, dialog] { doCreateFile(dialog->path()); });
    dialog->open();
}

void DirListOperations::setFilter()
{
    auto* dialog = new FilterDialog(view(), parentWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // Shown before the contents are gathered, which may take a while.
    QCoreApplication::processEvents();
    dialog->load();
}

void DirListOperations::useLastFilter()
{
    view()->setFilter(CorePreferences::lastFilter());
}

void DirListOperations::followLink(const PathInfo& link)
{
    const PathInfo target = Operations::getLinkTarget(link, parentWindow());
    // A null target path leaves the view where it is.
    if (!target.path.isNull())
        view()->goToItem(target.path, ListView::ScrollToCenter);
}

void DirListOperations::dropItems(QDropEvent* event, const Path& targetDir, bool move)
{
    Operations::dropItems(event, targetDir, move, parentWindow());
}

void DirListOperations::warnInvalidPath(const QString& title)
{
    // The Result is made just for its message, so that the wording is that of a failed parse.
    WidgetUtils::warning(parentWindow(), title, Result(Result::InvalidFormat).errorMessage(), QMessageBox::Ok,
                         QMessageBox::NoButton);
}

// Makes the missing parent folders and the file, then shows it in the list and opens it for
// editing. An existing file is opened instead if the user agrees; an existing folder of that name
// ends in a warning.
void DirListOperations::doCreateFile(const Path& path)
{
    const QString title = createFileTitle();
    if (path.isNull()) {
        warnInvalidPath(title);
        return;
    }
    // Comes before the look at the file itself: for a/b/new.txt the folders a and a/b are made
    // first, and they stay even when the file is then not made.
    if (!makeDirOrReportErrors(path.parent(), title, parentWindow()))
        return;
    // Used twice: for a file found by the check below and for one that appears between that check
    // and the creation.
    const auto askToOpen = [&] {
        return WidgetUtils::yesNoQuestion(
            parentWindow(), title,
            tr("File \"%1\" already exists. Do you want to open it?").arg(displayName(path)), true);
    };
    const PathInfo existing = FileSystem::getPathInfo(path);
    if (!existing.isNull() && existing.isRealDir()) {
        WidgetUtils::warning(parentWindow(), title,
                             tr("Cannot create file \"%1\" because a folder with the same name exists.")
                                 .arg(displayName(path)),
                             QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (!existing.isNull()) {
        if (!askToOpen())
            return;
    } else {
        // Exclusive: what appeared meanwhile under the name, a link included,
        // is asked about, never truncated or followed.
        if (beforeCreating())
            beforeCreating()(path);
        const ErrorCode created = FileSystem::createNewFile(path);
        if (created == ErrorCode::TargetExists) {
            if (!askToOpen())
                return;
        } else if (created != ErrorCode::Success) {
            QString text = tr("Cannot create file \"%1\".").arg(displayName(path));
            // Permissions are looked at only after the failure, to add a reason to the message;
            // whether the file can be made is decided by the attempt.
            if (!FileSystem::isWritable(path.parent().toString()))
                text += QLatin1Char(' ') + Texts::get(Texts::Id::TargetLocationNotWritable);
            WidgetUtils::warning(parentWindow(), title, text, QMessageBox::Ok, QMessageBox::NoButton);
            return;
        }
    }
    // Reached with a new file as well as with an existing one the user agreed to open.
    view()->goToItem(path, ListView::ScrollToCenter);
    Operations::editText(path, baseDir(), parentWindow());
}

// Parses the path first to learn what is there. An existing folder, or a file at exactly this
// path, is shown with a message; otherwise the folder is made on disk or in the archive, added to
// the history and shown.
void DirListOperations::doMakeDir(const Path& path)
{
    const QString title = makeFolderTitle();
    if (path.isNull()) {
        warnInvalidPath(title);
        return;
    }
    QString text = path.asString();
    // The ending separator marks the text as a folder: a/b is parsed as a/b/, and an ok result is
    // then taken as an existing folder.
    if (!text.endsWith(Path::separator()))
        text += Path::separator();
    const ParseResult parsed = Operations::parsePath(text, parentWindow());
    if (parsed.result.isOk()) {
        WidgetUtils::information(parentWindow(), title, tr("Folder already exists."));
        view()->goToItem(parsed.pathInfo.path, ListView::ScrollToCenter);
        return;
    }
    // A file higher up ("a" of "a/b/c") is no file of the same name: the
    // folder making below names the level that blocks.
    const Path found = parsed.stopPath.isNull() ? parsed.pathInfo.path : parsed.stopPath;
    if (parsed.result.testCode(Result::ExpectedFolder) && found.toString() == path.toString()) {
        WidgetUtils::information(parentWindow(), title, tr("File with the same name already exists."));
        view()->goToItem(found, ListView::ScrollToCenter);
        return;
    }
    // The parser's path is preferred when it gives one, since isArchived() on it chooses between
    // the two ways of making the folder.
    const Path folder = parsed.path.isNull() ? path : parsed.path;
    if (folder.isArchived()) {
        // Said as the local branch says it.
        const auto report = [&](const QString& reason) {
            WarningMessageBox box(parentWindow());
            box.setWindowTitle(title);
            box.setText(tr("Failed to make folder.") + QLatin1Char(' ') + reason, Qt::PlainText);
            box.exec();
        };
        QString failure;
        bool busy = false;
        {
            // The braces end the wait cursor and the staging folder's deleter before report()
            // opens a box.
            ScopedCursorOverride cursor(Qt::WaitCursor);
            const Path staging = FileSystem::makeUniqueDir(CorePreferences::temporaryDir(), QString());
            const ScopedItemDeleter deleter(staging);
            // The archive's inner path is rebuilt under the staging folder: for x/y inside the
            // archive, x/y is made there and handed to compressItems() together with the staging
            // folder.
            const Path inStaging = staging.isNull() ? Path() : staging.child(folder.relativeArchivePart());
            if (inStaging.isNull() || !FileSystem::makeDir(inStaging.toString())) {
                failure = QCoreApplication::translate("QObject", "The temporary folder cannot be created.");
            } else {
                MainArchiverCallback callback(parentWindow(), QString());
                const PathInfo made = FileSystem::getPathInfo(inStaging);
                // This call waits for the result, so the captured references and the local
                // callback stay valid while the work runs on another thread.
                const Result result = OffThreadWait::result<Result>(
                    [&] { return ArchiveUtils::compressItems(folder.archiveFile(), {made}, staging, &callback); });
                // A password question the user declined needs no word.
                if (!result.isOk() && !result.isCanceledByUser())
                    failure = result.errorMessage();
                else if (!result.isOk())
                    return;
                busy = result.testCode(Result::ArchiveBusy);
            }
        }
        if (!failure.isEmpty()) {
            report(failure);
            // Nothing was tried: the name typed is offered again for a retry.
            if (busy) {
                // A folder below the current one is offered in its short form, such as x/y; any
                // other as its full path.
                const RelativePath typed = folder.relativePath(baseDir());
                openMakeDirDialog(typed.isNull() ? folder.toFormattedPath() : typed.toString());
            }
            return;
        }
    } else if (!makeDirOrReportErrors(folder, title, parentWindow())) {
        return;
    }
    // Attempts that failed, were cancelled or met an existing item have returned above and do not
    // enter the history.
    CoreObjects::history()->addUsedDir(folder);
    view()->goToItem(folder, ListView::ScrollToCenter);
}

// Tries the whole path in one go. Only when that fails does it walk from the root down to find the
// level to blame.
bool DirListOperations::makeDirOrReportErrors(const Path& path, const QString& title, QWidget* parent)
{
    {
        ScopedCursorOverride cursor(Qt::WaitCursor);
        if (FileSystem::makeDir(path.toString()))
            return true;
    }
    // With a file at /a/b and /a/b/c wanted, / and /a are folders and are passed over; /a/b is
    // reported as a file with the same name and ends the walk.
    for (const Path& level : levelsOf(path)) {
        QStringList messages{tr("Failed to make folder.")};
        const PathInfo info = FileSystem::getPathInfo(level);
        if (!info.isNull()) {
            if (info.isSymLink())
                messages.append(tr("A symlink with the same name exists."));
            else if (!info.path.isDir())
                messages.append(tr("A file with the same name exists."));
            else
                messages.append(tr("A folder with the same name exists."));
        } else if (level.hasParent() && !FileSystem::isWritable(level.parent().toString())) {
            messages.append(tr("You do not have writing permissions for the parent folder."));
        }
        // A level that is a folder blocks nothing, so the text gathered for it is dropped.
        if (FileSystem::isDir(level.toString()))
            continue;
        WarningMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(messages.join(QLatin1Char(' ')), Qt::PlainText);
        box.exec();
        // One box is enough: the levels further down cannot be made before this one is.
        break;
    }
    return false;
}

}
