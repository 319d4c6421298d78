/*
 * Builds a Dialog with its fixed-height setting switched on.
 */
#include "gui/foundation/basedialog.h"

namespace OB {

BaseDialog::BaseDialog(const QString& helpContext, QWidget* parent)
    : Dialog(helpContext, parent)
{
    setHeightFixed(true);
}

}
