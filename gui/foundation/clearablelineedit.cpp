/*
 * Shows the clear icon while the text is not empty and lets a click on it, or Escape, clear the
 * field. Both ways end in textChanged, which hides the icon again.
 */
#include "gui/foundation/clearablelineedit.h"

#include "gui/foundation/iconlabel.h"

#include <QKeyEvent>

namespace OB {

ClearableLineEdit::ClearableLineEdit(QWidget* parent)
    : LineEdit(parent)
    , m_clearIcon(new IconLabel(this))
{
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    // Without its own cursor the icon would inherit the text cursor of the line edit.
    m_clearIcon->setCursor(Qt::ArrowCursor);
    m_clearIcon->setStyledIcon(QStringLiteral("clear-filter.svg"), 0.5);
    m_clearIcon->hide();
    connect(this, &QLineEdit::textChanged, m_clearIcon, [this](const QString& text) {
        m_clearIcon->setVisible(!text.isEmpty());
    });
    connect(m_clearIcon, &IconLabel::clicked, this, &QLineEdit::clear);
}

void ClearableLineEdit::keyPressEvent(QKeyEvent* event)
{
    // An empty field without focus leaves Escape to the window (it closes dialogs).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && (!text().isEmpty() || hasFocus())) {
        clear();
        clearFocus();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ClearableLineEdit::resizeEvent(QResizeEvent* event)
{
    LineEdit::resizeEvent(event);
    const int side = height();
    // Reserves a square at the right end so that text never runs under the icon. A field 200 wide
    // and 24 high gets a right margin of 24 and the icon at x = 176.
    QMargins margins = textMargins();
    margins.setRight(side);
    setTextMargins(margins);
    m_clearIcon->setGeometry(width() - side, 0, side, side);
}

}
