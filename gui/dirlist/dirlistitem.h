#pragma once

#include "core/paths/dircontentinfo.h"
#include "core/paths/pathinfo.h"

#include <QPixmap>

namespace OB {

// One row of a directory listing: the item's path info and what the GUI has
// learned about it since it was listed. The rows of the tool lists derive
// from it, so one list model base serves them all. A value: copies share the
// pixmaps until one of them is replaced. GUI thread only; path infos, not
// items, cross threads.
class DirListItem
{
public:
    enum Flag : quint32 {
        Selected = 0x1,
    };

    DirListItem() = default;
    explicit DirListItem(const PathInfo& info) : pathInfo(info) {}
    virtual ~DirListItem();

    DirListItem(const DirListItem&) = default;
    DirListItem(DirListItem&&) noexcept = default;
    DirListItem& operator=(const DirListItem&) = default;
    DirListItem& operator=(DirListItem&&) noexcept = default;

    bool isSelected() const { return (flags & Selected) != 0; }
    void setSelected(bool selected) { flags = selected ? (flags | Selected) : (flags & ~quint32(Selected)); }

    // The last thumbnail that matched the requested size; null until one came.
    QPixmap thumbnail;
    // The item's own system icon; null until the icon loader delivered it.
    QPixmap icon;
    PathInfo pathInfo;
    // Folders only: None, Requested while the collector works on it, then
    // Complete or Error.
    DirContentInfo contentInfo;
    quint32 flags = 0;
};

}
