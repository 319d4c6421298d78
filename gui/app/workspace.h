#pragma once

#include "core/paths/path.h"

#include <QList>
#include <QPointer>
#include <QSplitter>
#include <QStringList>

namespace OB {

class DirListPanel;
class MainActions;
class TabButton;

// The main window's central area: the two directory panels side by side, the
// folder tabs, and the active panel that every main action works on.
class Workspace : public QSplitter
{
    Q_OBJECT

public:
    Workspace(MainActions* actions, QWidget* tabBar, QWidget* parent);
    ~Workspace() override;

    DirListPanel* leftPanel() const { return m_leftPanel; }
    DirListPanel* rightPanel() const { return m_rightPanel; }
    // The panel that last had the focus; null until a panel had it.
    DirListPanel* activePanel() const;
    DirListPanel* inactivePanel() const;

    // Restores the active panel, the sizes and the tabs, and keeps the stored
    // folders for start().
    void loadFromSettings();
    // Opens the stored folders in panels that have none yet.
    void start();
    void saveTabsToSettings();

    void addNewTab();
    void closeActiveTab();
    void closeTab(int index);
    void closeAllTabs();
    void nextTab();
    void previousTab();
    void activateTab(int index);
    void insertTabButton(int index, const Path& folder);
    void updateTabButtons();
    void updateTabButton(int index);
    void updateTabActions();

    // In display order.
    const QList<TabButton*>& tabButtons() const { return m_tabButtons; }
    // The tab of the active panel's folder; -1 when it has none.
    int activeTabIndex() const { return m_activeTabIndex; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void activePanelChanged(OB::DirListPanel* panel);
    void currentDirChanged(const OB::Path& dir);

private:
    void saveToSettings();
    DirListPanel* createPanel();
    int tabIndexOf(const QObject* object) const;
    void onTabButtonClicked();
    void onPanelDirChanged(const Path& dir);
    void onFocusChanged(QWidget* old, QWidget* now);
    void onSplitterMoved();

    DirListPanel* m_leftPanel = nullptr;
    DirListPanel* m_rightPanel = nullptr;
    QWidget* m_leftHolder = nullptr;
    QWidget* m_rightHolder = nullptr;
    QPointer<MainActions> m_actions;
    QPointer<DirListPanel> m_activePanel;
    QPointer<QWidget> m_tabBar;
    QList<TabButton*> m_tabButtons;
    int m_activeTabIndex = -1;
    QString m_leftPathText;
    QString m_rightPathText;
    // "TabPaths" as this instance last read or stored it.
    QStringList m_storedTabs;
};

}
