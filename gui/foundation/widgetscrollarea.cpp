/*
 * Shows a wide content widget through a narrower viewport and scrolls it by changing the content's
 * x. The arrow actions, the wheel and the event filter go through moveWidgetBy to moveWidgetTo,
 * which clamps the position and refreshes the arrows. The filter watches both content and
 * viewport, because a change in either width shifts the range x may take.
 */
#include "gui/foundation/widgetscrollarea.h"

#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QWheelEvent>

namespace OB {

namespace {

// One arrow click or one wheel notch.
constexpr int scrollStep = 60;

ActionButton* makeArrowButton(Action* action, QWidget* parent)
{
    auto* button = new ActionButton(action, parent);
    button->setMaintainWidth(false);
    button->setAutoRepeat(true);
    button->hide();
    return button;
}

}

WidgetScrollArea::WidgetScrollArea(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_viewport(new QWidget(this))
    , m_leftAction(new Action(this))
    , m_rightAction(new Action(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_viewport->installEventFilter(this);
    // The content must not be null. The viewport becomes its parent and deletes it, unless it goes
    // earlier; hence the weak pointer and the checks elsewhere.
    content->setParent(m_viewport);
    content->installEventFilter(this);

    m_leftAction->setIconName(QStringLiteral("left.svg"), 0.5);
    m_rightAction->setIconName(QStringLiteral("right.svg"), 0.5);
    m_leftButton = makeArrowButton(m_leftAction, this);
    m_rightButton = makeArrowButton(m_rightAction, this);
    connect(m_leftAction, &QAction::triggered, this, [this] { moveWidgetBy(scrollStep); });
    connect(m_rightAction, &QAction::triggered, this, [this] { moveWidgetBy(-scrollStep); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_leftButton);
    layout->addWidget(m_viewport);
    layout->addWidget(m_rightButton);
}

void WidgetScrollArea::moveWidgetTo(int x)
{
    if (!m_content)
        return;
    // With a viewport of 200 and a content of 300, x runs from -100 to 0. A content of 150 would
    // give 50, so the minimum with 0 pins it to the left and keeps the bounds in order for
    // std::clamp.
    const int lowest = std::min(0, m_viewport->width() - m_content->width());
    m_content->move(std::clamp(x, lowest, 0), 0);

    // The content moved under a resting cursor, so hover looks must follow it.
    const QWidget* hovered = QApplication::widgetAt(QCursor::pos());
    const auto children = m_content->findChildren<QWidget*>();
    for (QWidget* child : children)
        child->setAttribute(Qt::WA_UnderMouse, child == hovered);
    updateButtons();
}

void WidgetScrollArea::moveWidgetBy(int dx)
{
    if (m_content)
        moveWidgetTo(m_content->x() + dx);
}

void WidgetScrollArea::scrollToEnd()
{
    if (m_content)
        moveWidgetTo(m_viewport->width() - m_content->width());
}

void WidgetScrollArea::updateButtons()
{
    if (!m_content)
        return;
    // The buttons take their enabled state from their actions.
    m_leftAction->setEnabled(m_content->x() < 0);
    m_rightAction->setEnabled(m_content->x() + m_content->width() > m_viewport->width());
}

bool WidgetScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (m_content && watched == m_content) {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // The content already has its new width here: growing from 300 to 360 moves it by -60,
            // so its right end stays put.
            if (m_stickToRightEdge)
                moveWidgetBy(resize->oldSize().width() - resize->size().width());
            updateGeometry();
            // Inside a layout the layout sizes the area; resizing it here as
            // well would move the content on the way.
            if (!parentWidget() || !parentWidget()->layout())
                adjustSize();
            updateButtons();
        } else if (event->type() == QEvent::LayoutRequest) {
            // No layout sizes the content, so it is fitted by hand; the Resize this causes takes
            // the branch above.
            m_content->adjustSize();
        }
    } else if (watched == m_viewport && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        const int d = resize->size().width() - resize->oldSize().width();
        // Not sticking, a viewport grown from 200 to 250 moves a content of 300 from -100 to -50,
        // so no gap opens at the right.
        if (m_stickToRightEdge ? d <= 0 : d >= 0)
            moveWidgetBy(d);
    }
    return QWidget::eventFilter(watched, event);
}

QSize WidgetScrollArea::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QSize();
}

void WidgetScrollArea::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() != Qt::NoModifier) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPoint pixels = event->pixelDelta();
    // Without a pixel delta the angle counts: a usual notch of 120 gives 60, the same as
    // scrollStep.
    moveWidgetBy(pixels.isNull() ? event->angleDelta().y() / 2 : pixels.x());
    event->accept();
}

void WidgetScrollArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The area's own width is compared, since showing the buttons narrows the viewport and the
    // answer would then depend on itself.
    const bool overflows = m_content && width() < m_content->width();
    m_leftButton->setVisible(overflows);
    m_rightButton->setVisible(overflows);
    updateButtons();
}

}
