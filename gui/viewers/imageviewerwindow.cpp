/*
 * Runs a window that shows one image out of a list, steps through the list by key, wheel, swipe or
 * slideshow, and starts file operations on the shown image. A step goes through goToImage, which
 * moves the index and starts a zero-delay timer; loadFile then has the file watcher load the path,
 * hands the result to the view and refreshes title, actions and status bar. The watcher also
 * reports back when the shown file changes or disappears, which reloads it or moves on to a
 * neighbour. The index says where the user is in the list, the watcher's path which file was
 * loaded last, and the two may differ until the timer fires. One toolbar and one status widget are
 * moved between panels around the view and overlays on top of it as full screen is switched, and
 * an idle timer hides the overlays and the cursor.
 */
#include "gui/viewers/imageviewerwindow.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/texts.h"
#include "core/paths/textsearchparams.h"
#include "core/services/command.h"
#include "core/services/commands.h"
#include "core/services/corepreferences.h"
#include "core/services/preferredsorting.h"
#include "core/services/renameutils.h"
#include "core/services/translator.h"
#include "core/tasks/deleteitemstask.h"
#include "gui/foundation/action.h"
#include "gui/foundation/actionbutton.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/messagedialogs.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/toolbar.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowstatepersistor.h"
#include "gui/operations/operations.h"
#include "gui/operations/renameitemdialog.h"
#include "gui/preferences/imageviewerpreferences.h"
#include "gui/preferences/imageviewerpreferencespage.h"
#include "gui/tasks/taskmanager.h"
#include "gui/viewers/deleteimagedialog.h"
#include "gui/viewers/imageview.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace OB {

namespace {

ImageViewerPreferences* preferences()
{
    return ImageViewerPreferences::instance();
}

// Builds texts such as "Lock zoom: On" for the checkable actions. The state is part of the text,
// so it has to be built again after each toggle as well as after a change of language.
QString onOff(const QString& name, bool on)
{
    return QStringLiteral("%1: %2").arg(name, Texts::get(on ? Texts::Id::On : Texts::Id::Off));
}

// The entry is a pointer to a member of ShortcutManager, and the action gets the address of the
// manager's own shortcut, not a copy. Without a manager the action keeps the keys it was created
// with.
void bindTo(Action* action, Shortcut ShortcutManager::*entry)
{
    if (ShortcutManager* manager = ShortcutManager::instance())
        action->bindShortcut(&(manager->*entry));
}

// The layout is installed on the panel although it is still empty, because updateWindow later
// reaches it through layout() to move the toolbar or the status widget in. The parent owns the
// panel.
QWidget* makePanel(QWidget* parent, int margin)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    return panel;
}

// A timer counts int milliseconds, but the page offers delays up to the
// largest int of seconds: those wait as long as a timer can.
int timerInterval(qint64 seconds, qint64 extraMilliseconds = 0)
{
    // The product is formed in 64 bits and cut afterwards: 5 seconds plus 500 ms give 5500, while
    // 2147483647 seconds give 2147483647000, which is cut to 2147483647 ms, a little under 25
    // days. A negative sum becomes 0.
    return int(std::clamp<qint64>(seconds * 1000 + extraMilliseconds, 0, std::numeric_limits<int>::max()));
}

// The two stretches share the spare width equally, which keeps the widget in the middle at its own
// size. The row has no parent until the caller adds it to another layout.
QHBoxLayout* centredRow(QWidget* widget)
{
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

}

