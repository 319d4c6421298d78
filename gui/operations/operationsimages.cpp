/*
 * Opens the image transformation dialog as window-modal and returns at once; the dialog deletes
 * itself when it is closed.
 */
#include "gui/operations/operations.h"

#include "gui/operations/transformimagesdialog.h"

namespace OB {

void Operations::transformImage(const PathInfo& image, const Paths& images, QWidget* parent)
{
    auto* dialog = new TransformImagesDialog(image, images, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

}
