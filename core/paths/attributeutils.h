#pragma once

#include "core/paths/pathinfo.h"

#include <QString>

namespace OB {

// Owners, groups and permissions of items.
class AttributeUtils
{
public:
    AttributeUtils() = delete;

    // "drwxr-xr-x": the kind, then the permission bits.
    static QString attributesText(const PathInfo& info);
    // Owner and group names shared by all items; both cleared when they differ
    // or an item cannot be read. An id without a name shows as its number.
    static void commonOwnerAndGroup(const PathInfos& infos, QString& owner, QString& group);
    // The long permission text shared by all items, else empty.
    static QString commonAttributes(const PathInfos& infos);
};

}