// Builds the widgets, then the toolbar actions, and only then calls what depends on them:
// retranslateUi and updateActions use the action members, and updateWindow uses the toolbar and
// its buttons. New set-up code that touches an action has to come after prepareToolBarActions.
ImageViewerWindow::ImageViewerWindow()
    : m_centralWidget(new QWidget(this))
    , m_statusWidget(new QWidget(this))
    , m_imageView(new ImageView(m_centralWidget))
    , m_topPanel(makePanel(m_centralWidget, Spacing::small()))
    , m_notificationLabel(new QLabel(m_imageView))
    , m_bottomPanel(makePanel(m_centralWidget, 0))
    , m_topOverlay(makePanel(m_imageView, Spacing::small()))
    , m_bottomOverlay(makePanel(m_imageView, 0))
    , m_sizeLabel(new LineLabel(m_statusWidget))
    , m_modifiedLabel(new LineLabel(m_statusWidget))
    , m_dimensionsLabel(new LineLabel(m_statusWidget))
    , m_positionLabel(new LineLabel(m_statusWidget))
    , m_zoomLabel(new LineLabel(m_statusWidget))
    , m_nameLabel(new LineLabel(m_statusWidget))
    // A child like the window's timers: its polling is part of the window.
    , m_fileWatcher(this, this)
    , m_slideshowTimer(this)
    , m_finishTimer(this)
    , m_idleTimer(this)
    , m_notificationTimer(this)
    , m_loadTimer(this)
{
    // Single-shot, so a slideshow goes on only because goToImage starts the timer again for the
    // next step, and a later start of the idle or notification timer simply moves its end back.
    for (QTimer* timer : {&m_slideshowTimer, &m_finishTimer, &m_idleTimer, &m_notificationTimer, &m_loadTimer})
        timer->setSingleShot(true);

    connect(&m_fileWatcher, &FileWatcher::fileChanged, this, &ImageViewerWindow::onCurrentFileChanged);
    connect(&m_fileWatcher, &FileWatcher::fileRemoved, this, &ImageViewerWindow::onCurrentFileRemoved);
    connect(&m_loadTimer, &QTimer::timeout, this, &ImageViewerWindow::loadFile);
    connect(&m_notificationTimer, &QTimer::timeout, m_notificationLabel, &QWidget::hide);
    connect(&m_idleTimer, &QTimer::timeout, this, &ImageViewerWindow::setIdleMode);
    connect(&m_slideshowTimer, &QTimer::timeout, this, &ImageViewerWindow::slideshowNextImage);
    connect(&m_finishTimer, &QTimer::timeout, this, &ImageViewerWindow::finishSlideshow);

    for (QWidget* overlay : {m_topOverlay, m_bottomOverlay}) {
        WidgetUtils::setWidgetHandlesZoom(overlay, false);
        // The overlays lie on top of the picture, so they need a filled background or the image
        // would show through between the buttons and labels.
        overlay->setAutoFillBackground(true);
        overlay->setBackgroundRole(QPalette::Window);
        overlay->hide();
    }

    m_notificationLabel->hide();
    m_notificationLabel->setObjectName(QStringLiteral("notification"));
    m_notificationLabel->setTextFormat(Qt::PlainText);
    m_notificationLabel->setMargin(Spacing::large());
    m_notificationLabel->setAutoFillBackground(true);
    m_notificationLabel->setBackgroundRole(QPalette::Window);

    // The application-wide zoom keys must leave the picture's zoom alone.
    WidgetUtils::setWidgetHandlesZoom(m_imageView, true);
    m_imageView->setAutoFillBackground(true);
    m_imageView->setBackgroundRole(QPalette::Base);
    // The filter sees the view's keys, wheel and mouse events before the view does, which lets the
    // window turn them into steps through the list while there is nothing to scroll.
    m_imageView->installEventFilter(this);
    connect(m_imageView, &ImageView::zoomChanged, this, &ImageViewerWindow::updateStatusBar);
    // Swiping left goes forward, as if the next picture were pulled in from the right. At either
    // end goToImage clamps the index and nothing happens.
    connect(m_imageView, &ImageView::swipedLeft, this, [this] {
        goToImage(m_currentIndex + 1);
        startIdleModeTimer();
    });
    connect(m_imageView, &ImageView::swipedRight, this, [this] {
        goToImage(m_currentIndex - 1);
        startIdleModeTimer();
    });
    if (ImageViewerPreferences* values = preferences()) {
        m_imageView->setFadeMilliseconds(values->fadeOutMilliseconds.value());
        connect(values, &ImageViewerPreferences::changed, this,
            &ImageViewerWindow::onImageViewerPreferencesChanged);
    }

    // A layout on the view itself makes the overlays and the notification float over the picture:
    // one bar at the top, the other at the bottom, and the notification just above the lower one.
    // The stretch between them takes the remaining height.
    auto* viewLayout = new QVBoxLayout(m_imageView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    viewLayout->addLayout(centredRow(m_topOverlay));
    viewLayout->addStretch(1);
    viewLayout->addLayout(centredRow(m_notificationLabel));
    if (Spacing::large() > 0)
        viewLayout->addSpacing(Spacing::large());
    viewLayout->addLayout(centredRow(m_bottomOverlay));

    // In a window the two panels take their own rows above and below the view. When updateWindow
    // hides them for full screen, the view gets their height as well.
    auto* centralLayout = new QVBoxLayout(m_centralWidget);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    auto* topRow = new QHBoxLayout();
    topRow->addWidget(m_topPanel);
    topRow->addStretch();
    centralLayout->addLayout(topRow);
    centralLayout->addWidget(m_imageView);
    auto* bottomRow = new QHBoxLayout();
    bottomRow->addWidget(m_bottomPanel);
    bottomRow->addStretch();
    centralLayout->addLayout(bottomRow);

    m_toolBar = new ToolBar(this);
    prepareToolBarActions();

    auto* statusLayout = new QHBoxLayout(m_statusWidget);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(Spacing::large());
    if (Spacing::normal() > 0)
        statusLayout->addSpacing(Spacing::normal());
    for (LineLabel* label : {m_positionLabel, m_nameLabel, m_sizeLabel, m_modifiedLabel, m_dimensionsLabel, m_zoomLabel})
        statusLayout->addWidget(label);
    if (Spacing::normal() > 0)
        statusLayout->addSpacing(Spacing::normal());
    m_positionLabel->setObjectName(QStringLiteral("position"));
    m_nameLabel->setObjectName(QStringLiteral("name"));
    m_sizeLabel->setObjectName(QStringLiteral("size"));
    m_modifiedLabel->setObjectName(QStringLiteral("modified"));
    m_dimensionsLabel->setObjectName(QStringLiteral("dimensions"));
    m_zoomLabel->setObjectName(QStringLiteral("zoom"));
    // File names are shown as they are, never as markup.
    m_nameLabel->setTextFormat(Qt::PlainText);

    setCentralWidget(m_centralWidget);
    WindowStatePersistor::watchGeometry(this, 0.5, 0.5);

    // The callback writes to the action members without testing them, so the actions have to exist
    // by now.
    Translator::install(this, [this] { retranslateUi(); });

    // This first call is what puts the toolbar and the status widget into their panels; until now
    // they were in no layout of the central widget.
    updateWindow(false);
    updateActions();
    HelpManager::registerHelpContext(this, QStringLiteral("image_viewer"));
}

ImageViewerWindow::~ImageViewerWindow() = default;

// Creates the actions in the order in which they appear on the toolbar, with icon, object name and
// keys. Their texts are left to retranslateUi, so an action added here needs a line there too.
void ImageViewerWindow::prepareToolBarActions()
{
    const auto add = [this](Action*& member, const char* name, const QString& icon, const QKeySequence& keys) {
        member = new Action(icon, keys, this);
        member->setObjectName(QLatin1String(name));
        // The action is added to the window as well as to the toolbar. Qt ignores a shortcut whose
        // widgets are all hidden, so with the toolbar alone the keys would stop working while the
        // full-screen bars are down.
        addAction(member);
        return m_toolBar->addAction(member);
    };

    add(m_firstImageAction, "firstImage", QStringLiteral("first-image.svg"), Qt::Key_Home);
    connect(m_firstImageAction, &QAction::triggered, this, [this] { goToImage(0); });
    add(m_previousImageAction, "previousImage", QStringLiteral("previous-image.svg"), Qt::Key_PageUp);
    connect(m_previousImageAction, &QAction::triggered, this, &ImageViewerWindow::goToPreviousImage);
    m_playButton = add(m_playSlideshowAction, "playSlideshow", QStringLiteral("play-slideshow.svg"), Qt::Key_P);
    connect(m_playSlideshowAction, &QAction::triggered, this, &ImageViewerWindow::playSlideshow);
    // Pause shares the key P with play. That is not ambiguous because updateActions enables at
    // most one of the two, and Qt does not match the shortcuts of disabled actions.
    m_pauseButton = add(m_pauseSlideshowAction, "pauseSlideshow", QStringLiteral("pause-slideshow.svg"), Qt::Key_P);
    connect(m_pauseSlideshowAction, &QAction::triggered, this, &ImageViewerWindow::pauseSlideshow);
    add(m_nextImageAction, "nextImage", QStringLiteral("next-image.svg"), Qt::Key_PageDown);
    connect(m_nextImageAction, &QAction::triggered, this, &ImageViewerWindow::goToNextImage);
    add(m_lastImageAction, "lastImage", QStringLiteral("last-image.svg"), Qt::Key_End);
    connect(m_lastImageAction, &QAction::triggered, this, [this] { goToImage(int(m_imageList.size()) - 1); });

    add(m_sortByNameAction, "sortByName", QStringLiteral("sort_by_name.svg"), QKeySequence());
    m_sortByNameAction->setCheckable(true);
    m_sortByNameAction->setChecked(preferences() && preferences()->imageOrder.value() == ImageViewerPreferences::ByName);
    connect(m_sortByNameAction, &QAction::triggered, this, &ImageViewerWindow::toggleSortByName);

    add(m_fitAction, "fit", QStringLiteral("zoom-fit.svg"), Qt::Key_0);
    connect(m_fitAction, &QAction::triggered, m_imageView, &ImageView::fitImage);
    add(m_zoomOneToOneAction, "zoomOneToOne", QStringLiteral("zoom-original.svg"), Qt::Key_1);
    connect(m_zoomOneToOneAction, &QAction::triggered, m_imageView, &ImageView::zoomOneToOne);
    add(m_zoomInAction, "zoomIn", QStringLiteral("zoom-in.svg"), QKeySequence());
    // Set after creation because the constructor takes one key sequence and this action has two.
    m_zoomInAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::Key_Plus)});
    connect(m_zoomInAction, &QAction::triggered, m_imageView, &ImageView::zoomIn);
    add(m_zoomOutAction, "zoomOut", QStringLiteral("zoom-out.svg"), QKeySequence());
    m_zoomOutAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(Qt::Key_Minus)});
    connect(m_zoomOutAction, &QAction::triggered, m_imageView, &ImageView::zoomOut);
    add(m_lockZoomAction, "lockZoom", QStringLiteral("lock.svg"), QKeySequence(Qt::CTRL | Qt::Key_L));
    m_lockZoomAction->setCheckable(true);
    // A checkable action flips its state before it emits triggered, so toggleZoomLocked reads the
    // new state from isChecked.
    connect(m_lockZoomAction, &QAction::triggered, this, &ImageViewerWindow::toggleZoomLocked);

    add(m_goToFileAction, "goToFile", QStringLiteral("navigate.svg"), Qt::Key_Space);
    // This and the following file actions ask the watcher for the path when they are triggered.
    // They act on the file that was loaded, even if the index has already moved on and its load is
    // still waiting.
    connect(m_goToFileAction, &QAction::triggered, this,
        [this] { Operations::goToPath(m_fileWatcher.path(), nullptr); });
    add(m_openWithAction, "openWith", QStringLiteral("open_with.svg"), QKeySequence());
    bindTo(m_openWithAction, &ShortcutManager::m_openWith);
    connect(m_openWithAction, &QAction::triggered, this,
        [this] { Operations::openWithDialog(m_fileWatcher.path(), this); });
    add(m_propertiesAction, "properties", QStringLiteral("properties.svg"), QKeySequence());
    bindTo(m_propertiesAction, &ShortcutManager::m_properties);
    connect(m_propertiesAction, &QAction::triggered, this,
        [this] { Operations::showProperties(Paths{m_fileWatcher.path()}, this); });
    add(m_showSourceAction, "showSource", QStringLiteral("source.svg"), Qt::Key_F3);
    connect(m_showSourceAction, &QAction::triggered, this,
        [this] { Operations::viewFile(m_fileWatcher.path(), this, TextSearchParams()); });
    add(m_transformAction, "transform", QStringLiteral("transform-image.svg"), QKeySequence());
    bindTo(m_transformAction, &ShortcutManager::m_imageTransform);
    connect(m_transformAction, &QAction::triggered, this,
        [this] { Operations::transformImage(m_fileWatcher.fileInfo(), m_imageList, this); });

    add(m_renameAction, "rename", QStringLiteral("rename.svg"), QKeySequence());
    bindTo(m_renameAction, &ShortcutManager::m_rename);
    connect(m_renameAction, &QAction::triggered, this, &ImageViewerWindow::renameFile);
    add(m_copyToAction, "copyTo", QStringLiteral("copy-to.svg"), QKeySequence());
    bindTo(m_copyToAction, &ShortcutManager::m_copyTo);
    connect(m_copyToAction, &QAction::triggered, this, &ImageViewerWindow::copyFileTo);
    add(m_moveToAction, "moveTo", QStringLiteral("move-to.svg"), QKeySequence());
    bindTo(m_moveToAction, &ShortcutManager::m_moveTo);
    connect(m_moveToAction, &QAction::triggered, this, &ImageViewerWindow::moveFileTo);
    add(m_moveToTrashAction, "moveToTrash", QStringLiteral("trash.svg"), QKeySequence());
    bindTo(m_moveToTrashAction, &ShortcutManager::m_moveToTrash);
    connect(m_moveToTrashAction, &QAction::triggered, this, [this] { deleteImage(true); });
    add(m_deleteAction, "delete", QStringLiteral("delete.svg"), QKeySequence());
    bindTo(m_deleteAction, &ShortcutManager::m_delete);
    connect(m_deleteAction, &QAction::triggered, this, [this] { deleteImage(false); });
    add(m_preferencesAction, "preferences", QStringLiteral("preferences.svg"), QKeySequence());
    bindTo(m_preferencesAction, &ShortcutManager::m_preferences);
    connect(m_preferencesAction, &QAction::triggered, this, &ImageViewerWindow::openPreferences);

    add(m_fullScreenAction, "fullScreen", QStringLiteral("fullscreen.svg"), QKeySequence());
    m_fullScreenAction->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    connect(m_fullScreenAction, &QAction::triggered, this, &ImageViewerWindow::toggleFullScreen);

    if (Action* help = WidgetUtils::createHelpAction(this)) {
        addAction(help);
        m_toolBar->addAction(help);
    }

    m_closeButton = add(m_closeAction, "close", QStringLiteral("close-window.svg"), Qt::Key_Escape);
    connect(m_closeAction, &QAction::triggered, this, &QWidget::close);
}

