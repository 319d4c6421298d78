/*
 * Carries out what the user asks of one list: it collects the view's active or current items, adds
 * the base folder, a suggested target or the parent window, and passes them to the operations
 * front end. Deleting and creating links take two steps, a dialog first and the work once it is
 * accepted. Deleting then asks further questions before a task starts. The folder last chosen for
 * a copy or move is the one piece of state kept between calls, and it feeds later suggestions.
 */
#include "gui/panel/basedirlistoperations.h"

#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/paths/textsearchparams.h"
#include "core/services/corepreferences.h"
#include "core/services/driveutils.h"
#include "core/services/shellutils.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/pathparser.h"
#include "core/tasks/deleteitemstask.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/basedirlistmodel.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/createlinkdialog.h"
#include "gui/operations/deleteitemsdialog.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/archiveupdater.h"
#include "gui/tasks/taskmanager.h"

#include <algorithm>
#include <memory>

namespace OB {

// The view owns this object as its parent, which is why m_view is used without a null check
// throughout.
BaseDirListOperations::BaseDirListOperations(BaseDirListView* view) : QObject(view), m_view(view)
{
    view->setOperations(this);
    QtUt::connect(view, &BaseDirListView::openItemRequested, this, &BaseDirListOperations::openItem);
}

BaseDirListModel* BaseDirListOperations::model() const
{
    return m_view->model();
}

Path BaseDirListOperations::baseDir() const
{
    // A view without a model gives the null path too, so callers can ask at any time.
    return model() ? model()->baseDir() : Path();
}

QWidget* BaseDirListOperations::parentWindow() const
{
    return m_view->window();
}

void BaseDirListOperations::startTask(AbstractTask* task) const
{
    TaskManager::startTask(task, parentWindow());
}

void BaseDirListOperations::openItem(const PathInfo& item)
{
    Operations::openItem(item, parentWindow());
}

void BaseDirListOperations::renameItems()
{
    Operations::renameItems(m_view->activePathInfos(), parentWindow());
}

void BaseDirListOperations::duplicateItems()
{
    Operations::duplicateItems(m_view->activePathInfos(), parentWindow());
}

void BaseDirListOperations::cutItemsToClipboard()
{
    Operations::cutCopyItemsToClipboard(m_view->activePaths(), true, parentWindow());
}

void BaseDirListOperations::copyItemsToClipboard()
{
    Operations::cutCopyItemsToClipboard(m_view->activePaths(), false, parentWindow());
}

void BaseDirListOperations::pasteItemsFromClipboard()
{
    Operations::pasteItemsFromClipboard(baseDir(), parentWindow());
}

void BaseDirListOperations::copyPathsToClipboard()
{
    Operations::openCopyPathsDialog(baseDir(), m_view->activePaths(), parentWindow());
}

void BaseDirListOperations::showProperties()
{
    Operations::showProperties(m_view->activePaths(), parentWindow());
}

void BaseDirListOperations::goToCurrentItem()
{
    Operations::goToPath(m_view->currentPath(), nullptr);
}

void BaseDirListOperations::copyItemsTo()
{
    // The suggestion is worked out before the call, and m_lastTargetDir goes along by address to
    // take the folder the user chooses. Copying and moving share this field, so a copy also sets
    // what the next move suggests.
    Operations::copyItems(m_view->activePathInfos(), baseDir(), suggestedTargetDir(), &m_lastTargetDir,
                          parentWindow());
}

void BaseDirListOperations::moveItemsTo()
{
    Operations::moveItems(m_view->activePathInfos(), baseDir(), suggestedTargetDir(), &m_lastTargetDir,
                          parentWindow());
}

void BaseDirListOperations::compressItems()
{
    // Compressing and extracting only read the suggestion: without the address of m_lastTargetDir,
    // the folder chosen there does not change later suggestions.
    Operations::compressItems(m_view->activePathInfos(), baseDir(), suggestedTargetDir(), parentWindow());
}

void BaseDirListOperations::extractItems()
{
    Operations::extractItems(m_view->activePathInfos(), suggestedTargetDir(), parentWindow());
}

Path BaseDirListOperations::suggestedTargetDir() const
{
    const Navigator* navigator = Navigator::instance();
    const DirListPanel* active = navigator ? navigator->activePanel() : nullptr;
    // The active panel's list ignores its remembered folder, so its suggestion follows the other
    // panel around. Say the last copy went to /a and the inactive panel shows /b: a tool window's
    // list suggests /a, the active panel's list /b. Without a navigator or an inactive panel, this
    // branch gives a null path.
    if ((active && active->listView() == m_view) || m_lastTargetDir.isNull()) {
        const DirListPanel* other = navigator ? navigator->inactivePanel() : nullptr;
        return other ? other->currentDir() : Path();
    }
    return m_lastTargetDir;
}

QString BaseDirListOperations::moveItemsToTrashTitle()
{
    return Texts::get(Texts::Id::MoveItemsToTrash);
}

void BaseDirListOperations::createLink()
{
    auto* dialog = new CreateLinkDialog(m_view->currentPath(), suggestedTargetDir(), parentWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's values are read on acceptance, when the user has finished editing them. open()
    // returns at once, so nothing after it may count on a result.
    QtUt::connect(dialog, &QDialog::accepted, this, [this, dialog] {
        doCreateLink(dialog->linkPath(), dialog->targetPath(), dialog->replacesExisting());
    });
    dialog->open();
}

void BaseDirListOperations::doCreateLink(const Path& linkPath, const QString& targetPath, bool replaceExisting)
{
    Operations::createLink(linkPath, targetPath, replaceExisting, parentWindow());
}

void BaseDirListOperations::goToLinkTarget()
{
    const PathInfo target = Operations::getLinkTarget(m_view->currentItem().pathInfo, parentWindow());
    if (!target.path.isNull())
        Operations::goToItem(target.path);
}

Path BaseDirListOperations::finalCurrentPath() const
{
    // With no current path the front end is not asked at all. A null result therefore means either
    // nothing to work on or a target that could not be found, and callers just stop.
    const DirListItem item = m_view->currentItem();
    if (item.pathInfo.path.isNull())
        return Path();
    return Operations::getFinalPathInfo(item.pathInfo, parentWindow()).path;
}

void BaseDirListOperations::openWith()
{
    const Path path = finalCurrentPath();
    if (!path.isNull())
        Operations::openWithDialog(path, parentWindow());
}

void BaseDirListOperations::viewFile()
{
    const Path path = finalCurrentPath();
    if (path.isNull())
        return;
    // The test is made on the final path, so a link without an image extension still opens in the
    // image viewer when its target has one.
    if (!CorePreferences::hasImageExtension(path)) {
        Operations::viewFile(path, parentWindow(), TextSearchParams());
        return;
    }
    // The images to page through, in the list's order: the selected ones when
    // the current image belongs to the selection, else all.
    const bool onlySelected = m_view->currentItem().isSelected();
    BaseDirListModel* m = model();
    Paths images;
    const int count = m->itemCount();
    for (int row = 0; row < count; ++row) {
        const DirListItem& item = m->item(row);
        // For a.png, b.txt and c.png with c.png current: if only a.png is selected, the current
        // image is outside the selection and both images are collected. If c.png alone is
        // selected, it is the only one. The text file is left out either way.
        if (CorePreferences::hasImageExtension(item.pathInfo.path) && (!onlySelected || item.isSelected()))
            images.append(item.pathInfo.path);
    }
    Operations::viewImage(path, images, parentWindow());
}

void BaseDirListOperations::editFile()
{
    Path file = finalCurrentPath();
    if (file.isNull())
        return;
    if (file.isArchived()) {
        // As it was before the member was taken out: the write-back goes into no other file.
        const FileSystem::Stamp origin = ArchiveChange::originOf(file.archiveFile());
        // A null path means nothing was extracted, so it returns before anything is registered or
        // opened.
        const Path extracted = Operations::getArchiveTemporaryFile(file, parentWindow());
        if (extracted.isNull())
            return;
        // Must run while file still names the archive member, since the next line overwrites it
        // with the extracted copy. From there on the editor works on the temporary file and gets
        // that file's folder as its parent.
        ArchiveUpdater::instance()->registerFile(file, extracted, origin);
        file = extracted;
    } else if (!Operations::checkActualFileExists(file, parentWindow())) {
        return;
    }
    Operations::editText(file, file.parent(), parentWindow());
}

void BaseDirListOperations::deleteItems()
{
    openDeleteItemsDialog(false);
}

void BaseDirListOperations::moveItemsToTrash()
{
    openDeleteItemsDialog(true);
}

// A mixture of archived and ordinary items keeps toTrash set, and doDeleteItems asks about the
// archived ones later. Only when all are archived does it become a plain permanent deletion, for
// which those later questions are skipped.
void BaseDirListOperations::openDeleteItemsDialog(bool toTrash)
{
    const Paths paths = m_view->activePaths();
    if (paths.isEmpty())
        return;
    // Items inside an archive never go to the Trash: the one question asked
    // is the one that says what happens.
    if (toTrash && std::all_of(paths.cbegin(), paths.cend(), [](const Path& path) { return path.isArchived(); }))
        toTrash = false;
    DeleteItemsDialog* dialog = nullptr;
    {
        // Covers the parsing and the building of the dialog. The block ends right after open(),
        // which does not wait, so the normal cursor is back while the user decides.
        ScopedCursorOverride cursor(Qt::WaitCursor);
        if (paths.size() == 1) {
            // One item: the dialog describes it, so it must still be there.
            const ParseResult parsed = Operations::parsePath(paths.first().asString(), parentWindow());
            if (parsed.result.hasAnyError()) {
                WidgetUtils::warning(parentWindow(), parsed.result.errorMessage());
                return;
            }
            dialog = new DeleteItemsDialog(toTrash, parsed.pathInfo, parentWindow());
        } else {
            dialog = new DeleteItemsDialog(toTrash, paths, parentWindow());
        }
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The paths and the adjusted toTrash are copied into the handler. What gets deleted is
        // thus what the dialog was opened for, even if the selection changes in the meantime.
        QtUt::connect(dialog, &QDialog::accepted, this, [this, paths, toTrash] { doDeleteItems(paths, toTrash); });
        dialog->open();
    }
}

// All questions come before the task is made, so one refusal cancels the whole deletion, including
// items that could have gone to the trash. A permanent deletion was confirmed by the dialog and
// goes straight to the task.
void BaseDirListOperations::doDeleteItems(const Paths& paths, bool toTrash)
{
    bool archivedConfirmed = false;
    if (toTrash) {
        const QString continueText = Texts::get(Texts::Id::DoYouWantToContinue);
        // Anything but Yes counts as a refusal, closing the box included.
        const auto ask = [&](const QString& text) {
            return WidgetUtils::warning(parentWindow(), moveItemsToTrashTitle(), text,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
                == QMessageBox::Yes;
        };
        for (const Path& path : paths) {
            if (!path.isArchived())
                continue;
            if (!ask(tr("Archived items cannot be moved to Trash. They will be permanently deleted.")
                     + QLatin1Char(' ') + continueText))
                return;
            archivedConfirmed = true;
            // One answer stands for all archived items, so the search ends at the first.
            break;
        }
        // Drives are gathered without duplicates so that each is asked about at most once: three
        // items on one drive and two on another give two checks, and a question only where there
        // is no trash. Archived items are left out, as they were settled above.
        Paths drives;
        for (const Path& path : paths) {
            if (path.isArchived())
                continue;
            const Path drive = path.drive();
            if (!drives.contains(drive))
                drives.append(drive);
        }
        for (const Path& drive : std::as_const(drives)) {
            if (ShellUtils::trashExistsOnDrive(drive.toString()))
                continue;
            const QString text = Texts::get(Texts::Id::TrashNotAvailableOnDrive).arg(DriveUtils::getDriveName(drive))
                + QLatin1Char(' ') + tr("The selected items from this drive will be permanently deleted.")
                + QLatin1Char(' ') + continueText;
            if (!ask(text))
                return;
        }
    }
    // The task comes from a virtual method, so a subclass may return another type. The cast then
    // gives null, and the task starts without the confirmation flag.
    AbstractTask* task = makeDeleteTask(paths, toTrash);
    // Asked here already: the task does not ask the same again.
    if (auto* deletion = qobject_cast<DeleteItemsTask*>(task); deletion && archivedConfirmed)
        deletion->setArchivedDeletionConfirmed(true);
    startTask(task);
}

AbstractTask* BaseDirListOperations::makeDeleteTask(const Paths& paths, bool toTrash)
{
    return new DeleteItemsTask(paths, toTrash);
}

void BaseDirListOperations::sortPreviousColumn()
{
    // Columns count from 0 and do not wrap round: from column 0 this gives -1 and the sorting
    // stays as it is.
    const int column = model()->sortColumn() - 1;
    if (column >= 0)
        m_view->changeSortColumn(column);
}

void BaseDirListOperations::sortNextColumn()
{
    // With four columns the last is 3, and the 4 computed from there fails the test, so nothing
    // happens at the right end.
    const int column = model()->sortColumn() + 1;
    if (column < model()->columnCount())
        m_view->changeSortColumn(column);
}

void BaseDirListOperations::sortAscending()
{
    sortInOrder(Qt::AscendingOrder);
}

void BaseDirListOperations::sortDescending()
{
    sortInOrder(Qt::DescendingOrder);
}

void BaseDirListOperations::sortInOrder(Qt::SortOrder order)
{
    // Keeps the sort column and changes just the direction. The preferences get the model
    // afterwards, so that they see the new order.
    m_view->setSorting(model()->sortColumn(), order);
    Preferences::processSortingForFolder(model());
}

}
