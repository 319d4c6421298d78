#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QStringView>

class QCollator;

namespace OB {

// Comparing and sorting items by name, in the order the user sees them.
class NameSorting
{
public:
    NameSorting() = delete;

    // Base and extension as compareNames splits them, by extensionDot(),
    // the extension with its dot; folders have none.
    static void splitName(QStringView name, bool isFile, QStringView& base, QStringView& ext);
    // Collator order of two names, base names first, then extensions (a file's
    // extension starts at its last '.', so '.bashrc' is all extension).
    static int compareNames(QStringView name1, bool isFile1, QStringView name2, bool isFile2,
                            const QCollator& collator);
    static int compareNames(const Path& a, const Path& b, const QCollator& collator);

    // In-place, unstable sorts. The locale-aware ones take the numeric mode
    // (the natural-sorting preference of the caller).
    static void sortByPath(Paths& paths, bool numericMode);
    static void sortByPath(PathInfos& infos, bool numericMode);
    static void sortByName(PathInfos& infos, bool numericMode);
    static void sortByPathQuick(Paths& paths);
    static void sortByPathQuick(PathInfos& infos);
    static void sortByNameQuick(PathInfos& infos);
};

}