// Sets the texts of the window afresh in the current language. The title, the status bar and the
// on/off texts go through their own update methods, since they also carry state that must survive
// the change of language.
void ImageViewerWindow::retranslateUi()
{
    updateWindowTitle();
    updateStatusBar();
    updateSortByNameAction();
    updateFullScreenAction(isFullScreen());
    updateLockZoomAction();

    m_firstImageAction->setText(tr("Go to first image"));
    m_previousImageAction->setText(tr("Go to previous image"));
    m_playSlideshowAction->setText(tr("Play slideshow"));
    m_pauseSlideshowAction->setText(tr("Pause slideshow"));
    m_nextImageAction->setText(tr("Go to next image"));
    m_lastImageAction->setText(tr("Go to last image"));
    m_fitAction->setText(tr("Fit into window"));
    m_zoomOneToOneAction->setText(tr("Zoom to original size"));
    m_zoomInAction->setText(Texts::get(Texts::Id::ZoomIn));
    m_zoomOutAction->setText(Texts::get(Texts::Id::ZoomOut));
    m_goToFileAction->setToolTip(tr("Go to file"));
    m_openWithAction->setToolTip(Texts::get(Texts::Id::OpenWith));
    m_propertiesAction->setText(Texts::get(Texts::Id::Properties));
    m_showSourceAction->setText(tr("Show source"));
    m_transformAction->setText(Texts::get(Texts::Id::TransformImage));
    m_renameAction->setText(Texts::get(Texts::Id::Rename));
    m_copyToAction->setText(Texts::get(Texts::Id::CopyTo));
    m_moveToAction->setText(Texts::get(Texts::Id::MoveTo));
    m_moveToTrashAction->setText(Texts::get(Texts::Id::MoveToTrash));
    m_deleteAction->setText(Texts::get(Texts::Id::Delete));
    m_preferencesAction->setText(Texts::get(Texts::Id::Preferences));
    m_closeAction->setText(Texts::get(Texts::Id::Close));
}

