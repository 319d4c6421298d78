/*
 * Shows a folder's path as a row of overlapping buttons, one for each folder from the drive or
 * root down to the current one. Setting a path throws the old buttons away, builds new ones and
 * then announces the change. Each button carries its path as a property, which clicks, tooltips,
 * menus and drags go back to. A click only emits a signal: the bar shows another folder when its
 * owner sets the path, or when a rename touches it.
 */
#include "gui/panel/dirbuttonbox.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/objectutils.h"
#include "core/paths/pathmapping.h"
#include "core/paths/texts.h"
#include "core/services/broadcast.h"
#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/buttoniconupdater.h"
#include "gui/foundation/navigator.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/operations.h"
#include "gui/panel/pathbuttondraghandler.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMenu>

namespace OB {

namespace {

// How many of the two angles a button has.
int angleCount(const QWidget* button)
{
    // A property that was never set reads as false, so the result runs from 0 to 2.
    return int(button->property("left-angle").toBool()) + int(button->property("right-angle").toBool());
}

}

DirButton::DirButton(QWidget* parent)
    : LinePushButton(parent)
{
}

QSize DirButton::sizeHint() const
{
    // Widens the normal hint to make room for the angles. With a line height of 20, a factor of
    // 0.5 and two angles, that is 20 * (2 * 0.5) * 0.65 = 13 pixels more. The angle properties
    // must be set before the hint is used.
    QSize size = LinePushButton::sizeHint();
    const double angles =
        Preferences::baseLineHeight() * (angleCount(this) * Preferences::angledButtonFactor()) * 0.65;
    size.setWidth(int(size.width() + angles));
    return size;
}

DirButtonBox::DirButtonBox(QWidget* parent)
    : QWidget(parent)
{
    connect(CoreObjects::broadcast(), &Broadcast::itemsRenamed, this, &DirButtonBox::onItemsRenamed);
}

int DirButtonBox::overlap()
{
    // Line height 20 and factor 0.5 give 9 pixels. Placement and size hints both use this value
    // and must go on sharing it, or the row would no longer fit the box.
    return int(Preferences::baseLineHeight() * Preferences::angledButtonFactor() - 1.0);
}

void DirButtonBox::setPath(const Path& path)
{
    // The path is stored first because updateButtons reads it, and the signal comes last so that
    // listeners find the new buttons in place. It is emitted even when the path is the same as
    // before.
    m_path = path;
    updateButtons();
    emit pathChanged(path);
}

void DirButtonBox::setActive(bool active)
{
    // Remembered as well as applied, since buttons made by a later rebuild take their state from
    // it.
    m_active = active;
    for (DirButton* button : std::as_const(m_buttons))
        button->setDefault(active);
}

void DirButtonBox::updateButtons()
{
    // A click that changes the folder rebuilds while the clicked button is
    // still handling its mouse event.
    for (DirButton* button : std::as_const(m_buttons)) {
        // Deletion waits for the event loop, so the old button is hidden now to keep it from
        // showing among the new ones.
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();

    // From the current folder up to its drive's root, or to "/".
    struct Folder
    {
        Path path;
        QString name;
    };
    QList<Folder> folders;
    const DrivesWatcher* drives = CoreObjects::drivesWatcher();
    Path folder = m_path;
    // Climbs from the current folder and prepends, which leaves the topmost folder first. If a
    // drive is found at /mnt/data, the path /mnt/data/docs gives two buttons, the drive's name and
    // docs, and /mnt does not appear. A null path gives no buttons.
    for (int step = 0; step < m_path.depth() && !folder.isNull(); ++step) {
        const DriveInfo drive = drives->driveInfo(folder);
        if (!drive.path.isNull()) {
            folders.prepend({folder, folder.isRoot() ? folder.name() : drive.name});
            break;
        }
        folders.prepend({folder, folder.name()});
        folder = folder.parent();
    }

    for (const Folder& entry : std::as_const(folders)) {
        auto* button = new DirButton(this);
        button->setProperty("noMinWidth", true);
        button->setProperty("right-angle", true);
        // The first button has nothing to its left and so gets a single angle, the others two.
        if (!m_buttons.isEmpty())
            button->setProperty("left-angle", true);
        // Clicking a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setDefault(m_active);
        button->installEventFilter(this);

        QString text = FileNameCodec::displayText(entry.name);
        // A single ampersand in a button's text marks a shortcut letter and is not drawn. Doubled,
        // it shows as itself: R&D is set as R&&D.
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QString icon;
        if (entry.path.isArchiveRoot())
            icon = QStringLiteral("archive.svg");
        else if (!entry.path.isArchived() && FileSystem::getPathInfo(entry.path).isSymLink())
            icon = QStringLiteral("link.svg");
        if (!icon.isEmpty()) {
            new ButtonIconUpdater(button, icon, 1.0);
            text.prepend(QLatin1Char(' '));
        }
        button->setText(text);

        ObjectUtils::setPathToObjectProperty(button, entry.path);
        connect(button, &QPushButton::clicked, this, &DirButtonBox::onButtonClicked);
        PathButtonDragHandler::registerButton(button);
        m_buttons.append(button);
        // Needed because a child created after its parent became visible stays hidden until shown.
        button->show();
    }
    layoutButtons();
    resize(sizeHint());
}

void DirButtonBox::layoutButtons()
{
    const int d = overlap();
    int x = 0;
    // Each button starts d pixels before the previous one ends. Widths 50, 60 and 40 with an
    // overlap of 9 start at 0, 41 and 92 and end at 132, which is also the width hintOfButtons
    // computes: 150 - 9 * 2.
    for (DirButton* button : std::as_const(m_buttons)) {
        const QSize size = button->sizeHint();
        button->setGeometry(x, 0, size.width(), size.height());
        x += size.width() - d;
    }
}

QSize DirButtonBox::hintOfButtons(QSize (QWidget::*hint)() const) const
{
    int width = 0;
    int height = 0;
    for (const DirButton* button : m_buttons) {
        // A call through a pointer to a virtual member still reaches the override, so the room for
        // the angles in DirButton::sizeHint is counted.
        const QSize size = (button->*hint)();
        width += size.width();
        height = std::max(height, size.height());
    }
    // With no buttons this leaves d pixels, which keeps the bar from collapsing.
    return QSize(width - overlap() * (int(m_buttons.size()) - 1), height);
}

QSize DirButtonBox::sizeHint() const
{
    return hintOfButtons(&QWidget::sizeHint);
}

QSize DirButtonBox::minimumSizeHint() const
{
    return hintOfButtons(&QWidget::minimumSizeHint);
}

bool DirButtonBox::event(QEvent* event)
{
    switch (event->type()) {
    // No layout object manages the buttons, so they are placed again here when one of them reports
    // a changed size.
    case QEvent::LayoutRequest:
        layoutButtons();
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        resize(sizeHint());
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool DirButtonBox::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ToolTip) {
        // The tooltip is made from the button's path when it is asked for. Returning true keeps
        // the button from handling the event as well.
        Operations::showItemToolTip(static_cast<QHelpEvent*>(event)->globalPos(),
                                    ObjectUtils::dirPathFromObjectProperty(button), false, window());
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        openContextMenu(ObjectUtils::dirPathFromObjectProperty(button));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DirButtonBox::openContextMenu(const Path& path)
{
    QMenu menu(this);
    // The entries hold their own copy of the path, so they do not depend on the button, which a
    // rebuild may remove while the menu is open.
    menu.addAction(Texts::get(Texts::Id::GoTo), this, [path] {
        Navigator* navigator = Navigator::instance();
        if (!navigator)
            return;
        navigator->goToPath(path);
        WidgetUtils::activateWindow(navigator->promptWindow());
    });
    menu.addAction(Texts::get(Texts::Id::CopyPath), this, [path] { Operations::copyPathToClipboard(path); });
    menu.addAction(Texts::get(Texts::Id::Properties), this, [this, path] { Operations::showProperties({path}, window()); });
    menu.exec(QCursor::pos());
}

void DirButtonBox::onButtonClicked()
{
    // sender() is valid only while a signal is being delivered, so this slot must not be called
    // directly.
    emit dirActivated(ObjectUtils::dirPathFromObjectProperty(sender()));
}

void DirButtonBox::onItemsRenamed(const PathMapping& mapping)
{
    // A null result means there is no new path to show, and the bar stays as it is. Otherwise
    // setPath rebuilds the buttons and listeners hear of the new path as after any other change.
    const Path renamed = mapping.applyTo(m_path);
    if (!renamed.isNull())
        setPath(renamed);
}

}
