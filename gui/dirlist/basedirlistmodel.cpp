/*
 * Provides what lists of file-system items share: columns, running selection totals, and pictures
 * for painting, while derived classes supply the rows through item(). Painting calls icon() or
 * thumbnail(), which return the best picture at hand and may request a better one. A loaded icon
 * comes back through onIconLoaded(), is stored in its item and is announced by iconLoaded().
 * Marking a row adjusts the totals by that item alone, so code that changes sizes or rows in
 * another way must call updateSelectionTotals() afterwards.
 */
#include "gui/dirlist/basedirlistmodel.h"

#include "core/services/filter.h"
#include "cpputils/qtut.h"
#include "gui/dirlist/dirlistitem.h"
#include "gui/foundation/asynciconloader.h"
#include "gui/foundation/guiutils.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/thumbnailprovider.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPixmapCache>

#include <cmath>

namespace OB {

namespace {

QColor tintColor()
{
    return QGuiApplication::palette().color(QPalette::BrightText);
}

// Also the size a near match is scaled to.
QPixmap scaledTo(const QPixmap& pixmap, const QSize& size, double dpr)
{
    // The size is in device pixels. Setting the ratio afterwards makes a 32 pixel result at ratio
    // 2 draw 16 units wide.
    QPixmap scaled = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

// Adds or, with a sign of -1, takes away the item.
void addToTotals(SelectionTotals& totals, const DirListItem& item, int sign)
{
    const bool dir = item.pathInfo.path.isDir();
    totals.count += sign;
    (dir ? totals.dirs : totals.files) += sign;
    // A folder not fully counted adds nothing to the size, only to dirsWithoutSize. A 500 byte
    // file and such a folder give count 2, size 500 and dirsWithoutSize 1. Taking an item away is
    // exact only if its status and sizes are the same as when it was added.
    if (dir && item.contentInfo.status != DirContentInfo::Complete)
        totals.dirsWithoutSize += sign;
    else
        totals.size += sign * (item.pathInfo.size + (dir ? item.contentInfo.totalSize : 0));
}

void colorizePixmap(QPixmap& pixmap, bool selected)
{
    if (selected && !pixmap.isNull())
        pixmap = BaseDirListModel::tintedPixmap(pixmap);
}

}

BaseDirListModel::BaseDirListModel(QObject* parent)
    : SelectableListModel(parent)
    , m_iconLoader(std::make_unique<AsyncIconLoader>(nullptr))
{
    QtUt::connect(m_iconLoader.get(), &AsyncIconLoader::iconLoaded, this, &BaseDirListModel::onIconLoaded);
}

// Defined here because the unique_ptr needs the complete AsyncIconLoader to delete it, and the
// header only declares that class.
BaseDirListModel::~BaseDirListModel() = default;

// This and the next few methods are neutral defaults for lists without a folder or filter of their
// own; derived lists override what applies to them.
void BaseDirListModel::renameItems(const PathMapping&) {}

void BaseDirListModel::removeItems(const Paths&) {}

Path BaseDirListModel::baseDir() const
{
    return Path();
}

bool BaseDirListModel::hasFilter() const
{
    return false;
}

int BaseDirListModel::findSimilarRow(const DirListItem&) const
{
    return -1;
}

// --- Columns -----------------------------------------------------------------------

int BaseDirListModel::columnCount() const
{
    return Preferences::displayPermissions.value() ? 4 : 3;
}

int BaseDirListModel::minimumColumnWidth(int column) const
{
    const int width = SelectableListModel::minimumColumnWidth(column);
    // Room for the age dot.
    return column == 2 && Preferences::showThermometer.value() ? width + Preferences::baseLineHeight() : width;
}

Qt::Alignment BaseDirListModel::columnTextAlignment(int column) const
{
    return column == 1 ? Qt::AlignRight : Qt::AlignLeft;
}

bool BaseDirListModel::isColumnSortable(int column) const
{
    // Index 3 is the permissions column only while it is displayed; columnCount() follows the same
    // preference.
    return !(column == 3 && Preferences::displayPermissions.value());
}

QStringList BaseDirListModel::columnWidthPlaceholder(int column) const
{
    // Sample texts for sizing the columns. A column outside 0 to 3 has none.
    switch (column) {
    case 0:
        return {QStringLiteral("XXXXXXXXXX.XXX")};
    case 1:
        return {QStringLiteral("9999 MB")};
    case 2:
        return Preferences::formatDateTimePlaceholders();
    case 3:
        return {QStringLiteral("drwxrwxrwx")};
    default:
        return {};
    }
}

// --- Selection -------------------------------------------------------------------

bool BaseDirListModel::isItemSelected(int row) const
{
    // Out-of-range rows count as not selected, whereas setItemSelected() expects a valid row.
    return row >= 0 && row < itemCount() && item(row).isSelected();
}

void BaseDirListModel::setItemSelected(int row, bool selected)
{
    DirListItem& it = item(row);
    // Without this return, marking a marked row again would count it twice in the totals.
    if (it.isSelected() == selected)
        return;
    it.setSelected(selected);
    addToTotals(m_selection, it, selected ? 1 : -1);
}

void BaseDirListModel::updateSelectionTotals()
{
    // Summed from zero rather than corrected, which removes any drift left by items that changed
    // while marked.
    SelectionTotals totals;
    const int rows = itemCount();
    for (int row = 0; row < rows; ++row) {
        const DirListItem& it = item(row);
        if (it.isSelected())
            addToTotals(totals, it, 1);
    }
    m_selection = totals;
}

void BaseDirListModel::selectByFilter(const Filter& filter, bool select)
{
    QList<int> rows;
    const int count = itemCount();
    // Rows before the first selectable one are never matched. The matches are gathered first and
    // then marked in a single call.
    for (int row = firstSelectableRow(); row < count; ++row) {
        if (filter.match(item(row).pathInfo))
            rows.append(row);
    }
    selectItems(rows, select);
}

int BaseDirListModel::findRow(const Path& path) const
{
    const int count = itemCount();
    for (int row = 0; row < count; ++row) {
        if (item(row).pathInfo.path == path)
            return row;
    }
    return -1;
}

// --- Icons and thumbnails -----------------------------------------------------------

void BaseDirListModel::onIconLoaded(const PathInfo& info, const QPixmap& pixmap)
{
    // A failed load leaves the item as it is, so a later paint may ask for the icon again.
    if (pixmap.isNull())
        return;
    const int count = itemCount();
    for (int row = 0; row < count; ++row) {
        DirListItem& it = item(row);
        if (it.pathInfo == info) {
            // Kept untinted; icon() and thumbnail() tint their own result at each paint.
            it.icon = pixmap;
            emit iconLoaded();
            return;
        }
    }
}

QPixmap BaseDirListModel::iconPixmap(const DirListItem& it, int edge, double dpr) const
{
    const QSize box(edge, edge);
    // An icon of another size, as after a change of icon size or screen ratio, does not pass and
    // is requested anew below.
    if (!it.icon.isNull() && GuiUtils::matchesBoundary(it.icon, box))
        return it.icon;
    // One request in flight per model: rows painted meanwhile ask again at their next paint.
    if (!it.pathInfo.path.isArchived() && m_iconLoader->isIdle())
        m_iconLoader->requestIcon(it.pathInfo, edge, dpr);
    if (!it.icon.isNull()) {
        // Scaling is accepted only strictly between half and double size. A 32 pixel icon serves
        // an edge of 48 at ratio 1.5, but an edge of 64 gives exactly 2 and falls through to the
        // icon of the item's kind.
        const double ratio = double(edge) / it.icon.width();
        if (ratio > 0.5 && ratio < 2)
            return scaledTo(it.icon, box, dpr);
    }
    // Archived items get no exact icon: their type's icon is all they show.
    if (it.pathInfo.path.isArchived())
        return IconProvider::getSimpleSystemIconPixmap(it.pathInfo, edge, dpr);
    return IconProvider::getKnownSimpleSystemIconPixmap(it.pathInfo, edge, dpr);
}

QPixmap BaseDirListModel::icon(int row, bool, double dpr) const
{
    const DirListItem& it = item(row);
    // The edge is in device pixels: an icon size of 16 at ratio 1.5 asks for 24. The tint depends
    // on the item's mark, not on the unnamed highlight argument.
    QPixmap result = iconPixmap(it, int(Preferences::itemIconSize() * dpr), dpr);
    colorizePixmap(result, it.isSelected());
    return result;
}

QPixmap BaseDirListModel::thumbnail(int row, bool, double dpr) const
{
    const DirListItem& it = item(row);
    QPixmap result;
    if (it.pathInfo.path.isFile() && Preferences::providesThumbnail(it.pathInfo.path)) {
        const QSize size(int(std::lround(Preferences::thumbnailWidth() * dpr)),
                         int(std::lround(Preferences::thumbnailHeight() * dpr)));
        result = ThumbnailProvider::getThumbnailAsync(it.pathInfo, size, dpr, it.thumbnail, true);
        // Only a result of the right size is stored in the item. The placeholder and the scaled
        // picture below are not, so later paints go on asking the provider.
        if (GuiUtils::matchesBoundary(result, size)) {
            // Painting is const to the view; the item keeps what it was shown.
            const_cast<BaseDirListModel*>(this)->item(row).thumbnail = result;
        } else if (result.isNull()) {
            // Nothing to show yet: a waiting picture a quarter of the thumbnail's width stands in.
            result = IconProvider::createPixmap(QStringLiteral("waiting.svg"),
                                                QGuiApplication::palette().color(QPalette::Text), size.width() / 4,
                                                dpr);
        } else {
            result = scaledTo(result, size, dpr);
        }
    } else {
        // Folders and files without thumbnails show their icon instead, sized as a fraction of the
        // thumbnail height.
        const int edge = int(Preferences::thumbnailScale() * Preferences::thumbnailHeight() * dpr);
        result = iconPixmap(it, edge, dpr);
    }
    // Comes after the thumbnail was stored, so the item keeps the original colours and unmarking
    // needs no reload.
    colorizePixmap(result, it.isSelected());
    return result;
}

// --- Tint of selected rows ---------------------------------------------------------

QImage BaseDirListModel::tintedImage(const QImage& source, const QColor& color)
{
    // This format has one 32-bit QRgb per pixel, which the cast below relies on, and colours not
    // multiplied by alpha, so they can be changed while alpha stays.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 32, so the shift by 5 divides by their sum and white stays
            // 255. Pure red gives 2805 >> 5 = 87, and a colour channel of 200 then yields int(87 *
            // 200 / 255.0) = 68.
            const int grey = (11 * qRed(pixel) + 16 * qGreen(pixel) + 5 * qBlue(pixel)) >> 5;
            line[x] = qRgba(int(grey * red / 255.0), int(grey * green / 255.0), int(grey * blue / 255.0),
                            qAlpha(pixel));
        }
    }
    return image;
}

QPixmap BaseDirListModel::tintedPixmap(const QPixmap& pixmap)
{
    const QColor color = tintColor();
    // The colour is part of the key, so a palette change leads to a new entry instead of the old
    // tint. The cache may drop entries; the pixmap is then simply tinted again.
    const QString key = QStringLiteral("ob-tint/%1/%2").arg(pixmap.cacheKey()).arg(color.rgba(), 0, 16);
    QPixmap tinted;
    if (QPixmapCache::find(key, &tinted))
        return tinted;
    tinted = QPixmap::fromImage(tintedImage(pixmap.toImage(), color));
    // Keeps the tinted copy at the same drawn size as the original on high-density screens.
    tinted.setDevicePixelRatio(pixmap.devicePixelRatio());
    QPixmapCache::insert(key, tinted);
    return tinted;
}

}
