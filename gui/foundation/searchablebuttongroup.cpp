/*
 * Joins a row of page buttons with a search field so that one of the two is in effect at a time. A
 * button change is saved to the settings, and a text change switches the buttons off or on again.
 * The enabled state of the button group doubles as the record of whether a search is running, and
 * m_savedIndex holds the page meanwhile. Keys of a registered widget pass the search field's
 * filter before they reach this one.
 */
#include "gui/foundation/searchablebuttongroup.h"

#include "core/tasks/coreobjects.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/foundation/spacing.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QSettings>

#include <algorithm>

namespace OB {

SearchableButtonGroup::SearchableButtonGroup(int count, Qt::Orientation orientation, const QString& settingsKey,
                                             QWidget* parent)
    : QWidget(parent)
    , m_settingsKey(settingsKey)
{
    m_buttonGroup = new ButtonGroup(count, orientation, nullptr);
    m_buttonGroup->setSpacing(Spacing::normal());
    connect(m_buttonGroup, &ButtonGroup::indexChanged, this, &SearchableButtonGroup::onIndexChanged);

    m_searchLineEdit = new SearchLineEdit(nullptr);
    connect(m_searchLineEdit, &QLineEdit::textChanged, this, &SearchableButtonGroup::onSearchTextChanged);

    QBoxLayout* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                                       : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout belongs to this widget, so adding the two parentless children makes this widget
    // their owner.
    layout->addWidget(m_buttonGroup);
    layout->addWidget(m_searchLineEdit);

    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_buttonGroup);

    // The store is outside input: any stored number lands on a page.
    const int stored = CoreObjects::settings()->value(m_settingsKey, 0).toInt();
    // With 4 pages a stored 9 becomes 3 and a stored -2 becomes 0. The count must be at least 1,
    // since clamp needs a lower bound that is not above the upper one.
    m_buttonGroup->setCurrentIndex(std::clamp(stored, 0, count - 1));
}

void SearchableButtonGroup::registerAsEventHandlerFor(QWidget* widget)
{
    widget->installEventFilter(this);
    // Installed last, so it sees the keys first: typing wins over paging.
    widget->installEventFilter(m_searchLineEdit);
}

bool SearchableButtonGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int count = m_buttonGroup->count();
        const int current = m_buttonGroup->currentIndex();
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
            // Paging wraps around. Adding count keeps the left side of % from going negative: on
            // page 0 of 4, (4 + 0 - 1) % 4 gives 3.
            m_buttonGroup->setCurrentIndex((count + current - 1) % count);
            return true;
        case Qt::Key_Right:
            m_buttonGroup->setCurrentIndex((count + current + 1) % count);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchableButtonGroup::onIndexChanged(int index)
{
    // The index -1 means that a search has unchecked the pages. Skipping it leaves the last real
    // page in the settings, even if the program ends during a search.
    if (index != -1)
        CoreObjects::settings()->setValue(m_settingsKey, index);
}

void SearchableButtonGroup::onSearchTextChanged(const QString& text)
{
    // Entered just when a search begins. While the text grows the group is already disabled, so
    // neither branch runs and m_savedIndex is not overwritten with -1.
    if (!text.isEmpty() && m_buttonGroup->isEnabled()) {
        m_savedIndex = m_buttonGroup->currentIndex();
        m_buttonGroup->setCurrentIndex(-1);
        // Disabling the group must not move the focus into the field.
        const Qt::FocusPolicy policy = m_searchLineEdit->focusPolicy();
        if (!m_searchLineEdit->hasFocus())
            m_searchLineEdit->setFocusPolicy(Qt::NoFocus);
        // Qt moves the focus on from a widget that gets disabled, and it passes over a field whose
        // policy is NoFocus at that moment.
        m_buttonGroup->setEnabled(false);
        m_searchLineEdit->setFocusPolicy(policy);
    } else if (text.isEmpty() && !m_buttonGroup->isEnabled()) {
        m_buttonGroup->setCurrentIndex(m_savedIndex);
        m_buttonGroup->setEnabled(true);
        m_savedIndex = -1;
    }
}

}
