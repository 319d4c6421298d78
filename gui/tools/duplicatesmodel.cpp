/*
 * Keeps the found files in one sorted list and derives group ends, places and shades by comparing
 * the bucket ids of neighbouring rows. A batch enters through addResults, which skips files
 * removed earlier, brings back set-aside rows, merges, and sets aside groups left with a single
 * row. Deletions go through removeCovered, which sets aside the last file of a group that shrinks.
 * Both paths renumber with updateData before rowsChanged is emitted. Removed paths are remembered
 * until clear.
 */
#include "gui/tools/duplicatesmodel.h"

#include "core/paths/comparers.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/pathcover.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "gui/foundation/preferences.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>

#include <algorithm>

namespace OB {

DuplicatesModel::DuplicatesModel(QObject* parent)
    : BaseDirListModel(parent)
{
}

int DuplicatesModel::columnCount() const
{
    // Permissions is the last column, so leaving it out shifts no other index; rowData appends its
    // text under the same preference, and the two must agree.
    return Preferences::displayPermissions.value() ? 5 : 4;
}

QString DuplicatesModel::columnName(int column) const
{
    switch (column) {
    case 0:
        return Texts::get(Texts::Id::Path);
    case 1:
        return tr("#");
    case 2:
        return Texts::get(Texts::Id::Size);
    case 3:
        return Texts::get(Texts::Id::Time);
    case 4:
        return Texts::get(Texts::Id::Permissions);
    default:
        return QString();
    }
}

RowData DuplicatesModel::rowData(int row) const
{
    const DuplicatesItem& it = m_rows.at(row);
    const PathInfo& info = it.pathInfo;
    RowData data;
    data.texts = QStringList{FileNameCodec::displayText(info.path.toFormattedPath()), QString::number(it.index),
                             CorePreferences::formatSize(info.size),
                             CorePreferences::formatTimestamp(info.timestamp, false)};
    if (Preferences::displayPermissions.value())
        data.texts.append(CorePreferences::formatAttributesShort(info));
    data.textColor = it.isSelected() ? QGuiApplication::palette().color(QPalette::BrightText)
                                     : Preferences::fileTypeHighlight(info);
    data.alternatedBackground = it.shade;
    data.semitransparent = Preferences::semitransparentHiddenItems.value() && !CorePreferences::isItemVisible(info);
    return data;
}

Qt::Alignment DuplicatesModel::columnTextAlignment(int column) const
{
    return column == 1 || column == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

QStringList DuplicatesModel::columnWidthPlaceholder(int column) const
{
    // The base's Name, Size, Time and Permissions, with the group place between.
    if (column == 1)
        return {QStringLiteral("999")};
    // Columns past the group place sit one higher than in the base: 2 (Size) asks for 1, 4
    // (Permissions) for 3.
    return BaseDirListModel::columnWidthPlaceholder(column == 0 ? 0 : column - 1);
}

void DuplicatesModel::renameItems(const PathMapping&) {}

void DuplicatesModel::removeItems(const Paths& paths)
{
    if (paths.isEmpty())
        return;
    removeCovered(paths);
    updateData();
    updateSelectionTotals();
    emit rowsChanged();
}

void DuplicatesModel::setSortBySize(bool on)
{
    // addResults merges by this flag and needs the listed rows already in that order, so change it
    // while the list is empty.
    m_sortBySize = on;
    if (on)
        setSorting(2, Qt::DescendingOrder);
    else
        setSorting(0, Qt::AscendingOrder);
}

void DuplicatesModel::clear()
{
    clearSelection();
    m_rows.clear();
    m_setAside.clear();
    // A path removed during one search may be listed again by the next, so the memory of removals
    // ends here.
    m_removed.clear();
    m_removedCover = PathCover(Paths());
    emit rowsChanged();
}

void DuplicatesModel::addResults(const DuplicatesResults& results)
{
    QList<DuplicatesItem> added;
    added.reserve(results.size());
    QList<int> bucketIds;
    for (const DuplicatesResult& result : results) {
        if (isRemoved(result.pathInfo.path))
            continue;
        bucketIds.append(result.bucketId);
        // The search reports a file once. With a and b reported and b deleted, a waits in
        // m_setAside; a later c arrives alone and brings a back, which makes two rows again.
        const auto aside = m_setAside.find(result.bucketId);
        if (aside != m_setAside.end()) {
            added.append(*aside);
            m_setAside.erase(aside);
        }
        added.append(DuplicatesItem(result.pathInfo, result.bucketId, result.stamp));
    }

    const LocaleAwarePathComparer pathLess(CorePreferences::naturalNumericSorting.value());
    const bool bySize = m_sortBySize;
    const auto less = [&pathLess, bySize](const DuplicatesItem& a, const DuplicatesItem& b) {
        // Equal sizes fall through to the bucket id, so two content groups of 10 bytes each don't
        // interleave.
        if (bySize && a.pathInfo.size != b.pathInfo.size)
            return a.pathInfo.size > b.pathInfo.size;
        if (a.bucketId != b.bucketId)
            return a.bucketId < b.bucketId;
        return pathLess(a.pathInfo.path, b.pathInfo.path);
    };
    std::sort(added.begin(), added.end(), less);
    const qsizetype middle = m_rows.size();
    m_rows.append(added);
    // The merge requires both halves sorted by less: the rows before middle are so from earlier
    // batches, the new ones from the sort above.
    std::inplace_merge(m_rows.begin(), m_rows.begin() + middle, m_rows.end(), less);
    // A batch can bring a single row of a group, as when its other file was removed before the
    // batch came. Such rows leave before updateData, so that they take no part in the shading.
    setAsideLoneRows(bucketIds);

    updateData();
    emit rowsChanged();
}

int DuplicatesModel::findRow(int bucketId, int index) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const DuplicatesItem& it = m_rows.at(row);
        if (it.bucketId == bucketId && it.index == index)
            return row;
    }
    return -1;
}

