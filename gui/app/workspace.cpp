/*
 * Keeps two directory panels side by side in a splitter and a row of folder tabs that act on
 * whichever panel is active. A focus change anywhere in the application reaches onFocusChanged(),
 * which picks the active panel; updateTabButtons() then derives the active tab from that panel's
 * folder and sets the tab actions to match. The active tab is thus computed from folders and never
 * chosen directly. After construction, loadFromSettings() must run before start(), which opens the
 * folder texts it has read. Tab changes are stored at once under a shared lock, while panel
 * folders and sizes are stored on destruction.
 */
#include "gui/app/workspace.h"

#include "core/paths/filenamecodec.h"
#include "core/paths/logger.h"
#include "core/services/history.h"
#include "core/services/listmerge.h"
#include "core/services/sharedlistslock.h"
#include "core/tasks/coreobjects.h"
#include "cpputils/qtut.h"
#include "gui/app/mainactions.h"
#include "gui/foundation/action.h"
#include "gui/foundation/preferences.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/panel/tabbutton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QSplitterHandle>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>

namespace OB {

namespace {

const QString activePanelSettingsKey = QStringLiteral("ActivePanel");
// Holds the opaque bytes of saveState(), not a list of widths.
const QString splitterSettingsKey = QStringLiteral("PanelSizes");
const QString leftDirSettingsKey = QStringLiteral("LeftPath");
const QString rightDirSettingsKey = QStringLiteral("RightPath");
const QString tabsSettingsKey = QStringLiteral("TabPaths");

// Panes closer than this snap to equal widths.
constexpr int equalizingDistance = 30;
// A size no pane reaches: both at it makes the splitter share the width evenly.
constexpr int equalSize = 16777215;

// The splitter arranges these holders and each panel fills its own through the layout; without the
// zero margins a gap would show around the panel.
QWidget* createHolder(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return holder;
}

// isAncestorOf() is false for the widget itself, hence the separate comparison. A null widget, as
// when nothing has the focus, is inside nothing.
bool isInside(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

TabsMode tabsMode()
{
    return Preferences::tabsMode.value();
}

}

Workspace::Workspace(MainActions* actions, QWidget* tabBar, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_actions(actions)
    , m_tabBar(tabBar)
{
    // Neither pane can be dragged down to nothing, so both panels stay reachable.
    setChildrenCollapsible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    if (actions) {
        QtUt::connect(actions->m_newTabAction, &QAction::triggered, this, &Workspace::addNewTab);
        QtUt::connect(actions->m_closeTabAction, &QAction::triggered, this, &Workspace::closeActiveTab);
        QtUt::connect(actions->m_nextTabAction, &QAction::triggered, this, &Workspace::nextTab);
        QtUt::connect(actions->m_previousTabAction, &QAction::triggered, this, &Workspace::previousTab);
    }
    // The focus usually lands on some child of a panel, so it is watched for the whole application
    // and traced back to a panel in onFocusChanged().
    QtUt::connect(qApp, &QApplication::focusChanged, this, &Workspace::onFocusChanged);
    QtUt::connect(this, &QSplitter::splitterMoved, this, &Workspace::onSplitterMoved);
    if (Preferences* preferences = Preferences::instance())
        QtUt::connect(preferences, &Preferences::changed, this, &Workspace::updateTabActions);

    m_leftHolder = createHolder(this);
    addWidget(m_leftHolder);
    m_rightHolder = createHolder(this);
    addWidget(m_rightHolder);

    m_leftPanel = createPanel();
    m_leftHolder->layout()->addWidget(m_leftPanel);
    m_rightPanel = createPanel();
    m_rightHolder->layout()->addWidget(m_rightPanel);

    // Handle 1 is the one between the two panes; handle 0 stands before the first pane and is
    // always hidden. eventFilter() takes its double click.
    handle(1)->installEventFilter(this);
    // Tabs mode 0 hides the tab actions from the start, not only after the
    // first tab change.
    updateTabActions();
}

Workspace::~Workspace()
{
    // The widgets' teardown moves the focus and may change folders: none of
    // it may reach a half-destroyed workspace.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(m_leftPanel, nullptr, this, nullptr);
    disconnect(m_rightPanel, nullptr, this, nullptr);
    // Has to run while the panels still exist, since it reads their folders. They are deleted as
    // child widgets only after this body ends.
    saveToSettings();
    // A save of the tabs that waits for another instance's lock is done now.
    SharedListsLock::flush(this);
    // Drops the pointers only; the list does not own the buttons, which are created as children of
    // the tab bar.
    m_tabButtons.clear();
}

DirListPanel* Workspace::activePanel() const
{
    return m_activePanel;
}

DirListPanel* Workspace::inactivePanel() const
{
    // With no active panel neither one counts as the inactive one, so callers must expect null.
    if (!m_activePanel)
        return nullptr;
    return m_activePanel == m_leftPanel ? m_rightPanel : m_leftPanel;
}

DirListPanel* Workspace::createPanel()
{
    // Created without a parent: adding it to a holder's layout hands it over to that holder. It
    // starts inactive and is switched on by onFocusChanged().
    auto* panel = new DirListPanel(m_actions, nullptr);
    QtUt::connect(panel, &DirListPanel::currentDirChanged, this, &Workspace::onPanelDirChanged);
    panel->setActive(false);
    return panel;
}

void Workspace::loadFromSettings()
{
    QSettings* settings = CoreObjects::settings();

    // Any value other than "Right", a missing one included, gives the focus to the left panel. The
    // active panel itself is set only when the focus change arrives.
    if (settings->value(activePanelSettingsKey).toString() == QLatin1String("Right"))
        m_rightPanel->setFocus(Qt::OtherFocusReason);
    else
        m_leftPanel->setFocus(Qt::OtherFocusReason);

    // A value the splitter does not understand leaves it as it is.
    restoreState(settings->value(splitterSettingsKey).toByteArray());

    // Read in every mode: the tabs of this instance replace those it read
    // (restored or not) when it stores its own.
    m_storedTabs = settings->value(tabsSettingsKey).toStringList();
    if (tabsMode() == TabsMode::RestoreTabs) {
        // Each tab goes to the end, so the stored order is kept; only addNewTab() places by name.
        for (const QString& text : std::as_const(m_storedTabs))
            insertTabButton(int(m_tabButtons.size()), Path::fromString(text, true));
        updateTabButtons();
    }

    m_leftPanel->loadFromSettings();
    m_rightPanel->loadFromSettings();

    // Only the texts are kept here. Until start() opens them, saveToSettings() writes them back
    // unchanged, so quitting early does not lose the folders.
    m_leftPathText = settings->value(leftDirSettingsKey).toString();
    m_rightPathText = settings->value(rightDirSettingsKey).toString();
    Logger::write(QStringLiteral("left panel path = \"%1\"").arg(m_leftPathText));
    Logger::write(QStringLiteral("right panel path = \"%1\"").arg(m_rightPathText));
}

void Workspace::start()
{
    // Cleared at once: a folder that cannot be listed leaves the panel empty,
    // and saving then stores nothing, so the next start opens the home folder.
    if (m_leftPanel->currentDir().isNull()) {
        // The copy is needed because the member is emptied before the panel gets the text.
        const QString text = m_leftPathText;
        m_leftPathText.clear();
        m_leftPanel->setCurrentDir(text);
    }
    if (m_rightPanel->currentDir().isNull()) {
        const QString text = m_rightPathText;
        m_rightPathText.clear();
        m_rightPanel->setCurrentDir(text);
    }
    // onPanelDirChanged() passes over a panel that is not active, so the tabs are matched once
    // more when both folders have been requested.
    updateTabButtons();
}

void Workspace::saveToSettings()
{
    QSettings* settings = CoreObjects::settings();
    // Without a settings object nothing is stored and the destructor simply goes on.
    if (!settings)
        return;
    settings->setValue(activePanelSettingsKey,
                       m_activePanel && m_activePanel == m_leftPanel ? QStringLiteral("Left")
                                                                      : QStringLiteral("Right"));
    // An open folder wins over the text. A null folder with a text means start() has not handled
    // this panel yet; a null folder with an empty text means its folder did not open.
    const Path left = m_leftPanel->currentDir();
    settings->setValue(leftDirSettingsKey, left.isNull() ? m_leftPathText : left.toString());
    const Path right = m_rightPanel->currentDir();
    settings->setValue(rightDirSettingsKey, right.isNull() ? m_rightPathText : right.toString());
    settings->setValue(splitterSettingsKey, saveState());
}

void Workspace::saveTabsToSettings()
{
    // The texts are collected now and captured by value, because the write may run later, when the
    // buttons have changed or are gone.
    QStringList texts;
    texts.reserve(m_tabButtons.size());
    for (const TabButton* button : std::as_const(m_tabButtons))
        texts.append(button->path().toString());
    // Once the lock is had; a later change takes the place of this one.
    SharedListsLock::write(this, [this, texts] {
        // Another instance may have stored its tabs since: this one's added and
        // closed tabs go into the list stored now. A tab is its folder.
        SharedListsLock::updateSetting(tabsSettingsKey, [&](const QVariant& stored) {
            // For example, with A, B read earlier, A, C shown here and A, B, D stored by now, B
            // was closed here, C was added here and D came from another instance, so B goes while
            // C and D stay.
            return ListMerge::merge(m_storedTabs, texts, ListMerge::originsByEquality(m_storedTabs, texts),
                                    stored.toStringList());
        });
        // Keeps this instance's own list, not the merged one. If D from another instance were kept
        // here, the next save would miss it among the buttons and take it for a tab closed here.
        m_storedTabs = texts;
    });
}

void Workspace::addNewTab()
{
    // Does not look for an existing tab of the folder: updateTabActions() disables the action
    // while the folder has one.
    if (!m_activePanel)
        return;
    const Path folder = m_activePanel->currentDir();
    if (folder.isNull())
        return;
    const QString name = folder.name();
    int index = int(m_tabButtons.size());
    // Goes before the first tab whose folder name sorts after this one, ignoring case; equal names
    // go behind. "Docs" added to bin, docs, src gets index 2, and a name that sorts last keeps the
    // index set above, the end.
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        if (name.compare(m_tabButtons.at(i)->path().name(), Qt::CaseInsensitive) < 0) {
            index = i;
            break;
        }
    }
    insertTabButton(index, folder);
    updateTabButtons();
    saveTabsToSettings();
}

void Workspace::closeActiveTab()
{
    // Without an active tab the index is -1, which closeTab() ignores.
    closeTab(m_activeTabIndex);
}

void Workspace::closeTab(int index)
{
    if (index < 0 || index >= m_tabButtons.size())
        return;
    // Taken out of the list first, so that the updates below and any lookup by tabIndexOf() no
    // longer find it.
    TabButton* button = m_tabButtons.takeAt(index);
    // Later: the button may be the one whose context menu asked for this.
    button->hide();
    if (m_tabBar && m_tabBar->layout())
        m_tabBar->layout()->removeWidget(button);
    button->deleteLater();
    // Removal shifts the tabs behind it: after closing tab 1 of three, the old tab 2 is tab 1, so
    // the active index has to be found anew.
    updateTabButtons();
    saveTabsToSettings();
    // Makes the row lay itself out again without the gap.
    if (m_tabBar && m_tabBar->isVisible()) {
        m_tabBar->hide();
        m_tabBar->show();
    }
}

void Workspace::closeAllTabs()
{
    // The member is emptied before any button is touched, so nothing that runs meanwhile can reach
    // a button on its way out.
    const QList<TabButton*> buttons = std::exchange(m_tabButtons, {});
    for (TabButton* button : buttons) {
        button->hide();
        if (m_tabBar && m_tabBar->layout())
            m_tabBar->layout()->removeWidget(button);
        button->deleteLater();
    }
    // Must precede updateTabActions(), which reads it to decide whether a tab can be closed.
    m_activeTabIndex = -1;
    updateTabActions();
    saveTabsToSettings();
}

void Workspace::nextTab()
{
    const int count = int(m_tabButtons.size());
    if (count == 0)
        return;
    // Wraps from the last tab to the first: with three tabs, 2 leads to 0. With no active tab, -1
    // leads to 0 as well.
    activateTab((m_activeTabIndex + 1) % count);
}

void Workspace::previousTab()
{
    // Adding the count below keeps the remainder from going negative: from tab 0 of three, (3 + 0
    // - 1) % 3 gives 2, the last one.
    const int count = int(m_tabButtons.size());
    if (count == 0)
        return;
    // Without an active tab the step back starts behind the first one.
    activateTab(m_activeTabIndex < 0 ? count - 1 : (count + m_activeTabIndex - 1) % count);
}

void Workspace::activateTab(int index)
{
    if (!m_activePanel || index < 0 || index >= m_tabButtons.size())
        return;
    m_activePanel->setCurrentDir(m_tabButtons.at(index)->path());
    // The active tab is worked out from the folder the panel reports, not from the index, so a
    // folder that did not open does not get its tab marked.
    updateTabButtons();
}

void Workspace::insertTabButton(int index, const Path& folder)
{
    auto* button = new TabButton(folder, m_tabBar);
    // Lets eventFilter() see the button's context menu event.
    button->installEventFilter(this);
    if (m_tabBar) {
        if (auto* layout = qobject_cast<QBoxLayout*>(m_tabBar->layout()))
            layout->insertWidget(index, button);
    }
    // The same index is used for the layout and the list, which keeps the list in display order.
    m_tabButtons.insert(index, button);
    // The slot finds the button through sender(), since an index bound here would go stale when
    // tabs are inserted or closed.
    QtUt::connect(button, &TabButton::clicked, this, &Workspace::onTabButtonClicked);
}

void Workspace::updateTabButtons()
{
    const Path folder = m_activePanel ? m_activePanel->currentDir() : Path();
    m_activeTabIndex = -1;
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        // Set before updateTabButton(i) runs, which compares against it. A null folder matches no
        // tab, leaving -1.
        if (!folder.isNull() && m_tabButtons.at(i)->path() == folder)
            m_activeTabIndex = i;
        updateTabButton(i);
    }
    updateTabActions();
}

void Workspace::updateTabButton(int index)
{
    if (index < 0 || index >= m_tabButtons.size())
        return;
    TabButton* button = m_tabButtons.at(index);
    const bool active = index == m_activeTabIndex;
    const QString folder = FileNameCodec::displayText(button->path().toFormattedPath());
    button->setToolTip(active ? tr("Active tab") + QLatin1Char('\n') + folder : folder);
    button->setDefault(active);
}

void Workspace::updateTabActions()
{
    if (!m_actions)
        return;
    const bool used = tabsMode() != TabsMode::NoTabs;
    const bool any = !m_tabButtons.isEmpty();
    const bool hasActive = m_activeTabIndex != -1;
    // New tab and Close tab exclude each other: the first needs a folder without a tab, the second
    // one with a tab. With two tabs and neither active, only Close tab is disabled.
    const std::pair<Action*, bool> states[] = {
        {m_actions->m_newTabAction, used && !hasActive},
        {m_actions->m_nextTabAction, used && any},
        {m_actions->m_previousTabAction, used && any},
        {m_actions->m_closeTabAction, used && hasActive},
    };
    for (const auto& [action, enabled] : states) {
        if (!action)
            continue;
        action->setVisible(used);
        action->setEnabled(enabled);
    }
}

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == handle(1)) {
        setSizes({equalSize, equalSize});
        // Not consumed, so the handle still gets its double click.
        return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        const int index = tabIndexOf(watched);
        if (index >= 0) {
            TabButton* button = m_tabButtons.at(index);
            QMenu menu;
            QAction* closeTabAction = menu.addAction(tr("Close tab"));
            // Offered from two tabs on and null otherwise. A dismissed menu also returns null, so
            // the checks below test the chosen action first; otherwise dismissing it with one tab
            // would close that tab.
            QAction* closeAllAction = m_tabButtons.size() >= 2 ? menu.addAction(tr("Close all tabs")) : nullptr;
            QAction* chosen = menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            // The menu's loop may have closed tabs already.
            if (chosen && chosen == closeTabAction)
                closeTab(tabIndexOf(button));
            else if (chosen && chosen == closeAllAction)
                closeAllTabs();
            return true;
        }
    }
    return QSplitter::eventFilter(watched, event);
}

