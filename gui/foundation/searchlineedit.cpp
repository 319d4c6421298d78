/*
 * A line edit with an icon at its right end: a search sign while it is empty, a clear button while
 * it holds text. It takes keys in two ways, its own through keyPressEvent and those of other
 * widgets through eventFilter, when it is installed there. Keys the filter has no use for return
 * false and go on to the watched widget.
 */
#include "gui/foundation/searchlineedit.h"

#include "gui/foundation/iconlabel.h"

#include <QKeyEvent>

namespace OB {

SearchLineEdit::SearchLineEdit(QWidget* parent)
    : LineEdit(parent)
    , m_searchIcon(new IconLabel(this))
    , m_clearIcon(new IconLabel(this))
{
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);

    m_searchIcon->setCursor(Qt::ArrowCursor);
    m_searchIcon->setStyledIcon(QStringLiteral("find-items.svg"), 0.66);
    m_searchIcon->show();
    m_clearIcon->setCursor(Qt::ArrowCursor);
    m_clearIcon->setStyledIcon(QStringLiteral("clear-filter.svg"), 0.5);
    m_clearIcon->hide();
    connect(m_clearIcon, &IconLabel::clicked, this, &QLineEdit::clear);

    // Typing, clear() and setText() all end up here, so one of the two icons shows at a time and
    // they can share the same place.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchIcon->setVisible(text.isEmpty());
        m_clearIcon->setVisible(!text.isEmpty());
    });
}

bool SearchLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return LineEdit::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString search = text();
    switch (key->key()) {
    case Qt::Key_Escape:
        // The first Escape empties the field and is consumed; the next one finds it empty and
        // reaches the watched widget.
        if (search.isEmpty())
            return false;
        clear();
        return true;
    case Qt::Key_Backspace:
        if (search.isEmpty())
            return false;
        setText(search.left(search.size() - 1));
        return true;
    default:
        break;
    }
    const QString typed = key->text();
    // Arrow keys carry no text, and Return or Tab carry a control character, so they fail this
    // test and keep their meaning in the watched widget.
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        setText(search + typed);
        return true;
    }
    return false;
}

void SearchLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
        && (!text().isEmpty() || hasFocus())) {
        clear();
        clearFocus();
        // An accepted event does not travel on to the parent, so this Escape does not also close a
        // surrounding dialog.
        event->accept();
        return;
    }
    LineEdit::keyPressEvent(event);
}

void SearchLineEdit::resizeEvent(QResizeEvent* event)
{
    LineEdit::resizeEvent(event);
    QMargins margins = textMargins();
    // Reserves the icon's square so that text does not run under it. At 200 by 24 pixels the
    // square starts at x 176 and the margin is 24.
    margins.setRight(height());
    setTextMargins(margins);
    const QRect square(width() - height(), 0, height(), height());
    m_searchIcon->setGeometry(square);
    m_clearIcon->setGeometry(square);
}

}
