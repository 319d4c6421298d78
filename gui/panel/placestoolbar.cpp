/*
 * Fills a tool bar with buttons for drives and bookmarks and handles their clicks, menus, tooltips
 * and drops. A change of the drives, the bookmarks or the preferences leads to updateButtons(),
 * which discards the whole row and builds a new one, so a pointer to a button is good only until
 * the next change. Each button's events pass through several filters: the bar for menus and
 * tooltips, the drag handler for dragging, and a DirPathDropTarget for drops. The bar and the drag
 * handler learn the folder from a property set in addButton().
 */
#include "gui/panel/placestoolbar.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/objectutils.h"
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/corepreferences.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/spacing.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/pathbuttondraghandler.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>

namespace OB {

PlacesToolBar::PlacesToolBar(Navigator* mainWindow, QWidget* parent)
    : ToolBar(parent)
    , m_mainWindow(mainWindow)
{
    layout()->setSpacing(1);
    connect(CoreObjects::drivesWatcher(), &DrivesWatcher::drivesChanged, this, &PlacesToolBar::updateButtons);
    connect(CoreObjects::bookmarks(), &Bookmarks::changed, this, &PlacesToolBar::updateButtons);
    if (Preferences* preferences = Preferences::instance())
        connect(preferences, &Preferences::changed, this, &PlacesToolBar::updateButtons);
    updateButtons();
}

void PlacesToolBar::updateButtons()
{
    // One layout and one repaint of the new row instead of one per button
    // taken or added: a shown button lays out the whole row again.
    setUpdatesEnabled(false);
    layout()->setEnabled(false);
    // A rebuild may start inside a button's own event (its menu removed its
    // bookmark), so the old buttons live until that event has returned.
    for (PlacesToolButton* button : std::as_const(m_buttons)) {
        // A button waiting for deleteLater() is still a child of the bar, so it is taken out of
        // the layout and hidden now; otherwise it would keep its place beside the new ones.
        layout()->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    if (Preferences::drivesBeforeBookmarks.value()) {
        addDrives();
        addBookmarks();
    } else {
        addBookmarks();
        addDrives();
    }
    // The order matters: activate() does nothing on a disabled layout, and adjustSize() needs the
    // sizes of the new row. Repainting comes back last, when everything is in place.
    layout()->setEnabled(true);
    layout()->activate();
    adjustSize();
    setUpdatesEnabled(true);
}

void PlacesToolBar::addDrives()
{
    const bool hideUnavailable = CorePreferences::hideUnavailableDrives.value();
    for (const DriveInfo& drive : CoreObjects::drivesWatcher()->driveInfos()) {
        // Depending on the preference an unavailable drive is left out here or shown as a disabled
        // button below.
        if (hideUnavailable && !drive.isAvailable())
            continue;
        // A volume's label comes with the volume.
        const QString text = FileNameCodec::displayText(drive.name.isEmpty() ? drive.path.name() : drive.name);
        addButton(text, drive.path, DriveType)->setEnabled(drive.isAvailable());
    }
}

void PlacesToolBar::addBookmarks()
{
    const DrivesWatcher* drives = CoreObjects::drivesWatcher();
    for (const OB::Bookmark& bookmark : CoreObjects::bookmarks()->items()) {
        // A drive's root has its drive button.
        if (!drives->driveExists(bookmark.path))
            addButton(bookmark.name, bookmark.path, BookmarkType);
    }
}

PlacesToolButton* PlacesToolBar::addButton(const QString& text, const Path& path, Type type)
{
    PlacesToolButton* button = type == DriveType ? static_cast<PlacesToolButton*>(new DriveButton(text, path, nullptr))
                                             : new BookmarkButton(text, path, nullptr);
    // Read back by the menu and tooltip code here and by PathButtonDragHandler::onRelease(), which
    // both get only the button.
    ObjectUtils::setPathToObjectProperty(button, path);
    button->installEventFilter(this);
    // The button's constructor has registered it already, but repeating it here has an effect: Qt
    // asks the filter installed last first, and installing one again moves it to the front. The
    // drag handler thus comes before the bar, and a context menu request during a drag cancels the
    // drag instead of opening a menu.
    PathButtonDragHandler::registerButton(button);
    // Owned by the button, so it is deleted along with it.
    new DirPathDropTarget(button, path);
    connect(button, &QAbstractButton::clicked, this, &PlacesToolBar::onButtonClicked);
    layout()->addWidget(button, 1);
    button->show();
    m_buttons.append(button);
    return button;
}

void PlacesToolBar::onButtonClicked()
{
    // Valid only because this slot is called by a button's signal; called directly, it would find
    // no sender and do nothing.
    QObject* button = sender();
    // A click passes no panel, unlike a drag, where the handler passes the panel under the
    // pointer.
    if (auto* bookmark = qobject_cast<BookmarkButton*>(button))
        Operations::goToBookmark(bookmark->text(), nullptr);
    else if (auto* drive = qobject_cast<DriveButton*>(button))
        Operations::goToDrive(drive->path(), nullptr);
}

bool PlacesToolBar::event(QEvent* event)
{
    // A new font or style changes the size hints of the buttons, and the bar has to follow.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        adjustSize();
    return ToolBar::event(event);
}

bool PlacesToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (!qobject_cast<LineToolButton*>(watched))
        return ToolBar::eventFilter(watched, event);
    if (event->type() == QEvent::ContextMenu) {
        openContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos(),
                        ObjectUtils::dirPathFromObjectProperty(watched));
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        showTooltip(static_cast<QHelpEvent*>(event)->globalPos(), ObjectUtils::dirPathFromObjectProperty(watched));
        return true;
    }
    return ToolBar::eventFilter(watched, event);
}

