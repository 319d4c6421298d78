/*
 * Registers each dialog built on this base for width tracking under one fixed key instead of a key
 * of its own.
 */
#include "gui/operations/basetaskdialog.h"

#include "gui/foundation/windowsizepersistor.h"

namespace OB {

namespace {

// The key every task dialog shares.
const QString widthKey = QStringLiteral("OB::BaseDialog");

}

BaseTaskDialog::BaseTaskDialog(const QString& helpContext, QWidget* parent)
    : BaseDialog(helpContext, parent)
{
    WindowSizePersistor::watchWidth(this, 0.3, widthKey);
}

BaseTaskDialog::~BaseTaskDialog() = default;

}