int Workspace::tabIndexOf(const QObject* object) const
{
    // Compares addresses only. The -1 for an unknown object is how eventFilter() tells tab buttons
    // from other watched objects.
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        if (m_tabButtons.at(i) == object)
            return i;
    }
    return -1;
}

void Workspace::onTabButtonClicked()
{
    const int index = tabIndexOf(sender());
    if (index >= 0)
        activateTab(index);
}

void Workspace::onPanelDirChanged(const Path& dir)
{
    // The tabs and the signal follow the active panel alone; the other one may change its folder
    // without notice here.
    if (!m_activePanel || sender() != m_activePanel.data())
        return;
    updateTabButtons();
    emit currentDirChanged(dir);
}

void Workspace::onFocusChanged(QWidget* /*old*/, QWidget* /*now*/)
{
    const QWidget* focus = QApplication::focusWidget();
    DirListPanel* candidate = nullptr;
    if (isInside(focus, m_leftPanel))
        candidate = m_leftPanel;
    else if (isInside(focus, m_rightPanel))
        candidate = m_rightPanel;
    // Focus moving to something outside both panels, such as a dialog, leaves the active panel as
    // it was, so actions still have a target.
    if (!candidate || candidate == m_activePanel.data())
        return;

    // The old panel is switched off before the new one is switched on, so the two are never active
    // together.
    if (m_activePanel)
        m_activePanel->setActive(false);
    m_activePanel = candidate;
    candidate->setActive(true);
    updateTabButtons();
    // A panel that has not opened its folder yet has nothing to remember.
    const Path dir = candidate->currentDir();
    if (!dir.isNull())
        CoreObjects::history()->addUsedDir(dir);
    // Emitted last, so that listeners find the active panel, the tabs and the actions already up
    // to date.
    emit activePanelChanged(candidate);
}

void Workspace::onSplitterMoved()
{
    // Widths of 510 and 490 differ by 20 and snap to equal; 520 and 490 differ by exactly 30 and
    // stay.
    const QList<int> paneSizes = sizes();
    if (paneSizes.size() == 2 && std::abs(paneSizes.at(0) - paneSizes.at(1)) < equalizingDistance)
        setSizes({equalSize, equalSize});
}

}
