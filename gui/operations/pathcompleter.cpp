/*
 * Runs the completion popup of a line edit. Each edit by the user goes through showPopup, which
 * has the model rebuild its rows and then sizes and shows the popup with a fitting row made
 * current. A listing that arrives later takes the same path through showRows, but only while
 * m_popupWanted is set. Keys pressed in the open popup are caught by the event filter, which moves
 * the list, completes, activates or closes, and sends the rest to the edit. Activating a row ends
 * in pathActivated or, for the search row, in searchRequested.
 */
#include "pathcompleter.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace OB {

PathCompleter::PathCompleter(PathCompletionScope scope, bool offerSearch, QLineEdit* edit)
    : QObject(edit),
      m_edit(edit),
      m_popup(new QWidget(edit, Qt::Popup)),
      m_view(new QListView(m_popup)),
      m_model(new PathCompleterModel(scope, offerSearch, this))
{
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_view->setProperty("noBorderRadius", true);
    m_view->setMinimumHeight(0);
    // The popup's height is set from the rows; the list's own minimum must not pad it.
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setTextElideMode(Qt::ElideMiddle);
    // One line each: thousands of rows are laid out without measuring each.
    m_view->setUniformItemSizes(true);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->verticalScrollBar()->setAutoFillBackground(true);
    m_view->verticalScrollBar()->setBackgroundRole(QPalette::Base);
    m_view->setModel(m_model);

    // textEdited is not emitted by setText(), so writing a chosen path into the edit does not
    // reopen the popup; complete() calls showPopup itself for that reason.
    connect(edit, &QLineEdit::textEdited, this, &PathCompleter::showPopup);
    connect(m_model, &PathCompleterModel::completionArrived, this, &PathCompleter::onCompletionArrived);
    connect(m_view, &QListView::activated, this, &PathCompleter::onCurrentActivated);
    connect(m_view, &QListView::clicked, this, &PathCompleter::onCurrentActivated);

    edit->installEventFilter(this);
    m_popup->installEventFilter(this);
    m_view->installEventFilter(this);
    updatePlaceholderText();
}

PathCompleter::PathCompleter(bool offerSearch, QLineEdit* edit)
    : PathCompleter(PathCompletionScope::Dirs, offerSearch, edit)
{
}

// The popup belongs to the edit and outlives this object while the edit is
// torn down; its last events must not reach a deleted filter.
PathCompleter::~PathCompleter()
{
    m_popup->removeEventFilter(this);
    m_view->removeEventFilter(this);
    if (m_edit)
        m_edit->removeEventFilter(this);
}

void PathCompleter::showPopup()
{
    if (!m_edit)
        return;
    // Set even if there are no rows yet: with a folder still being listed the popup stays hidden,
    // and onCompletionArrived needs this flag to show it later.
    m_popupWanted = true;
    m_model->updateCompletion(m_edit->text(), m_historyPreferred);
    showRows();
}

void PathCompleter::onCompletionArrived()
{
    if (m_popupWanted && m_edit)
        showRows();
}

void PathCompleter::showRows()
{
    const int rows = m_model->rowCount();
    if (rows == 0) {
        // Hidden, not closed: a Close event would make eventFilter clear m_popupWanted, and rows
        // that come later would stay out of sight.
        m_popup->hide();
        return;
    }

    // Only the first word counts, because the model treats spaces as wildcards: "pro fil" looks
    // for a name like "pro". Splitting an empty name part still yields one empty string, so
    // constFirst() has an element to return.
    setCurrentRow(rowForWord(m_model->namePart().split(QLatin1Char(' ')).constFirst()));

    const QPoint topLeft = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    // The popup grows with its rows up to m_maxVisibleItems, and the list scrolls beyond that.
    // With rows 20 pixels high, 3 rows give 66 and 50 rows give 206.
    const int height = m_view->sizeHintForRow(0) * qMin(rows, m_maxVisibleItems) + 6;
    m_popup->setGeometry(topLeft.x(), topLeft.y(), m_edit->width(), height);
    if (!m_popup->isVisible()) {
        m_popup->setFocusProxy(m_view);
        m_popup->show();
    }
}

