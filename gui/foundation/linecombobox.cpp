#include "gui/foundation/linecombobox.h"

#include "gui/foundation/guiutils.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/preferences.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace OB {

LineComboBox::LineComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setCurrentIndex(-1);
    // The application object keeps the wheel from the program's combo boxes;
    // filtering here rather than for every event of the application keeps the
    // cost off all other events.
    if (QCoreApplication* application = QCoreApplication::instance())
        installEventFilter(application);
}

QSize LineComboBox::sizeHint() const
{
    return QSize(QComboBox::sizeHint().width(), Preferences::baseWidgetHeight());
}

QSize LineComboBox::minimumSizeHint() const
{
    return QSize(std::max(QComboBox::minimumSizeHint().width(), LineEdit::minimumTextWidth(this)),
                 Preferences::baseWidgetHeight());
}

void LineComboBox::keyPressEvent(QKeyEvent* event)
{
    // The first Down over an edited first item goes back to that item instead
    // of skipping past it to the second.
    if (event->key() == Qt::Key_Down && GuiUtils::hasNoModifier(event) && currentIndex() == 0 && count() > 0
        && currentText() != itemText(0)) {
        setCurrentIndex(0);
        setEditText(itemText(0));
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}