int DuplicatesModel::findBucketFirstRow(int row) const
{
    const int bucketId = m_rows.at(row).bucketId;
    while (row > 0 && m_rows.at(row - 1).bucketId == bucketId)
        --row;
    return row;
}

int DuplicatesModel::findBucketLastRow(int row) const
{
    const int bucketId = m_rows.at(row).bucketId;
    while (row + 1 < m_rows.size() && m_rows.at(row + 1).bucketId == bucketId)
        ++row;
    return row;
}

bool DuplicatesModel::isRemoved(const Path& path) const
{
    return m_removedCover.covers(path);
}

void DuplicatesModel::setAsideLoneRows(const QList<int>& bucketIds)
{
    const QSet<int> touched(bucketIds.begin(), bucketIds.end());
    // Last row first, so that the rows before keep their places.
    QList<int> lone;
    for (int row = 0; row < m_rows.size();) {
        const int last = findBucketLastRow(row);
        if (last == row && touched.contains(m_rows.at(row).bucketId))
            lone.prepend(row);
        row = last + 1;
    }
    for (const int row : std::as_const(lone)) {
        // Deselected while the row still has this index; after takeAt the index would mean the
        // next row.
        setItemSelected(row, false);
        const DuplicatesItem item = m_rows.takeAt(row);
        m_setAside.insert(item.bucketId, item);
    }
}

void DuplicatesModel::removeCovered(const Paths& paths)
{
    // Remembered, so that a batch already on its way brings none of it back.
    m_removed.append(paths);
    m_removedCover = PathCover(m_removed);
    const PathCover cover(paths);
    for (auto it = m_setAside.begin(); it != m_setAside.end();) {
        if (cover.covers(it->pathInfo.path))
            it = m_setAside.erase(it);
        else
            ++it;
    }

    QList<DuplicatesItem> kept;
    kept.reserve(m_rows.size());
    QList<int> left;
    for (int begin = 0; begin < m_rows.size();) {
        int end = begin + 1;
        while (end < m_rows.size() && m_rows.at(end).bucketId == m_rows.at(begin).bucketId)
            ++end;
        left.clear();
        for (int row = begin; row < end; ++row) {
            if (cover.covers(m_rows.at(row).pathInfo.path))
                setItemSelected(row, false);
            else
                left.append(row);
        }
        // With rows 4 to 6 as the group and 4 and 6 covered, left holds only 5, which is set
        // aside. A group with nothing left just goes.
        if (left.size() == 1 && end - begin > 1) {
            // The group's last file waits for another duplicate of it.
            setItemSelected(left.first(), false);
            m_setAside.insert(m_rows.at(left.first()).bucketId, m_rows.at(left.first()));
        } else {
            for (const int row : std::as_const(left))
                kept.append(std::move(m_rows[row]));
        }
        begin = end;
    }
    m_rows = std::move(kept);
}

void DuplicatesModel::updateData()
{
    if (m_rows.isEmpty())
        return;
    // The first row keeps its shade and the others alternate from it, so deleting the first group
    // doesn't flip the groups below. Bucket ids 3, 3, 7 get places 1, 2, 1 and, from an unshaded
    // start, only the last is shaded.
    m_rows[0].index = 1;
    for (int row = 1; row < m_rows.size(); ++row) {
        DuplicatesItem& it = m_rows[row];
        const DuplicatesItem& previous = m_rows.at(row - 1);
        if (it.bucketId == previous.bucketId) {
            it.index = previous.index + 1;
            it.shade = previous.shade;
        } else {
            it.index = 1;
            it.shade = !previous.shade;
        }
    }
}

}
