#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace OB {

// What a model answers for the painting of one row.
struct RowData
{
    // One text per column, in column order. Thumbnail mode shows texts 0, 1
    // and 2 as the name, size and time lines.
    QStringList texts;
    // Invalid: the list's own choice from the palette.
    QColor textColor;
    bool alternatedBackground = false;
    // Icon or thumbnail and texts at half opacity.
    bool semitransparent = false;
    // Its age colours the thermometer dot.
    QDateTime time;
    // The column whose cell starts with the thermometer dot; -1 for none.
    int thermometerColumn = -1;
};

// The rows and columns of one list of the program, for its own list view: the
// data of a row for painting, icons and thumbnails, column sizing, the sorting
// state and check boxes. Not an item model of the toolkit: the view asks for
// whole rows and repaints on the signals below. GUI thread only.
class ListModel : public QObject
{
    Q_OBJECT

public:
    explicit ListModel(QObject* parent);

    virtual int itemCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual RowData rowData(int row) const = 0;
    // Sizes in device pixels; `dpr` is the painter's ratio, which the pixmap carries.
    virtual QPixmap icon(int row, bool highlighted, double dpr) const;
    virtual QPixmap thumbnail(int row, bool highlighted, double dpr) const;
    // The caption with its margins and the sort arrow, and the widest placeholder.
    virtual int minimumColumnWidth(int column) const;
    // 0 keeps the column at its minimum width; 1 lets it share the rest.
    virtual int columnWidthPolicy(int column) const;
    virtual Qt::Alignment columnTextAlignment(int column) const;
    virtual bool isColumnSortable(int column) const;
    // A click on the column's header.
    virtual void changeSortColumn(int column);
    virtual Qt::CheckState checkState(int row) const;
    virtual void setChecked(int row, bool on);
    virtual void sort();
    // Texts as wide as the widest the column shows.
    virtual QStringList columnWidthPlaceholder(int column) const;

    // Sorts and emits sortingChanged(), also when nothing changed.
    void setSorting(int column, Qt::SortOrder order);
    // -1: not sorted.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // -1: no check boxes.
    int checkColumn() const { return m_checkColumn; }

signals:
    void rowDataChanged(int first, int last);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    // The set or the order of the rows changed.
    void rowsChanged();
    // The model was replaced as a whole.
    void modelChanged();
    void rowCountChanged(int count);
    void sortingChanged();
    void iconLoaded();

protected:
    int m_sortColumn = -1;
    int m_checkColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

}
