#pragma once

#include "core/paths/path.h"
#include "gui/viewers/filewatcher.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QTimer>

class QLabel;

namespace OB {

class Action;
class ActionButton;
class ImageView;
class LineLabel;
class ToolBar;

// A top-level window that shows images one at a time, with a slideshow and a
// full-screen mode whose bars float over the image and hide when idle.
class ImageViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    ImageViewerWindow();
    ~ImageViewerWindow() override;

    // The image becomes the only entry of the list; whether it loaded.
    bool openImage(const Path& image);
    // The images to page through; the current one is added when missing.
    void setImageList(const Paths& images);

    Path currentPath() const;
    int currentIndex() const { return m_currentIndex; }
    const Paths& imageList() const { return m_imageList; }
    ImageView* imageView() const { return m_imageView; }
    bool isSlideshowPlaying() const { return m_slideshowPlaying; }

    void goToImage(int index);
    void goToPreviousImage();
    void goToNextImage();
    void playSlideshow();
    void pauseSlideshow();
    void finishSlideshow();
    void toggleFullScreen();
    // The viewer's settings in a dialog of their own.
    void openPreferences();
    void showNotification(const QString& text);

    void renameFile();
    // Copy and move act on the image as an item of its folder: an image inside
    // an archive goes through the archive, never as its temporary copy.
    void copyFileTo();
    void moveFileTo();
    void deleteImage(bool useTrash);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The shown image as its folder holds it: an archive member, a link as a link.
    PathInfo imageItem() const;
    void doRenameFile(const Path& oldPath, const QString& text);
    void doDeleteImage(const Paths& paths, bool useTrash);
    void onCurrentFileChanged();
    void onCurrentFileRemoved();
    void prepareToolBarActions();
    void retranslateUi();
    bool loadFile();
    void rebuildImageList();
    void updateActions();
    void updateStatusBar();
    void updateWindowTitle();
    void updateSortByNameAction();
    void updateLockZoomAction();
    void toggleSortByName();
    void toggleZoomLocked();
    void onImageViewerPreferencesChanged();
    void slideshowNextImage();
    void stopSlideshow(const QString& notification);
    void updateWindow(bool fullScreen);
    void updateFullScreenAction(bool fullScreen);
    void updatePanelsBackgroundColor(bool fullScreen);
    void setIdleMode();
    void startIdleModeTimer();
    void showCursorAndPanels();
    bool handleWheel(QWheelEvent* event);

    QWidget* m_centralWidget;
    ToolBar* m_toolBar = nullptr;
    QWidget* m_statusWidget;
    ImageView* m_imageView;
    QWidget* m_topPanel;
    QLabel* m_notificationLabel;
    QWidget* m_bottomPanel;
    QWidget* m_topOverlay;
    QWidget* m_bottomOverlay;
    LineLabel* m_sizeLabel;
    LineLabel* m_modifiedLabel;
    LineLabel* m_dimensionsLabel;
    LineLabel* m_positionLabel;
    LineLabel* m_zoomLabel;

    Action* m_firstImageAction = nullptr;
    Action* m_previousImageAction = nullptr;
    Action* m_playSlideshowAction = nullptr;
    Action* m_pauseSlideshowAction = nullptr;
    Action* m_nextImageAction = nullptr;
    Action* m_lastImageAction = nullptr;
    Action* m_sortByNameAction = nullptr;
    Action* m_fitAction = nullptr;
    Action* m_zoomOneToOneAction = nullptr;
    Action* m_zoomInAction = nullptr;
    Action* m_zoomOutAction = nullptr;
    Action* m_lockZoomAction = nullptr;
    Action* m_goToFileAction = nullptr;
    Action* m_openWithAction = nullptr;
    Action* m_propertiesAction = nullptr;
    Action* m_showSourceAction = nullptr;
    Action* m_transformAction = nullptr;
    Action* m_renameAction = nullptr;
    Action* m_copyToAction = nullptr;
    Action* m_moveToAction = nullptr;
    Action* m_moveToTrashAction = nullptr;
    Action* m_deleteAction = nullptr;
    Action* m_preferencesAction = nullptr;
    Action* m_fullScreenAction = nullptr;
    Action* m_closeAction = nullptr;
    ActionButton* m_playButton = nullptr;
    ActionButton* m_pauseButton = nullptr;
    ActionButton* m_closeButton = nullptr;

    LineLabel* m_nameLabel;
    Paths m_imageList;
    Paths m_givenImageList;
    FileWatcher m_fileWatcher;
    int m_currentIndex = -1;
    bool m_slideshowPlaying = false;
    QTimer m_slideshowTimer;
    // Ends a slideshow that reached the last image without looping; any step
    // or pause in between cancels it.
    QTimer m_finishTimer;
    QTimer m_idleTimer;
    QTimer m_notificationTimer;
    bool m_idle = true;
    QPoint m_idleMousePosition;
    int m_wheelDelta = 0;
    QElapsedTimer m_wheelTimer;
    QTimer m_loadTimer;
    // The folder last chosen for a copy or move from this window.
    Path m_lastTargetFolder;
};

}
