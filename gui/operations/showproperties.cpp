// The properties entry of the operations front end. It is real before the
// rest of the front end, whose other entries the test programs still take
// from their recording fake.

#include "gui/operations/operations.h"

#include "core/paths/filesystem.h"
#include "gui/tasks/itempropertiesdialog.h"

namespace OB {

void Operations::showProperties(Paths items, QWidget* parent)
{
    // Links are described themselves, not their targets; an item that cannot
    // be read (gone, inside an archive) is passed on as a null info.
    PathInfos infos;
    infos.reserve(items.size());
    for (const Path& item : std::as_const(items))
        infos.append(FileSystem::getPathInfo(item));
    auto* dialog = new ItemPropertiesDialog(infos, parent);
    dialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}