// Replaces the whole list by this one image and loads it at once, without the timer. A caller that
// wants neighbours to step to calls setImageList afterwards, as doRenameFile does. The result
// tells whether the file could be loaded, not whether it held a valid picture.
bool ImageViewerWindow::openImage(const Path& image)
{
    m_imageList = Paths{image};
    m_currentIndex = 0;
    updateActions();
    return loadFile();
}

void ImageViewerWindow::setImageList(const Paths& images)
{
    // Taken before the list is replaced, since currentPath reads the old list.
    const Path current = currentPath();
    m_givenImageList = images;
    // The current image must stay in the list or the index would have nothing to point to. With c
    // current, a given list of a and b becomes a, b, c.
    if (!current.isNull() && !images.contains(current))
        m_givenImageList.append(current);
    rebuildImageList();
    updateStatusBar();
    updateActions();
}

// Derives the working list from the given one, which is kept unsorted so that turning the sorting
// off can bring the given order back.
void ImageViewerWindow::rebuildImageList()
{
    m_imageList = m_givenImageList;
    if (preferences() && preferences()->imageOrder.value() == ImageViewerPreferences::ByName)
        PreferredSorting::sortByPath(m_imageList);
    // Sorting moves the entries, so the old index means nothing here and the loaded file is looked
    // up again. If it is not in the list the index becomes -1, which currentPath turns into a null
    // path.
    m_currentIndex = int(m_imageList.indexOf(m_fileWatcher.path()));
}

void ImageViewerWindow::openPreferences()
{
    // The form owns the page; the dialog deletes itself when closed.
    FormWidget* form = WidgetUtils::createPreferencesPageForm(new ImageViewerPreferencesPage(this));
    WidgetUtils::showWidgetInDialog(form,
                                    QStringLiteral("%1 - %2").arg(Texts::get(Texts::Id::ImageViewer),
                                                                  Texts::get(Texts::Id::Preferences)),
                                    QStringLiteral("imageviewer_preferences"), true, this);
}

void ImageViewerWindow::onImageViewerPreferencesChanged()
{
    // No null test is needed: the signal that leads here is connected only when the preferences
    // exist.
    m_imageView->setFadeMilliseconds(preferences()->fadeOutMilliseconds.value());
    rebuildImageList();
    updateStatusBar();
    updateActions();
}

// Gives a null path for an index outside the list, including -1 and an empty list, so callers need
// not check the range first.
Path ImageViewerWindow::currentPath() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_imageList.size() ? m_imageList.at(m_currentIndex) : Path();
}