// The rows come in listing order: a name equal to the word ("a") wins over
// one that only starts with it ("ab", listed first), an exact match of case
// over one that differs in case.
int PathCompleter::rowForWord(const QString& word) const
{
    if (word.isEmpty())
        return 0;
    const int rows = m_model->rowCount();
    int sameIgnoringCase = -1;
    int startsWith = -1;
    // The weaker matches keep just their first row, while an exact one returns at once. For "AB"
    // and the names "abc", "ab", "AB", startsWith becomes 0, sameIgnoringCase 1, and the third
    // name returns 2.
    for (int row = 0; row < rows; ++row) {
        const QString name = m_model->path(row).name();
        if (name == word)
            return row;
        if (sameIgnoringCase < 0 && name.compare(word, Qt::CaseInsensitive) == 0)
            sameIgnoringCase = row;
        else if (startsWith < 0 && name.startsWith(word, Qt::CaseInsensitive))
            startsWith = row;
    }
    if (sameIgnoringCase >= 0)
        return sameIgnoringCase;
    return startsWith >= 0 ? startsWith : 0;
}

void PathCompleter::complete()
{
    if (!m_edit)
        return;
    // Without a current index the row is -1, for which the model gives a null path, so the test
    // below covers that case as well.
    const Path path = m_model->path(m_view->currentIndex().row());
    // The search row has no path: writing it would erase what was typed.
    if (path.isNull())
        return;
    m_edit->setText(path.toFormattedPath());
    showPopup();
}

void PathCompleter::close()
{
    // Cleared first, so that a listing that comes after the closing does not bring the popup back.
    m_popupWanted = false;
    m_popup->close();
}

void PathCompleter::setHistoryPreferred(bool preferred)
{
    m_historyPreferred = preferred;
    updatePlaceholderText();
    // This refreshes the rows only; it neither opens the popup nor fits its height to the new
    // count.
    if (m_edit)
        m_model->updateCompletion(m_edit->text(), m_historyPreferred);
}

void PathCompleter::highlightPathInPopup(const Path& path)
{
    const int row = m_model->findPath(path);
    if (row >= 0)
        setCurrentRow(row);
}

void PathCompleter::updatePlaceholderText()
{
    if (!m_edit)
        return;
    m_edit->setPlaceholderText(m_historyPreferred ? tr("Press Space to display drives and bookmarks")
                                                  : tr("Press Space to display recently used folders"));
}

void PathCompleter::setCurrentRow(int row)
{
    // Listeners on the selection model hear nothing of a row that is set from code.
    const QSignalBlocker blocker(m_view->selectionModel());
    m_view->setCurrentIndex(m_model->index(row));
}

void PathCompleter::onCurrentActivated()
{
    if (!m_edit)
        return;
    const int row = m_view->currentIndex().row();
    if (row < 0)
        return;
    const QString search = m_model->searchOffered();
    // The model appends the search row last, so with 5 rows and a search on offer it is row 4. The
    // edit's text and the popup are left alone in this case.
    if (!search.isEmpty() && row == m_model->rowCount() - 1) {
        emit searchRequested(search);
        return;
    }
    const QString text = m_model->path(row).toFormattedPath();
    m_edit->setText(text);
    close();
    // Emitted last, when the edit already holds the path and the popup is closed, so a slot finds
    // both in their final state.
    emit pathActivated(text);
}

bool PathCompleter::eventFilter(QObject* watched, QEvent* event)
{
    // Closed by the toolkit too, on a click elsewhere: rows that come later stay out of sight.
    if (watched == m_popup && event->type() == QEvent::Close)
        m_popupWanted = false;
    if (watched == m_popup || watched == m_view)
        return filterPopupEvent(event);
    if (watched == m_edit)
        return filterEditEvent(event);
    return false;
}