void PlacesToolBar::showTooltip(const QPoint& globalPos, const Path& path)
{
    Operations::showItemToolTip(globalPos, path, false, window());
}

void PlacesToolBar::openContextMenu(const QPoint& globalPos, const Path& path)
{
    // The menu is kept until exec() returns and is deleted right after. A null menu means there is
    // nothing to offer for this path.
    if (const std::unique_ptr<QMenu> menu = createContextMenu(path))
        menu->exec(globalPos);
}

std::unique_ptr<QMenu> PlacesToolBar::createContextMenu(const Path& path)
{
    // A path counts as a bookmark if the entry found for it has a name. One that is neither a
    // bookmark nor an available drive gets no menu, for instance when the drive has gone since the
    // bar was built.
    const bool isBookmark = !CoreObjects::bookmarks()->findByPath(path).name.isEmpty();
    if (!isBookmark && !CoreObjects::drivesWatcher()->driveInfo(path).isAvailable())
        return nullptr;

    auto menu = std::make_unique<QMenu>();
    Navigator* mainWindow = m_mainWindow;
    // The effects capture copies of the path and the window pointers and not the button, which a
    // rebuild may delete while the menu is open. The menu is the context of each connection, so
    // they end together.
    const auto entry = [&menu](const QString& text, auto effect) {
        QObject::connect(menu->addAction(text), &QAction::triggered, menu.get(), effect);
    };
    entry(tr("Open in left panel"), [mainWindow, path] {
        if (DirListPanel* panel = mainWindow ? mainWindow->leftPanel() : nullptr)
            panel->setCurrentDir(path);
    });
    entry(tr("Open in right panel"), [mainWindow, path] {
        if (DirListPanel* panel = mainWindow ? mainWindow->rightPanel() : nullptr)
            panel->setCurrentDir(path);
    });
    menu->addSeparator();
    QWidget* parentWindow = window();
    if (isBookmark) {
        entry(Texts::get(Texts::Id::EditBookmark) + QStringLiteral("..."),
              [path, parentWindow] { Operations::editBookmark(path, parentWindow); });
        entry(tr("Edit all bookmarks") + QStringLiteral("..."),
              [parentWindow] { Operations::showBookmarkPreferences(parentWindow); });
        entry(tr("Remove bookmark"), [path] { CoreObjects::bookmarks()->remove(path); });
        menu->addSeparator();
    }
    entry(Texts::get(Texts::Id::CopyPath), [path] { Operations::copyPathToClipboard(path); });
    entry(Texts::get(Texts::Id::Properties),
          [path, parentWindow] { Operations::showProperties(Paths{path}, parentWindow); });
    return menu;
}

PlacesToolButton::PlacesToolButton(const QString& text, const Path& path, QWidget* parent)
    : LineToolButton(parent)
    , m_path(path)
{
    setAutoRaise(true);
    // Maximum makes the preferred width the upper limit: buttons do not stretch on a wide bar but
    // may shrink on a narrow one, where the label elides.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setProperty("noMinWidth", true);
    PathButtonDragHandler::registerButton(this);

    // The label elides; it lets clicks and drags through to the button.
    m_label = new ElidedLabel(nullptr);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAutomaticToolTip(false);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Never reached by the mouse, so no text to select: without interaction
    // the label keeps no text document, which made every rebuild slow. The
    // text comes after, so that no document is made for it even once.
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setText(text);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int spacing = Spacing::normal();
    if (spacing > 0)
        layout->addSpacing(spacing);
    layout->addWidget(m_label);
    if (spacing > 0)
        layout->addSpacing(spacing);
}

QString PlacesToolButton::text() const
{
    // The words were given to the label only, so the base class has no text of its own to return.
    // Bookmark clicks and drags pass this text on to Operations::goToBookmark().
    return m_label->text();
}

QSize PlacesToolButton::sizeHint() const
{
    // The width comes from the inner layout, since the base class knows nothing of the label; the
    // height stays that of an ordinary line button.
    return QSize(layout()->sizeHint().width(), LineToolButton::sizeHint().height());
}

QSize PlacesToolButton::minimumSizeHint() const
{
    return QSize(layout()->minimumSize().width(), LineToolButton::minimumSizeHint().height());
}

DirPathDropTarget::DirPathDropTarget(QWidget* widget, const Path& path)
    : QObject(widget)
    , m_path(path)
{
    widget->setAcceptDrops(true);
    // Works as a filter, so a widget of any class can take drops without overriding its own event
    // handlers.
    widget->installEventFilter(this);
}

bool DirPathDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Both drag events derive from QDropEvent, so one cast serves them. Qt sends no drop to a
        // widget that has not accepted the drag, so the proposed action is accepted here whatever
        // the data is.
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const Qt::DropAction action = drop->dropAction();
        // Any other action, such as a link, is consumed with nothing done, so the widget does not
        // handle it either.
        if (action != Qt::CopyAction && action != Qt::MoveAction)
            return true;
        // The target is the folder given at construction, and the result of the operation decides
        // whether the widget still sees the event.
        return Operations::dropItems(drop, m_path, action == Qt::MoveAction, widget->window());
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

}