bool ImageViewerWindow::loadFile()
{
    // A hidden cursor in full screen stays hidden.
    const bool busyCursor = !isFullScreen() || m_imageView->cursor().shape() == Qt::ArrowCursor;
    {
        // The block ends the wait cursor as soon as the file is loaded. The same is done around
        // the decoding below, so the message dialogs further down open with a normal cursor.
        ScopedCursorOverride cursor(Qt::WaitCursor);
        if (!busyCursor)
            cursor.reset();
        m_fileWatcher.load(currentPath());
    }
    // Title, labels and picture are left alone when the load fails, and no message is shown here;
    // the caller learns of it from the result.
    if (m_fileWatcher.status() != FileWatcher::Ok)
        return false;

    m_nameLabel->setText(QStringLiteral("%1: %2").arg(Texts::get(Texts::Id::Name),
                                                      FileNameCodec::displayText(m_fileWatcher.path().name())));
    updateWindowTitle();

    // Only slideshow steps fade. Steps made by hand while no slideshow plays switch at once.
    const bool fade = m_slideshowPlaying && preferences() && preferences()->fadeOutFadeIn.value();
    bool shown = false;
    {
        ScopedCursorOverride cursor(Qt::WaitCursor);
        if (!busyCursor)
            cursor.reset();
        // For an archived image fileInfo() describes the temporary copy on disk, which the view
        // can read, while path() still names the member inside the archive and is used for the
        // texts.
        shown = m_imageView->openImage(m_fileWatcher.fileInfo().path, fade);
    }
    // Both cases leave the view without a picture, but a too large one still has a known size that
    // can be told to the user.
    if (!shown && m_imageView->isTooLarge()) {
        WidgetUtils::warning(this, tr("The image is too large to be shown: %1 pixels.")
                                       .arg(CorePreferences::formatDimensions(m_imageView->defaultSize())));
    } else if (!shown) {
        MessageDialogs::imageHasInvalidFormat(this);
    }
    updateActions();
    updateStatusBar();
    // True even after one of the messages above: the file itself was loaded and stays current, so
    // the user can step on from it or delete it.
    return true;
}

// Has to run after a change of the index, the list or the slideshow state. With three images and
// index 2, last is 2, so next and last are disabled while first and previous stay enabled.
void ImageViewerWindow::updateActions()
{
    const int last = int(m_imageList.size()) - 1;
    m_firstImageAction->setEnabled(m_currentIndex != 0);
    m_previousImageAction->setEnabled(m_currentIndex != 0);
    m_nextImageAction->setEnabled(m_currentIndex != last);
    m_lastImageAction->setEnabled(m_currentIndex != last);
    // A slideshow needs a second image to go to; with fewer, both play and pause are disabled,
    // though one of the two buttons stays visible.
    const bool several = m_imageList.size() >= 2;
    m_playSlideshowAction->setEnabled(several && !m_slideshowPlaying);
    m_pauseSlideshowAction->setEnabled(several && m_slideshowPlaying);
    m_playButton->setVisible(!m_slideshowPlaying);
    m_pauseButton->setVisible(m_slideshowPlaying);
    // It would read the temporary copy and write beside it, into a folder
    // that goes when the program ends.
    const bool archived = m_fileWatcher.path().isArchived();
    m_transformAction->setEnabled(!archived);
    m_transformAction->setToolTip(archived ? tr("Images inside an archive cannot be transformed. Extract them first.")
                                           : QString());
}

// Takes its values from the watcher, the list and the view, so it is called after a load, after a
// change of the list and on the view's zoomChanged signal.
void ImageViewerWindow::updateStatusBar()
{
    const PathInfo& info = m_fileWatcher.fileInfo();
    // Counted from 1 for the reader: index 0 of 12 images is shown as 1 / 12. An image missing
    // from the list, with index -1, shows as 0.
    m_positionLabel->setText(QStringLiteral(" %1: %2 / %3 ")
                                 .arg(Texts::get(Texts::Id::Image))
                                 .arg(m_currentIndex + 1)
                                 .arg(m_imageList.size()));
    m_sizeLabel->setText(
        QStringLiteral("%1: %2").arg(Texts::get(Texts::Id::Size), CorePreferences::formatSize(info.size)));
    m_modifiedLabel->setText(QStringLiteral("%1: %2").arg(
        Texts::get(Texts::Id::Modified), CorePreferences::formatTimestamp(info.timestamp, true)));
    m_dimensionsLabel->setText(QStringLiteral("%1: %2").arg(
        Texts::get(Texts::Id::Dimensions), CorePreferences::formatDimensions(m_imageView->defaultSize())));
    // The conversion to int cuts off the fraction: a factor of 0.667 is shown as 66%. The last
    // percent sign in the pattern is plain text.
    m_zoomLabel->setText(
        QStringLiteral("%1: %2%").arg(Texts::get(Texts::Id::Zoom)).arg(int(m_imageView->zoomFactor() * 100)));
}

void ImageViewerWindow::updateWindowTitle()
{
    const Path& path = m_fileWatcher.path();
    // The values go into one arg() call, which replaces the places in a single pass, so a file
    // name that contains %1 is not expanded again. Qt takes [*] as the place for its modified mark
    // and shows nothing there while the window is not marked as modified.
    setWindowTitle(QStringLiteral("%1 - %2 - %3[*]")
                       .arg(QCoreApplication::applicationName(), Texts::get(Texts::Id::ImageViewer),
                           path.isNull() ? QString() : FileNameCodec::displayText(path.toFormattedPath())));
}

// Shows the text for two seconds. A second notification within that time replaces the text and
// starts the two seconds again, as there is one label and one timer.
void ImageViewerWindow::showNotification(const QString& text)
{
    m_notificationLabel->setText(QStringLiteral("    %1    ").arg(text));
    m_notificationLabel->show();
    m_notificationTimer.start(2000);
}

void ImageViewerWindow::updateSortByNameAction()
{
    m_sortByNameAction->setText(onOff(tr("Sort by name"), m_sortByNameAction->isChecked()));
}

void ImageViewerWindow::toggleSortByName()
{
    // Stored for the next list; the open one keeps its order.
    if (ImageViewerPreferences* values = preferences())
        values->imageOrder.setValue(
            m_sortByNameAction->isChecked() ? ImageViewerPreferences::ByName : ImageViewerPreferences::Unsorted);
    // Comes before the notification: a QAction without a tooltip of its own derives it from its
    // text, so the text must already carry the new state.
    updateSortByNameAction();
    showNotification(m_sortByNameAction->toolTip());
}

