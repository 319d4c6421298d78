/*
 * Turns mouse events of registered buttons into a drag with a small state machine. A plain left
 * press is remembered, a move far enough from it calls startDrag(), and a release or a key ends
 * the drag through reset(). The floating button is itself the state: while it exists isDragging()
 * is true and events go to filterWhileDragging(), otherwise to filterWhileIdle(). Buttons are held
 * by QPointer because they can be deleted in the middle of a drag.
 */
#include "gui/panel/pathbuttondraghandler.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/objectutils.h"
#include "core/services/bookmarks.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/navigator.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/placestoolbar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

namespace OB {

namespace {

// The widget itself or its nearest ancestor of that class.
template <class T>
T* findUp(QWidget* widget)
{
    // A null start gives null, so callers can pass the result of widgetAt() unchecked.
    for (; widget; widget = widget->parentWidget()) {
        if (auto* found = qobject_cast<T*>(widget))
            return found;
    }
    return nullptr;
}

bool isPlainLeft(const QMouseEvent* event)
{
    return event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
}

}

PathButtonDragHandler::PathButtonDragHandler(QObject* parent)
    : QObject(parent)
{
}

PathButtonDragHandler::~PathButtonDragHandler()
{
    delete m_floatingButton.data();
}

void PathButtonDragHandler::registerButton(QAbstractButton* button)
{
    if (PathButtonDragHandler* handler = instance())
        button->installEventFilter(handler);
}

LinePushButton* PathButtonDragHandler::floatingButton() const
{
    return m_floatingButton;
}

void PathButtonDragHandler::reset()
{
    // Must come before the pointer is cleared, as only the button that grabbed the keyboard can
    // give it back.
    if (m_pressedButton)
        m_pressedButton->releaseKeyboard();
    m_pressedButton = nullptr;
    m_pressPos = QPoint();
    // The delete also clears the QPointer, which makes isDragging() false and sends the next event
    // to filterWhileIdle().
    delete m_floatingButton.data();
}

bool PathButtonDragHandler::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button)
        return QObject::eventFilter(watched, event);
    return isDragging() ? filterWhileDragging(event) : filterWhileIdle(button, event);
}

bool PathButtonDragHandler::filterWhileIdle(QAbstractButton* button, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (isPlainLeft(mouse)) {
            m_pressedButton = button;
            // Kept in the button's own coordinates, as it serves twice: as the start of the drag
            // distance and as the point by which the floating button is held.
            m_pressPos = button->mapFromGlobal(mouse->globalPosition()).toPoint();
        }
    } else if (event->type() == QEvent::MouseMove && m_pressedButton) {
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        const QPoint pos = m_pressedButton->mapFromGlobal(global).toPoint();
        // The distance is the sum of both axes: with a start distance of 10, a move by (6, 4)
        // starts the drag and one by (5, 4) does not.
        if ((pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
            startDrag(global.toPoint());
    }
    // Nothing is consumed while idle, so a press without enough movement remains an ordinary
    // click.
    return false;
}

void PathButtonDragHandler::startDrag(const QPoint& globalPos)
{
    auto* floating = new LinePushButton(nullptr);
    floating->setProperty("noMinWidth", true);
    floating->setAttribute(Qt::WA_TranslucentBackground);
    floating->setAttribute(Qt::WA_TransparentForMouseEvents);
    floating->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // A place button keeps its words in a label, so they are read through its own class. Other
    // buttons show the name of the folder stored in their property.
    if (auto* place = qobject_cast<PlacesToolButton*>(m_pressedButton.data()))
        floating->setText(place->text());
    else
        floating->setText(FileNameCodec::displayText(ObjectUtils::dirPathFromObjectProperty(m_pressedButton).name()));
    floating->resize(m_pressedButton->size());
    floating->show();
    // Keeps the grabbed point under the pointer: pressed at (10, 5) in the button and now at (300,
    // 200) on the screen, the copy's corner goes to (290, 195).
    floating->move(globalPos - m_pressPos);
    m_floatingButton = floating;

    // The grab makes every key cancel; without the down state the coming
    // release does not click.
    m_pressedButton->grabKeyboard();
    m_pressedButton->setDown(false);
}

bool PathButtonDragHandler::filterWhileDragging(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        m_floatingButton->move(global - m_pressPos);
        QWidget* under = widgetAt(global);
        bool enabled = findUp<DirListPanel>(under) != nullptr;
        // A panel takes any button, but a bookmark button takes only another bookmark. This sets
        // only the look; onRelease() tests the target again.
        if (!enabled && qobject_cast<BookmarkButton*>(m_pressedButton.data()))
            enabled = findUp<BookmarkButton>(under) != nullptr;
        m_floatingButton->setEnabled(enabled);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (isPlainLeft(mouse))
            onRelease(mouse->globalPosition().toPoint());
        // Releases of other mouse buttons are swallowed as well, but they leave the drag running.
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    // A watched button is about to be deleted, so the grab is released while the pressed button
    // can still be reached. The event is not consumed and the deletion goes on.
    case QEvent::DeferredDelete:
    case QEvent::Shortcut:
        reset();
        return false;
    case QEvent::ContextMenu:
        reset();
        // Consumed, so cancelling a drag with the right button opens no menu.
        return true;
    default:
        return false;
    }
}

