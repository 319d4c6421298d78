// Rename and duplicate requests: the name dialog, then one task.

#include "gui/operations/operations.h"

#include "cpputils/qtut.h"
#include "gui/operations/renameitemdialog.h"

#include <QPointer>

namespace OB {

namespace {

// Nothing is copied or renamed until the dialog is accepted; then its target name goes to one
// doCopyMoveItems call for all the items, as a Copy for a duplicate and a Rename otherwise.
void openRenameDialog(const PathInfos& items, bool duplicate, QWidget* parent)
{
    if (items.isEmpty())
        return;
    auto* dialog = new RenameItemDialog(items.toPaths(), duplicate, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the answer comes later; the guarded pointer reads as null if the
    // parent has been destroyed by then.
    QPointer<QWidget> asking(parent);
    QtUt::connect(dialog, &QDialog::accepted, dialog, [items, dialog, asking, duplicate] {
        Operations::doCopyMoveItems(items, dialog->targetName(), Path(),
                                    duplicate ? TransferItemsTask::Copy : TransferItemsTask::Rename, false, false,
                                    asking.data());
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

}

void Operations::renameItems(const PathInfos& items, QWidget* parent)
{
    openRenameDialog(items, false, parent);
}

void Operations::duplicateItems(const PathInfos& items, QWidget* parent)
{
    openRenameDialog(items, true, parent);
}

}