void ImageViewerWindow::updateLockZoomAction()
{
    // The state is read from the view and not from the action, so toggleZoomLocked has to pass the
    // new state to the view before it calls this.
    m_lockZoomAction->setText(onOff(tr("Lock zoom"), m_imageView->isZoomLocked()));
}

void ImageViewerWindow::toggleZoomLocked()
{
    m_imageView->setZoomLocked(m_lockZoomAction->isChecked());
    updateLockZoomAction();
    showNotification(m_lockZoomAction->toolTip());
}

// Handles keys that were not taken by a shortcut or by the view: first the plain zoom keys, then
// the user's commands, and the base class gets the rest.
void ImageViewerWindow::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    // Shift and the keypad flag are let through, so a "+" typed with Shift or on the keypad zooms
    // too. With Ctrl, Alt or Meta held the key can only be a command.
    if (!(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // By the key the layout gives, never by a scan code: the codes differ
        // between platforms (X11 gives 13 to the digit 4).
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: // "+" without Shift on many layouts
            m_imageView->zoomIn();
            return;
        case Qt::Key_Minus:
            m_imageView->zoomOut();
            return;
        case Qt::Key_0:
            m_imageView->fitImage();
            return;
        case Qt::Key_1:
            m_imageView->zoomOneToOne();
            return;
        default:
            break;
        }
    }
    Qt::KeyboardModifiers modifiers = held;
    // A command bound to a key is found from the keypad as well, because the flag that tells the
    // two apart is removed before the lookup.
    modifiers.setFlag(Qt::KeypadModifier, false);
    const QKeySequence sequence(QKeyCombination(modifiers, Qt::Key(event->key())));
    const Command command = Commands::findByShortcut(sequence);
    if (command.isValid()) {
        const Path image = currentPath();
        // The command gets the image and, as its second argument, the folder that holds it.
        Operations::runCommand(image, image.parent(), command, this);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// File actions.

void ImageViewerWindow::renameFile()
{
    if (m_fileWatcher.path().isArchived()) {
        WidgetUtils::information(this, tr("Archived images cannot be renamed from Image viewer."));
        return;
    }
    // A slideshow step or a removal may change the shown image while the
    // dialog is open: the name was asked for, and checked against, this one.
    const Path image = m_fileWatcher.path();
    auto* dialog = new RenameItemDialog(Paths{image}, false, this);
    // The dialog is on the heap and open() returns at once, so it has to delete itself. Qt does
    // that later from the event loop, which is why the accepted handler can still read the target
    // name.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, image] { doRenameFile(image, dialog->targetName()); });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Renames the file on disk first and touches the list only if that worked. The shown image is
// reopened under its new name only if it is still the renamed one; otherwise just the list entry
// changes.
void ImageViewerWindow::doRenameFile(const Path& oldPath, const QString& text)
{
    // Read in the dialog's own rename language, which it checked the text
    // against: a simple mask would keep the backslashes it puts before brackets.
    const QString name = RenameUtils::renameItems(Paths{oldPath}, text).value(0);
    if (name.isEmpty()) {
        WidgetUtils::warning(this, tr("Invalid name."));
        return;
    }
    const Path newPath = oldPath.renamed(name);
    if (!FileSystem::moveItem(oldPath, newPath)) {
        WidgetUtils::warning(this, tr("Renaming of image failed."));
        return;
    }
    // A copy is needed because openImage below cuts m_imageList down to one entry. Renaming b to d
    // turns a, b, c into a, d, c, and setImageList then puts the list back, sorted again if
    // sorting by name is on.
    Paths images = m_imageList;
    const qsizetype index = images.indexOf(oldPath);
    if (index >= 0)
        images[index] = newPath;
    if (oldPath == m_fileWatcher.path())
        openImage(newPath);
    setImageList(images);
}

// Describes the shown image for copying and moving. An archived image keeps its path inside the
// archive, so that the operation works on the member and not on the temporary copy.
PathInfo ImageViewerWindow::imageItem() const
{
    const Path& image = m_fileWatcher.path();
    if (!image.isArchived())
        return FileSystem::getPathInfo(image);
    // The copy holds the member's size and time.
    const PathInfo& copy = m_fileWatcher.fileInfo();
    return PathInfo(image, copy.size, copy.timestamp, copy.mode);
}

void ImageViewerWindow::copyFileTo()
{
    const Path source = m_fileWatcher.path().parent();
    // The image's own folder is proposed until a target is remembered. The address goes along so
    // that the operation can store the chosen folder, and moveFileTo shares it: a folder used for
    // copying is then proposed for moving too.
    Operations::copyItems(PathInfos{imageItem()}, source, m_lastTargetFolder.isNull() ? source : m_lastTargetFolder,
                          &m_lastTargetFolder, this);
}

void ImageViewerWindow::moveFileTo()
{
    const Path source = m_fileWatcher.path().parent();
    Operations::moveItems(PathInfos{imageItem()}, source, m_lastTargetFolder.isNull() ? source : m_lastTargetFolder,
                          &m_lastTargetFolder, this);
}

void ImageViewerWindow::deleteImage(bool useTrash)
{
    const Path image = m_fileWatcher.path();
    // Related files beside the image are looked up only for an image in a real folder; for an
    // archived one the dialog gets an empty list.
    const Paths siblings = image.isArchived() ? Paths() : PathUtils::findSiblingFiles(image);
    auto* dialog = new DeleteImageDialog(image, useTrash, siblings, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { doDeleteImage(dialog->pathsToDelete(), dialog->useTrashBin()); });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// Only starts the task and leaves the list alone. If the shown file is really gone afterwards, the
// watcher reports it and onCurrentFileRemoved takes it out, so a deletion that fails leaves the
// list as it was.
void ImageViewerWindow::doDeleteImage(const Paths& paths, bool useTrash)
{
    auto* task = new DeleteItemsTask(paths, useTrash);
    // The watcher looks at once when the task ends, not at its next tick.
    connect(task, &AbstractTask::finished, &m_fileWatcher, &FileWatcher::checkFile);
    TaskManager::startTask(task, this);
}

// The file was changed on disk: the same list entry is read again, the index stays.
void ImageViewerWindow::onCurrentFileChanged()
{
    loadFile();
}

void ImageViewerWindow::onCurrentFileRemoved()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_imageList.size())
        return;
    // After the removal the same index already points to the next image: without b, the list a, b,
    // c becomes a, c and index 1 is c.
    m_imageList.removeAt(m_currentIndex);
    if (m_imageList.isEmpty()) {
        close();
        return;
    }
    // Needed when the last image was removed: with four images and index 3, three are left and the
    // index becomes 2.
    m_currentIndex = qMin(m_currentIndex, int(m_imageList.size()) - 1);
    // Loads directly, because goToImage returns early when the index has not changed, which is the
    // usual case here although the image is another one.
    loadFile();
}

// Navigation and the slideshow.

void ImageViewerWindow::goToImage(int index)
{
    // Callers may pass an index one step beyond either end: with five images, 5 becomes 4 and -1
    // becomes 0. If that is the current index already, nothing is loaded and no timer is touched.
    index = qMax(qMin(index, int(m_imageList.size()) - 1), 0);
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    // Steps taken before control returns to the event loop load only the
    // image where they stop.
    m_loadTimer.start(0);

    if (m_slideshowPlaying) {
        const ImageViewerPreferences* values = preferences();
        // The time of the fade is added to the delay, so the fade does not shorten the time a
        // picture is fully seen: 5 seconds and a fade of 500 ms make 5500 ms. Steps made by hand
        // during a slideshow pass here too and get the whole interval again.
        const int interval = timerInterval(values->slideshowDelay.value(),
                                           values->fadeOutFadeIn.value() ? values->fadeOutMilliseconds.value() : 0);
        // Stepping back from the last image must cancel the pending end of the slideshow.
        m_finishTimer.stop();
        if (index != m_imageList.size() - 1 || values->slideshowLoop.value()) {
            m_slideshowTimer.start(interval);
        } else {
            m_slideshowTimer.stop();
            // The last image without looping still gets its full interval before the slideshow is
            // reported as finished.
            m_finishTimer.start(interval);
        }
    }
}

void ImageViewerWindow::goToPreviousImage()
{
    // Does nothing at index 0, and also at -1, where goToImage would otherwise clamp the target
    // and open the first image.
    if (m_currentIndex > 0)
        goToImage(m_currentIndex - 1);
}

void ImageViewerWindow::goToNextImage()
{
    if (m_currentIndex < m_imageList.size() - 1)
        goToImage(m_currentIndex + 1);
}

void ImageViewerWindow::slideshowNextImage()
{
    // The remainder wraps the index round: with four images, index 3 leads to 0. The test for an
    // empty list also keeps the division from having a zero divisor.
    if (!m_imageList.isEmpty())
        goToImage((m_currentIndex + 1) % int(m_imageList.size()));
}

void ImageViewerWindow::playSlideshow()
{
    showNotification(tr("Slideshow started"));
    m_slideshowPlaying = true;
    updateActions();
    // No fade time is added, since the first picture is already on screen. Started on the last
    // image, the slideshow goes on with the first one, whether or not looping is on.
    m_slideshowTimer.start(timerInterval(preferences()->slideshowDelay.value()));
}

void ImageViewerWindow::pauseSlideshow()
{
    stopSlideshow(tr("Slideshow paused"));
}

void ImageViewerWindow::finishSlideshow()
{
    stopSlideshow(tr("Slideshow finished"));
}

// Common end for pausing and finishing. The flag is cleared before updateActions, which chooses
// between the play and pause buttons by it, and both timers are stopped because either may be the
// one that is running.
void ImageViewerWindow::stopSlideshow(const QString& notification)
{
    showNotification(notification);
    m_slideshowPlaying = false;
    m_slideshowTimer.stop();
    m_finishTimer.stop();
    updateActions();
}

// Full-screen mode.

void ImageViewerWindow::toggleFullScreen()
{
    const bool fullScreen = isFullScreen();
    // The bars are rearranged before the window changes its state. isFullScreen() still gives the
    // old answer during this call, which is why the new state is passed as an argument.
    updateWindow(!fullScreen);
    if (fullScreen)
        showNormal();
    else
        showFullScreen();
}

// Moves the toolbar and the status widget to where the given mode shows them and sets what else
// differs between the modes. The constructor uses it too, for the initial state.
void ImageViewerWindow::updateWindow(bool fullScreen)
{
    if (fullScreen) {
        m_topOverlay->layout()->addWidget(m_toolBar);
        m_bottomOverlay->layout()->addWidget(m_statusWidget);
        // When this is reached from toggleFullScreen the window is not yet full screen, so the
        // call merely marks the window as idle; the timer started next hides the cursor later.
        setIdleMode();
        startIdleModeTimer();
    } else {
        m_topPanel->layout()->addWidget(m_toolBar);
        m_bottomPanel->layout()->addWidget(m_statusWidget);
        // The cursor may have been blanked by setIdleMode and would stay invisible in the window.
        m_imageView->setCursor(Qt::ArrowCursor);
    }
    // Qt hides a widget when it gets a new parent, so both have to be shown again after the move.
    m_toolBar->show();
    m_statusWidget->show();
    updateFullScreenAction(fullScreen);
    // Full screen has no title bar, so the close button and the file name are offered there
    // instead.
    m_closeButton->setVisible(fullScreen);
    m_nameLabel->setVisible(fullScreen);
    // Full screen begins with the bars down; mouse movement or a click brings them up through the
    // event filter.
    m_topOverlay->hide();
    m_bottomOverlay->hide();
    m_topPanel->setVisible(!fullScreen);
    m_bottomPanel->setVisible(!fullScreen);
    updatePanelsBackgroundColor(fullScreen);
    // Arrow keys must arrive at the view, where the event filter turns them into steps.
    m_imageView->setFocus();
}

void ImageViewerWindow::updateFullScreenAction(bool fullScreen)
{
    if (fullScreen) {
        m_fullScreenAction->setIconName(QStringLiteral("restore-window.svg"), 1.0);
        m_fullScreenAction->setText(tr("Show in window"));
    } else {
        m_fullScreenAction->setIconName(QStringLiteral("fullscreen.svg"), 1.0);
        m_fullScreenAction->setText(tr("Show in fullscreen"));
    }
}

// The normal colour comes from the application's palette and not from the view's own, which may
// still hold the black set here for full screen.
void ImageViewerWindow::updatePanelsBackgroundColor(bool fullScreen)
{
    WidgetUtils::setWidgetPaletteColor(m_imageView, QPalette::Base,
        fullScreen ? QColor(Qt::black) : QApplication::palette().color(QPalette::Base));
}

// Each call starts the wait anew, so the bars go down only after a whole delay without activity.
void ImageViewerWindow::startIdleModeTimer()
{
    if (ImageViewerPreferences* values = preferences())
        m_idleTimer.start(timerInterval(values->hideToolbarsDelay.value()));
}

void ImageViewerWindow::setIdleMode()
{
    // Set even if the bars stay up: the next mouse move then only records a new starting position
    // for the distance test in eventFilter.
    m_idle = true;
    if (!isFullScreen())
        return;
    const QPoint global = QCursor::pos();
    const auto under = [global](const QWidget* widget) {
        // A hidden overlay still has a rectangle, so without the visibility test a mouse resting
        // where a bar would appear would count as being on it.
        return widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(global));
    };
    // A mouse resting on a bar keeps the bars up.
    if (under(m_imageView) && !under(m_topOverlay) && !under(m_bottomOverlay)) {
        m_topOverlay->hide();
        m_bottomOverlay->hide();
        m_imageView->setCursor(Qt::BlankCursor);
    }
}

