#include "gui/dirlist/itemtooltip.h"

#include "gui/dirlist/iteminfo.h"
#include "gui/foundation/pathlookup.h"

#include <QToolTip>

namespace OB {

void ItemToolTip::show(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview)
{
    if (item.isNull())
        return;
    // The collected count includes the folder itself.
    if (item.isRealDir() && content.dirs > 0)
        --content.dirs;
    QToolTip::showText(globalPos, ItemInfo(item, content, preview).toHtml());
}

void ItemToolTip::show(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent)
{
    const PathInfo info = PathLookup::getPathInfo(item, parent);
    QToolTip::showText(globalPos, ItemInfo(item, info, DirContentInfo(), preview).toHtml());
}

}
