#pragma once

#include "core/paths/path.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace OB {

class Action;
class ActionButton;
class DirButtonBox;
class DirListModel;
class DirListOperations;
class DirListView;
class DirPathLineEdit;
class LinePushButton;
class PanelFooter;
struct PanelMenuActions;
class ToolBar;
class WidgetScrollArea;

// One side of the dual-pane view: a folder's list under a one-line path bar
// (panel toolbar, folder buttons, filter and quick-filter buttons) that gives
// way to a location editor while the user types a path; the list's footer
// shows the selection and the free space. Only the active panel's actions
// carry their keys, so both panels can live in one window. GUI thread only.
class DirListPanel : public QWidget
{
    Q_OBJECT

public:
    DirListPanel(PanelMenuActions* actions, QWidget* parent);

    DirListView* listView() const { return m_view; }
    DirListModel* listModel() const { return m_model; }
    DirListOperations* operations() const { return m_operations; }
    PanelFooter* footer() const { return m_footer; }
    Path currentDir() const;
    Path currentPath() const;

    void setCurrentDir(const Path& dir);
    // A stored folder: one that no longer parses falls back to where parsing
    // stopped, then to the home folder.
    void setCurrentDir(const QString& text);
    // A file becomes the current item of its folder.
    void goToPath(const Path& path);

    bool isActive() const;
    void setActive(bool active);

    void changeLocation();
    void editLocation();
    void loadFromSettings();

    // Texts of at most 24 characters stay; longer ones keep 12 at each end
    // around "...". A doubled "&" is never cut in two.
    static QString elidedButtonText(const QString& text);

    // For tests: called with a typed location once it is parsed, just before
    // the view goes there, where the item may vanish first. An empty function
    // restores the normal course.
    using BeforeGoing = std::function<void(const Path& path)>;
    static void setBeforeGoingHook(BeforeGoing hook);

    // For tests and the shell's toolbars.
    DirPathLineEdit* pathEdit() const { return m_pathEdit; }
    QWidget* pathBar() const { return m_pathBar; }
    DirButtonBox* dirButtonBox() const { return m_buttonBox; }
    ToolBar* toolBar() const { return m_toolBar; }
    LinePushButton* filterButton() const { return m_filterButton; }
    LinePushButton* quickFilterButton() const { return m_quickFilterButton; }
    // Change location, go backward, go forward, go to parent, edit bookmark.
    QList<Action*> panelActions() const;
    QList<ActionButton*> panelActionButtons() const;
    QWidget* floatingDropButton() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void currentDirChanged(const OB::Path& dir);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onSortingChanged();
    void onViewModeChanged();
    void onQuickFilterChanged(const QString& text);
    void onFilterChanged();
    void onCurrentDirChanged(const OB::Path& dir);
    void onDirPathEdited(const QString& text);
    void onDirPathEditSearchRequested(const QString& text);
    void onDirButtonClicked(const OB::Path& path);
    void onQuickFilterButtonClicked();
    void onFilterButtonClicked();
    void onToolbarPreferencesChanged();
    void updateEditBookmarkAction();
    void updateGoToParentAction();
    void updateQuickFilterToolTip();
    void retranslate();
    void showPathEdit();
    void showPathButtons();
    // Focuses the editor with all its text selected, one event-loop turn later.
    void refocusPathEdit();
    bool pathBarEvent(QEvent* event);
    void deleteDropButton();

    PanelMenuActions* m_mainActions;
    DirListModel* m_model;
    DirListView* m_view;
    DirListOperations* m_operations;
    PanelFooter* m_footer;
    DirButtonBox* m_buttonBox;
    WidgetScrollArea* m_buttonScrollArea;
    ToolBar* m_toolBar;
    Action* m_changeLocationAction;
    Action* m_goBackwardAction;
    Action* m_goForwardAction;
    Action* m_goToParentAction;
    Action* m_editBookmarkAction;
    ActionButton* m_changeLocationButton;
    ActionButton* m_goBackwardButton;
    ActionButton* m_goForwardButton;
    ActionButton* m_goToParentButton;
    ActionButton* m_editBookmarkButton;
    LinePushButton* m_filterButton;
    LinePushButton* m_quickFilterButton;
    QWidget* m_pathBar;
    DirPathLineEdit* m_pathEdit;
    QPointer<LinePushButton> m_dropButton;
};

}