void ImageViewerWindow::showCursorAndPanels()
{
    m_topOverlay->show();
    m_bottomOverlay->show();
    // Only the blank cursor is replaced, so another shape set on the view stays.
    if (m_imageView->cursor().shape() == Qt::BlankCursor)
        m_imageView->setCursor(Qt::ArrowCursor);
}

// Turns wheel movement into steps through the list and returns whether the event was used up.
// Sideways movement, held modifiers and a picture that can be scrolled are left to the view.
bool ImageViewerWindow::handleWheel(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    if (qAbs(angle.y()) <= qAbs(angle.x()) || event->modifiers() != Qt::NoModifier
        || m_imageView->canScrollHorizontally() || m_imageView->canScrollVertically())
        return false;
    // Qt reports 120 for a usual notch, but finer devices send smaller parts, which are added up
    // while they follow within 149 ms. Three parts of 50 make 150: one step, with 30 left over.
    // After a longer pause the rest is dropped.
    if (m_wheelTimer.isValid() && m_wheelTimer.elapsed() <= 149)
        m_wheelDelta += angle.y();
    else
        m_wheelDelta = angle.y();
    m_wheelTimer.restart();
    // Rolling away from the user goes back.
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        goToImage(m_currentIndex - 1);
    }
    // One event can hold several notches: -250 gives two steps forward and leaves -10 for the next
    // event.
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        goToImage(m_currentIndex + 1);
    }
    // Reported as used even if no step was made yet, so that the view does not act on the parts
    // still being added up.
    return true;
}

