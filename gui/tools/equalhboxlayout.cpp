/*
 * Lays out a row whose items all get the same width. minimumSize() and sizeHint() ask for the
 * widest item's width times the number of items, and setGeometry() divides whatever width is
 * granted by that number.
 */
#include "gui/tools/equalhboxlayout.h"

#include <algorithm>

namespace {

// Room for every item at the largest of the sizes that `size` reads.
template<typename SizeOf>
QSize equalRowSize(const QHBoxLayout& layout, SizeOf size)
{
    const int count = layout.count();
    int width = 0;
    int height = 0;
    for (int i = 0; i < count; ++i) {
        const QSize itemSize = size(layout.itemAt(i));
        width = std::max(width, itemSize.width());
        height = std::max(height, itemSize.height());
    }
    const QMargins margins = layout.contentsMargins();
    const int spacing = count > 1 ? layout.spacing() * (count - 1) : 0;
    return {width * count + margins.left() + margins.right() + spacing, height + margins.top() + margins.bottom()};
}

}

EqualHBoxLayout::~EqualHBoxLayout() = default;

QSize EqualHBoxLayout::minimumSize() const
{
    return equalRowSize(*this, [](QLayoutItem* item) { return item->minimumSize(); });
}

void EqualHBoxLayout::setGeometry(const QRect& rect)
{
    const int count = this->count();
    if (count == 0)
        return;
    const QMargins margins = contentsMargins();
    // The division drops the remainder: 100 pixels for three items give 33 each and leave one free
    // at the right.
    const int width = (rect.width() - margins.left() - margins.right()) / count;
    const int top = rect.top() + margins.top();
    const int bottom = rect.bottom() - margins.bottom();
    for (int i = 0; i < count; ++i) {
        const int x = rect.left() + margins.left() + i * width;
        // QRect takes both corners as part of the rectangle, hence the - 1; bottom() is already
        // such an inner edge.
        itemAt(i)->setGeometry(QRect(QPoint(x, top), QPoint(x + width - 1, bottom)));
    }
}

QSize EqualHBoxLayout::sizeHint() const
{
    return equalRowSize(*this, [](QLayoutItem* item) { return item->sizeHint(); });
}
