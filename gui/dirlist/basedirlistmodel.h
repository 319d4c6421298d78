#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"
#include "gui/dirlist/selectablelistmodel.h"

#include <QColor>
#include <QImage>

#include <memory>

namespace OB {

class AsyncIconLoader;
class DirListItem;
class Filter;
class PathMapping;

// What the selected rows hold, kept as marks change so that the status line
// never sums over all rows.
struct SelectionTotals
{
    int count = 0;
    int files = 0;
    int dirs = 0;
    // Files' sizes and the collected sizes of folders.
    qint64 size = 0;
    // Selected folders whose size is not collected.
    int dirsWithoutSize = 0;

    bool operator==(const SelectionTotals& other) const = default;
};

// A list of file-system items (DirListItem rows) in the columns Name, Size,
// Time and, while permissions are displayed, Permissions. Icons are the
// items' exact system icons, made one at a time on the model's own icon
// loader thread, with the icon of the item's kind standing in until each
// arrives; thumbnails come from the thumbnail provider. Selected rows show
// their pictures in the palette's bright-text colour. The selection totals
// are kept as marks change, so selecting all or inverting never recounts.
// The base of the directory list model and of the tool result lists.
class BaseDirListModel : public SelectableListModel
{
    Q_OBJECT

public:
    explicit BaseDirListModel(QObject* parent);
    // Waits for an icon request in progress.
    ~BaseDirListModel() override;

    virtual const DirListItem& item(int row) const = 0;
    virtual DirListItem& item(int row) = 0;
    // Changes made by tasks, as the change broadcast reports them.
    virtual void renameItems(const PathMapping& mapping);
    virtual void removeItems(const Paths& paths);
    virtual Path baseDir() const;
    virtual bool hasFilter() const;
    // The row that takes the place of the item when it vanished; -1 for none.
    virtual int findSimilarRow(const DirListItem& item) const;

    int columnCount() const override;
    QPixmap icon(int row, bool highlighted, double dpr) const override;
    QPixmap thumbnail(int row, bool highlighted, double dpr) const override;
    int minimumColumnWidth(int column) const override;
    Qt::Alignment columnTextAlignment(int column) const override;
    bool isColumnSortable(int column) const override;
    QStringList columnWidthPlaceholder(int column) const override;
    int selectedItemCount() const override { return m_selection.count; }
    const SelectionTotals& selectionTotals() const { return m_selection; }
    bool isItemSelected(int row) const override;
    // The row is not checked.
    void setItemSelected(int row, bool selected) override;

    int findRow(const Path& path) const;
    // Sums the marked rows again; after rows were replaced or removed or
    // the items' sizes changed.
    void updateSelectionTotals();
    void selectByFilter(const Filter& filter, bool select);
    AsyncIconLoader* iconLoader() const { return m_iconLoader.get(); }

    // An exact icon made by the loader; dropped when no row has that path info
    // any more (the item was changed or moved meanwhile).
    void onIconLoaded(const OB::PathInfo& info, const QPixmap& pixmap);

    // Monochrome in the colour: each pixel's grey, (11 red + 16 green + 5 blue) / 32,
    // times the colour; alpha is kept.
    static QImage tintedImage(const QImage& image, const QColor& color);
    // The pixmap tinted in the palette's bright-text colour, remembered per
    // pixmap and colour, since every paint of a selected row asks again.
    static QPixmap tintedPixmap(const QPixmap& pixmap);

private:
    // The item's icon at this edge: its exact icon, a scaled near match or the
    // icon of its kind; asks the loader for the exact one when it is idle.
    QPixmap iconPixmap(const DirListItem& item, int edge, double dpr) const;

    SelectionTotals m_selection;
    std::unique_ptr<AsyncIconLoader> m_iconLoader;
};

}
