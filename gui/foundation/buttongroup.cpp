/*
 * Builds a strip of checkable buttons and sends clicks, arrow keys and window shortcuts through
 * setCurrentIndex(), the one place that changes m_currentIndex. That method first makes the
 * checked states match the index, then emits indexChanged() if the index is a new one.
 */
#include "gui/foundation/buttongroup.h"

#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/widthequalizer.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QShortcut>

namespace OB {

ButtonGroup::ButtonGroup(int count, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                             : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto* equalizer = new WidthEqualizer(this);
    for (int i = 0; i < count; ++i) {
        auto* button = new LinePushButton(this);
        // The buttons refuse focus so that the group itself holds it and its keyPressEvent() gets
        // Up and Down.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        connect(button, &QPushButton::clicked, this, &ButtonGroup::onButtonClicked);
        m_buttons.append(button);
        m_layout->addWidget(button);
        button->setWidthEqualizer(equalizer);
    }

    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, &ButtonGroup::activateNext);
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, &ButtonGroup::activatePrevious);
}

void ButtonGroup::setCurrentIndex(int index)
{
    // Runs even for an unchanged index: a click on the current button has just unchecked it, and
    // this loop checks it again before the early return.
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (LinePushButton* button = m_buttons.at(i))
            button->setChecked(i == index);
    }
    if (index == m_currentIndex)
        return;
    // Stored before the signal, so a slot that calls currentIndex() reads the new page.
    m_currentIndex = index;
    emit indexChanged(index);
}

void ButtonGroup::setLabels(const QList<QString>& labels)
{
    // Surplus labels are ignored, and buttons beyond the end of the list keep their text.
    const qsizetype n = std::min(labels.size(), m_buttons.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (LinePushButton* button = m_buttons.at(i))
            button->setText(labels.at(i));
    }
}

void ButtonGroup::activateNext()
{
    // With three buttons, 2 steps to (2 + 1) % 3 = 0, and the initial -1 steps to 0.
    setCurrentIndex((m_currentIndex + 1) % count());
}

void ButtonGroup::activatePrevious()
{
    // Adding count() keeps the left operand from going negative at the first page: with three
    // buttons, 0 gives (0 + 3 - 1) % 3 = 2.
    setCurrentIndex((m_currentIndex + count() - 1) % count());
}

QAbstractButton* ButtonGroup::checkedButton() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_buttons.size())
        return nullptr;
    return m_buttons.at(m_currentIndex);
}

void ButtonGroup::checkButton(int index)
{
    // value() yields a null pointer for an index out of range, which makes the call do nothing.
    if (LinePushButton* button = m_buttons.value(index))
        button->setChecked(true);
}

void ButtonGroup::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

void ButtonGroup::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        activatePrevious();
        break;
    case Qt::Key_Down:
        activateNext();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ButtonGroup::onButtonClicked()
{
    // A second click would uncheck the button: the group checks it again.
    setCurrentIndex(int(m_buttons.indexOf(qobject_cast<LinePushButton*>(sender()))));
}

}
