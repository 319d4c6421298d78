#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;

namespace OB {

class LinePushButton;

// A page selector: exclusive, checkable, equally wide buttons in a row or a
// column. Up and Down, and Ctrl+Tab and Ctrl+Shift+Tab anywhere in the
// window, step through the pages, wrapping at the ends. No page is current
// until the owner sets one.
class ButtonGroup : public QWidget
{
    Q_OBJECT

public:
    ButtonGroup(int count, Qt::Orientation orientation, QWidget* parent);

    int count() const { return int(m_buttons.size()); }
    int currentIndex() const { return m_currentIndex; }
    // -1 unchecks every button.
    void setCurrentIndex(int index);
    void setLabels(const QList<QString>& labels);
    void activateNext();
    void activatePrevious();
    QAbstractButton* checkedButton() const;
    // Only checks that button: no index change, no signal.
    void checkButton(int index);
    void setSpacing(int spacing);

signals:
    void indexChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onButtonClicked();

    QBoxLayout* m_layout;
    QList<QPointer<LinePushButton>> m_buttons;
    int m_currentIndex = -1;
};

}
