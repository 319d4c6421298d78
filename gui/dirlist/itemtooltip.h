#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

class QPoint;
class QWidget;

namespace OB {

// The tool tip of a listed item or of a path: the item's information, with a
// preview where asked. GUI thread only.
class ItemToolTip
{
public:
    ItemToolTip() = delete;

    static void show(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview);
    // The path is looked up first; archives on the way ask over the widget.
    static void show(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent);
};

}