void PathButtonDragHandler::onRelease(const QPoint& globalPos)
{
    // The places bar rebuilds its buttons whenever a drive or a bookmark
    // changes, so the dragged one may be gone: then nothing is known to do.
    const QPointer<QAbstractButton> dragged = m_pressedButton;
    // Clears m_pressedButton, which is why a copy was taken. The keyboard is released and the
    // floating button gone before any navigation starts.
    reset();
    if (!dragged)
        return;
    const Path sourceDir = ObjectUtils::dirPathFromObjectProperty(dragged);
    auto* bookmark = qobject_cast<BookmarkButton*>(dragged.data());
    auto* drive = qobject_cast<DriveButton*>(dragged.data());

    QWidget* under = widgetAt(globalPos);
    if (DirListPanel* panel = findUp<DirListPanel>(under)) {
        // Changing the folder can run other code, so the panel gets the focus only if it still
        // exists afterwards.
        QPointer<DirListPanel> guard = panel;
        if (bookmark)
            Operations::goToBookmark(bookmark->text(), panel);
        else if (drive)
            Operations::goToDrive(drive->path(), panel);
        else
            panel->setCurrentDir(sourceDir);
        if (guard)
            guard->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!bookmark)
        return;
    BookmarkButton* target = findUp<BookmarkButton>(under);
    if (!target || target == bookmark)
        return;
    const Path targetDir = ObjectUtils::dirPathFromObjectProperty(target);
    if (sourceDir.isNull() || targetDir.isNull() || sourceDir == targetDir)
        return;
    Bookmarks* bookmarks = CoreObjects::bookmarks();
    // Indexes come from the bookmark list and not from the button order, because the places bar
    // leaves out bookmarks that have a drive button.
    const int from = bookmarks->findIndexByPath(sourceDir);
    const int at = bookmarks->findIndexByPath(targetDir);
    if (from < 0 || at < 0)
        return;
    // A drop on the right half goes behind the target, on the left half before it. Taking the
    // dragged bookmark out shifts the later ones down by one, hence the correction: in A B C D,
    // dropping A on the right half of C gives 3, then 2, for B C A D. Dropping D on the left half
    // of B gives 1 and needs no correction.
    int to = target->mapFromGlobal(globalPos).x() > target->width() / 2 ? at + 1 : at;
    if (to > from)
        --to;
    bookmarks->move(from, to);
}

QWidget* PathButtonDragHandler::widgetAt(const QPoint& globalPos)
{
    // Only the children of the main window are looked at, so the floating button, a window of its
    // own right under the pointer, is never found.
    QWidget* window = Navigator::promptParent();
    return window ? window->childAt(window->mapFromGlobal(globalPos)) : nullptr;
}

}