bool PathCompleter::filterPopupEvent(QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_edit)
        return false;
    if (!m_popup->isVisible()) {
        // The popup hid (its rows went while a folder is listed) after the
        // window system had sent it this key: the key goes where keys go now.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != m_popup && focus != m_view)
            QApplication::sendEvent(focus, event);
        return true;
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    switch (keyEvent->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The key is consumed after this, so Tab closes the popup without moving the focus to
        // another widget.
        close();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onCurrentActivated();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The list moves its current row itself; this filter sees the copy
        // again and must let it through.
        QKeyEvent copy(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(), keyEvent->text());
        m_view->removeEventFilter(this);
        QApplication::sendEvent(m_view, &copy);
        m_view->installEventFilter(this);
        break;
    }
    case Qt::Key_Right:
        // Right completes only from the end of the text: in "ab" with the cursor at 2 it takes the
        // current row, at 1 it just moves the cursor.
        if (m_edit->cursorPosition() == m_edit->text().size()) {
            complete();
            break;
        }
        QApplication::sendEvent(m_edit, event);
        break;
    default:
        // The edit's own filter sees this event too, so its Ctrl+Backspace and Ctrl+Delete work
        // while the popup is open, and typed characters rebuild the rows through textEdited.
        QApplication::sendEvent(m_edit, event);
        break;
    }
    return true;
}

bool PathCompleter::filterEditEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // An exact comparison: with Shift held as well, the key takes its usual way to the edit.
        const bool ctrlAlone = keyEvent->modifiers() == Qt::ControlModifier;
        if (ctrlAlone && keyEvent->key() == Qt::Key_Backspace) {
            deleteLastComponent();
            return true;
        }
        if (ctrlAlone && keyEvent->key() == Qt::Key_Delete) {
            deleteToEnd();
            return true;
        }
        if ((keyEvent->key() == Qt::Key_Up || keyEvent->key() == Qt::Key_Down) && !m_popup->isVisible()) {
            showPopup();
            return true;
        }
        return false;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Showing the popup itself takes the focus from the edit. Swallowing that event keeps the
        // edit looking focused and, above all, keeps the close() below from shutting the popup as
        // it opens.
        if (reason == Qt::PopupFocusReason)
            return true;
        close();
        return false;
    }
    case QEvent::FocusIn:
        // The selection waits for the event loop because the mouse press that brought the focus is
        // handled after this event and would clear it again.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, m_edit, &QLineEdit::selectAll);
        return false;
    default:
        return false;
    }
}

// Removes the last part of the path along with its trailing separator: "/a/b/" becomes "/a/", then
// "/", then an empty text. Converting the separators swaps single characters, so positions found
// in the copy are valid in the edit.
void PathCompleter::deleteLastComponent()
{
    const QString text = QDir::fromNativeSeparators(m_edit->text());
    int separator = -1;
    // The search starts before the trailing slash. For a lone "/" that start would be -1, which
    // lastIndexOf takes as the last character, and the slash would find itself; hence the size
    // test.
    if (text.endsWith(QLatin1Char('/')))
        separator = text.size() >= 2 ? text.lastIndexOf(QLatin1Char('/'), text.size() - 2) : -1;
    else
        separator = text.lastIndexOf(QLatin1Char('/'));
    const int start = separator + 1;
    if (start >= text.size())
        return;
    // Selecting and deleting keeps the edit's undo history, which setText() would discard.
    m_edit->setSelection(start, text.size() - start);
    m_edit->del();
}

void PathCompleter::deleteToEnd()
{
    // With a selection the cut starts at its beginning, wherever the cursor is: "cd" selected in
    // "abcdef" leaves "ab".
    const int start = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    const int length = m_edit->text().size() - start;
    if (length <= 0)
        return;
    m_edit->setSelection(start, length);
    m_edit->del();
}

}
