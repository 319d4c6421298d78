/*
 * Supplies the defaults a list model can do without: no pictures, no sorting, no check marks and
 * left-aligned texts. Subclasses override what they support. The base class keeps the sort column
 * and order and turns the row signals into one count signal.
 */
#include "gui/dirlist/listmodel.h"

#include "cpputils/qtut.h"
#include "gui/foundation/preferences.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>

namespace OB {

ListModel::ListModel(QObject* parent)
    : QObject(parent)
{
    // The count is read when a row signal arrives, so a subclass has to change its rows before it
    // emits one.
    auto countChanged = [this] { emit rowCountChanged(itemCount()); };
    QtUt::connect(this, &ListModel::rowsChanged, this, countChanged);
    QtUt::connect(this, &ListModel::rowsInserted, this, countChanged);
    QtUt::connect(this, &ListModel::rowsRemoved, this, countChanged);
}

QPixmap ListModel::icon(int, bool, double) const
{
    return QPixmap();
}

QPixmap ListModel::thumbnail(int, bool, double) const
{
    return QPixmap();
}

int ListModel::minimumColumnWidth(int column) const
{
    const QFontMetrics metrics(QApplication::font());
    const int margins = 2 * Preferences::spaceWidth();
    int width = metrics.horizontalAdvance(columnName(column)) + margins;
    // A sortable caption gets room for the arrow: 50 wide with spaces of 4 and a line height of 20
    // gives 78, otherwise 66.
    width += isColumnSortable(column) ? Preferences::baseLineHeight() : margins;
    for (const QString& text : columnWidthPlaceholder(column))
        width = std::max(width, metrics.horizontalAdvance(text) + margins);
    return width;
}

int ListModel::columnWidthPolicy(int column) const
{
    return column == 0 ? 1 : 0;
}

Qt::Alignment ListModel::columnTextAlignment(int) const
{
    return Qt::AlignLeft;
}

bool ListModel::isColumnSortable(int) const
{
    return false;
}

void ListModel::changeSortColumn(int) {}

Qt::CheckState ListModel::checkState(int) const
{
    return Qt::Unchecked;
}

void ListModel::setChecked(int, bool) {}

void ListModel::sort() {}

QStringList ListModel::columnWidthPlaceholder(int) const
{
    return QStringList();
}

void ListModel::setSorting(int column, Qt::SortOrder order)
{
    // Both values are set before sort(), so that an override can read them; listeners hear of it
    // after the sorting.
    m_sortColumn = column;
    m_sortOrder = order;
    sort();
    emit sortingChanged();
}

}
