#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "gui/foundation/basedialog.h"

namespace OB {

class ItemInfoWidget;

// Confirms moving items to the trash or deleting them permanently, showing
// what would be affected. It only asks.
class DeleteItemsDialog : public BaseDialog
{
    Q_OBJECT

public:
    DeleteItemsDialog(bool toTrash, const PathInfo& item, QWidget* parent);
    DeleteItemsDialog(bool toTrash, const Paths& paths, QWidget* parent);

private:
    void build(bool toTrash, qsizetype count, ItemInfoWidget* info);
};

}