// Leaving the switch passes the event on to the base class and then to the view; returning true
// keeps it from the view. Mouse events are only observed here, to wake the bars, and still reach
// the view for panning.
bool ImageViewerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_imageView)
        return QMainWindow::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
        if (!back && key != Qt::Key_Right && key != Qt::Key_Down)
            break;
        // With a picture larger than the view the arrow keys pan it, so the key is left to the
        // view.
        if (m_imageView->canScrollHorizontally() || m_imageView->canScrollVertically())
            return false;
        if (back)
            goToPreviousImage();
        else
            goToNextImage();
        // Kept from the view also at the first or last image, where the step itself does nothing.
        return true;
    }
    case QEvent::Wheel: {
        const bool handled = handleWheel(static_cast<QWheelEvent*>(event));
        // Started for handled and unhandled wheel events alike, since zooming or panning by wheel
        // is activity too.
        startIdleModeTimer();
        if (handled)
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (isFullScreen()) {
            // A click is a clear sign of activity, so it brings the bars back without the distance
            // test used for movement.
            showCursorAndPanels();
            startIdleModeTimer();
        }
        break;
    case QEvent::MouseMove:
        if (isFullScreen()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint global = m_imageView->mapToGlobal(mouse->position().toPoint());
            if (m_idle) {
                m_idle = false;
                // The first move after idling only records where the mouse is. With a drag
                // distance of 10, a later position 4 and 3 pixels away counts as 7 and is ignored,
                // while 6 and 5 make 11 and show the bars.
                m_idleMousePosition = global;
            } else if ((global - m_idleMousePosition).manhattanLength() >= QApplication::startDragDistance()) {
                // A small jitter after idling does not bring the bars back.
                showCursorAndPanels();
            }
            startIdleModeTimer();
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ImageViewerWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The view's background was set explicitly, so it has to be set again when the palette
        // changes outside full screen; in full screen it stays black.
        updatePanelsBackgroundColor(isFullScreen());
    } else if (event->type() == QEvent::WindowStateChange) {
        // Lets waiting events, such as the resize that belongs to the new window state, be handled
        // first, so that the picture is then rendered for the new size of the view.
        QCoreApplication::processEvents();
        m_imageView->updatePixmap(false);
    }
}

}
