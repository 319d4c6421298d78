/*
 * Paints the column captions and the sort arrow from the model's state at the time of painting.
 * Widths come from the view, so the sections line up with the cells that the list body paints. In
 * list mode each column gets its own section; in thumbnail mode, or without a model, one section
 * fills the bar and the sortable captions are written onto it. sectionOption() is shared with the
 * footer bar.
 */
#include "gui/dirlist/listheaderwidget.h"

#include "gui/dirlist/listmodel.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/guiutils.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/preferences.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

namespace OB {

ListHeaderWidget::ListHeaderWidget(ListView* view, QWidget* parent)
    : QFrame(parent)
    , m_view(view)
{
    setFrameShape(QFrame::StyledPanel);
    setMouseTracking(true);
    // Presses sort through the view, which knows the columns.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPixmap ListHeaderWidget::sortArrowPixmap(bool ascending) const
{
    const double dpr = qApp->devicePixelRatio();
    // The size is asked for in device pixels: an icon size of 16 at a ratio of 2 gives int(27.2) =
    // 27.
    return IconProvider::createPixmap(ascending ? QStringLiteral("down.svg") : QStringLiteral("up.svg"),
                                      palette().color(QPalette::Text),
                                      int(Preferences::actionIconSize() * 0.85 * dpr), dpr);
}

QStyleOptionHeader ListHeaderWidget::sectionOption(const QWidget* widget)
{
    QStyleOptionHeader option;
    option.initFrom(widget);
    option.orientation = Qt::Horizontal;
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // This replaces the state that initFrom() took from the widget, so hover and focus do not show
    // in the section; enabled and active are added back below.
    option.state = QStyle::State_Horizontal;
    if (widget->isEnabled())
        option.state |= QStyle::State_Enabled;
    if (widget->isActiveWindow())
        option.state |= QStyle::State_Active;
    return option;
}

void ListHeaderWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QStyleOptionHeader option = sectionOption(this);
        const ListModel* model = m_view->model();
        const bool thumbnails = m_view->viewMode() == ViewMode::Thumbnails;
        if (!model || thumbnails) {
            option.rect = rect();
            option.position = QStyleOptionHeader::OnlyOneSection;
            style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
        }
        if (model) {
            const int columns = model->columnCount();
            const int h = height();
            const QFontMetrics metrics(font());
            int x = 0;
            for (int column = 0; column < columns; ++column) {
                const int w = m_view->columnWidth(column);
                const QRect section(x, 0, w, h);
                // x moves on before any continue below, so a skipped column still takes up its
                // width.
                x += w;
                const bool sorted = column == model->sortColumn();
                if (thumbnails) {
                    if (!model->isColumnSortable(column))
                        continue;
                    const QString caption = model->columnName(column);
                    // The caption is centred in its column: left 100, width 80 and a caption of 40
                    // give 120. An arrow 14 wide then moves the text to 127, and the arrow is
                    // centred in the square that ends there.
                    int textX = section.left() + w / 2 - metrics.horizontalAdvance(caption) / 2;
                    if (sorted) {
                        const QPixmap arrow = sortArrowPixmap(model->sortOrder() == Qt::AscendingOrder);
                        textX += arrow.width() / 2;
                        GuiUtils::paintCenteredPixmap(&painter, arrow, QRect(textX - h, 0, h, h));
                    }
                    painter.setPen(palette().color(QPalette::ButtonText));
                    // The rectangle runs to the widget's right edge, so a caption wider than its
                    // column is not cut at the column's end.
                    painter.drawText(QRect(textX, 0, width() - textX, h), Qt::AlignLeft | Qt::AlignVCenter, caption);
                    continue;
                }
                option.rect = section;
                // The position tells the style which outer edges and separators the section has; a
                // lone column is both beginning and end and needs its own value.
                option.position = columns == 1            ? QStyleOptionHeader::OnlyOneSection
                                  : column == 0           ? QStyleOptionHeader::Beginning
                                  : column == columns - 1 ? QStyleOptionHeader::End
                                                          : QStyleOptionHeader::Middle;
                style()->drawControl(QStyle::CE_HeaderSection, &option, &painter, this);
                if (model->checkColumn() >= 0 && column == 0) {
                    QStyleOptionButton box;
                    box.initFrom(this);
                    box.rect = section;
                    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, this);
                    QStyleOption mark;
                    mark.initFrom(this);
                    mark.state = QStyle::State_On;
                    // The style's rectangle gives only the size of the mark, which is then centred
                    // in the section.
                    mark.rect = QRect(section.left() + (w - indicator.width()) / 2,
                                      section.top() + (h - indicator.height()) / 2, indicator.width(),
                                      indicator.height());
                    const QColor text = mark.palette.color(QPalette::Text);
                    // A style may draw this mark in the highlighted text colour, which can be hard
                    // to see on a header. Setting that role to the normal text colour in every
                    // group avoids this.
                    for (int group = 0; group < QPalette::NColorGroups; ++group)
                        mark.palette.setColor(QPalette::ColorGroup(group), QPalette::HighlightedText, text);
                    style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &mark, &painter, this);
                    continue;
                }
                // A copy, so that the caption's text and narrower rectangle do not stay in the
                // option used for the next section's background.
                QStyleOptionHeader label = option;
                if (sorted) {
                    const QPixmap arrow = sortArrowPixmap(model->sortOrder() == Qt::AscendingOrder);
                    GuiUtils::paintCenteredPixmap(&painter, arrow, QRect(section.left(), 0, h, h));
                    // The arrow has a square of the header's height at the left, and the caption
                    // starts right of it. Unsorted captions get two blanks as their indent.
                    label.rect = section.adjusted(h, 0, 0, 0);
                    label.text = model->columnName(column);
                } else {
                    label.text = QStringLiteral("  ") + model->columnName(column);
                }
                style()->drawControl(QStyle::CE_HeaderLabel, &label, &painter, this);
            }
        }
    }
    QFrame::paintEvent(event);
}

}
