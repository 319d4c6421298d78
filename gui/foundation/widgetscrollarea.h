#pragma once

#include <QPointer>
#include <QWidget>

namespace OB {

class Action;
class ActionButton;

// A row wider than its place (the folder buttons of a panel): scrolled with
// arrow buttons at its ends and with the wheel, optionally keeping its right
// end in view while the row grows.
class WidgetScrollArea : public QWidget
{
    Q_OBJECT

public:
    WidgetScrollArea(QWidget* content, QWidget* parent);

    // Takes effect at the next resize of the content or the viewport.
    void setStickToRightEdge(bool stick) { m_stickToRightEdge = stick; }
    bool sticksToRightEdge() const { return m_stickToRightEdge; }

    QWidget* content() const { return m_content; }
    QWidget* viewport() const { return m_viewport; }
    ActionButton* leftButton() const { return m_leftButton; }
    ActionButton* rightButton() const { return m_rightButton; }

    void moveWidgetTo(int x);
    void moveWidgetBy(int dx);
    void scrollToEnd();
    void updateButtons();

    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_content;
    QWidget* m_viewport;
    Action* m_leftAction;
    Action* m_rightAction;
    ActionButton* m_leftButton;
    ActionButton* m_rightButton;
    bool m_stickToRightEdge = false;
};

}
