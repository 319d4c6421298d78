// Compress and extract requests: the dialog, then one task.

#include "gui/operations/operations.h"

#include "cpputils/qtut.h"
#include "gui/operations/compressitemsdialog.h"
#include "gui/operations/extractitemsdialog.h"

#include <QPointer>

namespace OB {

// Opens the dialog and returns; doCompressItems() runs only on acceptance, with the path and
// options read from the dialog at that moment. The question about an existing archive therefore
// comes after the dialog, not inside it.
void Operations::compressItems(const PathInfos& items, const Path& sourceDir, const Path& suggestedTarget,
                               QWidget* parent)
{
    if (items.isEmpty())
        return;
    auto* dialog =
        new CompressItemsDialog(items, sourceDir, suggestedTarget, defaultArchiveName(items, sourceDir), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> asking(parent);
    QtUt::connect(dialog, &QDialog::accepted, dialog, [items, dialog, asking] {
        doCompressItems(items, dialog->archivePath(), dialog->options(), asking.data());
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Only the first item is used, as the archive proposed to the dialog; the handler takes the
// archive path back from the dialog. The folder the dialog made, if any, travels along so that an
// extraction that leaves it empty can clean it up.
void Operations::extractItems(const PathInfos& items, const Path& suggestedTarget, QWidget* parent)
{
    if (items.isEmpty())
        return;
    auto* dialog = new ExtractItemsDialog(items.first().path, suggestedTarget, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> asking(parent);
    QtUt::connect(dialog, &QDialog::accepted, dialog, [dialog, asking] {
        doExtractItems(dialog->archivePath(), dialog->targetDirPath(), asking.data(), dialog->madeTargetDirPath());
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

}
