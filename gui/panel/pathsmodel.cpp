/*
 * Holds the hits of a search as rows of a list that grows only at its end. addItems() stores the
 * infos and announces the new rows; texts and icons are made from them when a view asks. rowData()
 * and icon() need a valid row, while path() takes any number.
 */
#include "gui/panel/pathsmodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"

namespace OB {

PathsModel::PathsModel(QObject* parent)
    : ListModel(parent)
{
}

int PathsModel::itemCount() const
{
    return int(m_items.size());
}

int PathsModel::columnCount() const
{
    return 1;
}

QString PathsModel::columnName(int /*column*/) const
{
    return Texts::get(Texts::Id::Path);
}

RowData PathsModel::rowData(int row) const
{
    const PathInfo& info = m_items.at(row).pathInfo;
    RowData data;
    data.texts.append(Preferences::formatDirName(FileNameCodec::displayText(info.path.toNativePath())));
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    // Dims a folder only if the preference asks for it and the folder is one that the visibility
    // settings would hide.
    data.semitransparent = Preferences::semitransparentHiddenItems.value() && !CorePreferences::isItemVisible(info);
    return data;
}

QPixmap PathsModel::icon(int row, bool /*highlighted*/, double dpr) const
{
    // The size is asked for in device pixels: an icon size of 16 at a ratio of 1.5 gives 24.
    return IconProvider::getSimpleSystemIconPixmap(m_items.at(row).pathInfo, int(Preferences::itemIconSize() * dpr),
                                                   dpr);
}

Path PathsModel::path(int row) const
{
    if (row < 0 || row >= m_items.size())
        return Path();
    return m_items.at(row).pathInfo.path;
}

void PathsModel::addItems(const PathInfos& infos)
{
    // Without this an empty batch on 3 rows would announce the range 3 to 2.
    if (infos.isEmpty())
        return;
    const int first = itemCount();
    for (const PathInfo& info : infos)
        m_items.append(DirListItem(info));
    // Emitted after the append, so a view that reads the new rows at once finds them.
    emit rowsInserted(first, itemCount() - 1);
}

}
