#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QDialog>

namespace OB {

// Confirms moving items to the trash or deleting them permanently, showing
// what would be affected. It only asks.
class DeleteItemsDialog : public QDialog
{
    Q_OBJECT

public:
    DeleteItemsDialog(bool toTrash, const PathInfo& item, QWidget* parent);
    DeleteItemsDialog(bool toTrash, const Paths& paths, QWidget* parent);
};

}
