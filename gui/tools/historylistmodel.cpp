/*
 * Merges several lists of the history into one table and shows a filtered part of it. load() fills
 * m_allRows with the items still on the disk and sorts them; applyFilter() then writes the indexes
 * of the matching rows to m_visibleRows. A row number from the view is an index into
 * m_visibleRows, which leads to the item in m_allRows. A change of filter thus reads neither the
 * history nor the disk, but the indexes must be rebuilt whenever m_allRows changes.
 */
#include "gui/tools/historylistmodel.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/texts.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/preferences.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

#include <algorithm>

namespace OB {

namespace {

// The order matters for equal times: load() adds the types in this order and its sort is stable,
// so a run comes before a view of the same moment.
const History::Type shownTypes[] = {History::ProgramsRun, History::FilesOpened, History::FilesEdited,
                                    History::FilesViewed};

}

HistoryListModel::HistoryListModel(QObject* parent)
    : BaseDirListModel(parent)
{
    // Only marks the column: the rows keep the order of use.
    setSorting(2, Qt::DescendingOrder);
}

HistoryListModel::~HistoryListModel() = default;

QString HistoryListModel::actionLabel(History::Type type)
{
    switch (type) {
    case History::ProgramsRun:
        return tr("Run");
    case History::FilesOpened:
        return tr("Opened");
    case History::FilesEdited:
        return tr("Edited");
    case History::FilesViewed:
        return tr("Viewed");
    default:
        return QString();
    }
}

// Both lists are emptied together, since old indexes would point to wrong or absent items. The
// view is told only at the end, when rows and indexes agree again.
void HistoryListModel::load()
{
    m_visibleRows.clear();
    m_allRows.clear();
    for (History::Type type : shownTypes)
        addItems(type);
    // The later time goes first: uses at 9:00, 11:00 and 10:00 end up as 11:00, 10:00, 9:00.
    std::stable_sort(m_allRows.begin(), m_allRows.end(),
                     [](const HistoryListModelItem& a, const HistoryListModelItem& b) { return a.time > b.time; });
    applyFilter();
    emit modelChanged();
}

void HistoryListModel::setFilter(History::Type type, const QString& text)
{
    m_typeFilter = type;
    m_filterText = text;
    applyFilter();
    emit modelChanged();
}

// Takes the file's details from the disk as it is now, but the time from the history entry.
void HistoryListModel::addItems(History::Type type)
{
    const QList<HistoryItem> items = CoreObjects::history()->items(type);
    for (const HistoryItem& entry : items) {
        const PathInfo info = FileSystem::getPathInfoFromStr(entry.path.toString());
        // Gone since it was used.
        if (info.path.isNull())
            continue;
        m_allRows.append(HistoryListModelItem(info, type, entry.time));
    }
}

// Filters by type first, then removes the rows whose name does not match the text. The indexes are
// collected in ascending order, so the sorting of m_allRows carries over: with the types run,
// viewed, run, a filter for run gives the indexes 0 and 2.
void HistoryListModel::applyFilter()
{
    m_visibleRows.clear();
    for (int index = 0; index < m_allRows.size(); ++index) {
        if (m_typeFilter == History::Type(-1) || m_allRows.at(index).type == m_typeFilter)
            m_visibleRows.append(index);
    }
    if (!m_filterText.isEmpty()) {
        // The user's own expression; one that does not compile matches nothing.
        const QRegularExpression expression(m_filterText, QRegularExpression::CaseInsensitiveOption);
        if (!expression.isValid()) {
            m_visibleRows.clear();
        } else {
            // The expression may match anywhere in the name, but the folder does not count: "txt"
            // finds "Notes.TXT", while "^n" finds that file and not "plan.txt".
            m_visibleRows.removeIf([this, &expression](int index) {
                return !expression.match(m_allRows.at(index).pathInfo.path.name()).hasMatch();
            });
        }
    }
    // Items carry their own selection mark, so the totals must follow when the filter takes rows
    // out or brings them back.
    updateSelectionTotals();
}

QString HistoryListModel::columnName(int column) const
{
    switch (column) {
    case 0:
        return Texts::get(Texts::Id::Path);
    case 1:
        return tr("Action");
    case 2:
        return tr("Used");
    default:
        return QString();
    }
}

RowData HistoryListModel::rowData(int row) const
{
    const HistoryListModelItem& it = historyItem(row);
    RowData data;
    data.texts = QStringList{FileNameCodec::displayText(it.pathInfo.path.toNativePath()), actionLabel(it.type),
                             CorePreferences::formatDateTime(it.time, false)};
    // For a selected row the selection colour wins over the colour of its file type.
    data.textColor = it.isSelected() ? QGuiApplication::palette().color(QPalette::BrightText)
                                     : Preferences::fileTypeHighlight(it.pathInfo);
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    // Items that the preferences would hide elsewhere are still listed here; the preference only
    // decides whether they look fainter.
    data.semitransparent =
        Preferences::semitransparentHiddenItems.value() && !CorePreferences::isItemVisible(it.pathInfo);
    return data;
}

Qt::Alignment HistoryListModel::columnTextAlignment(int) const
{
    return Qt::AlignLeft;
}

QStringList HistoryListModel::columnWidthPlaceholder(int column) const
{
    switch (column) {
    case 1:
        return {actionLabel(History::ProgramsRun), actionLabel(History::FilesEdited),
                actionLabel(History::FilesOpened)};
    case 2:
        return Preferences::formatDateTimePlaceholders();
    default:
        return {};
    }
}

const DirListItem& HistoryListModel::item(int row) const
{
    return historyItem(row);
}

// The reference points into m_allRows, so it must not be kept across a load(), which rebuilds that
// list.
DirListItem& HistoryListModel::item(int row)
{
    return m_allRows[m_visibleRows.at(row)];
}

// The row must lie between 0 and itemCount() - 1; it is not checked here.
const HistoryListModelItem& HistoryListModel::historyItem(int row) const
{
    return m_allRows.at(m_visibleRows.at(row));
}

}
