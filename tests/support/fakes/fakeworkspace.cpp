#include "fakelog.h"

#include "gui/app/mainactions.h"
#include "gui/app/workspace.h"
#include "gui/panel/dirlistpanel.h"

namespace OB {

// An empty splitter without panels, as the window's stand-in answered
// before: a test that needs panels makes them (FakeMainWindow::setPanels)
// and drives the signals itself.
Workspace::Workspace(MainActions* actions, QWidget* tabBar, QWidget* parent)
    : QSplitter(parent), m_actions(actions), m_tabBar(tabBar)
{
    Test::FakeLog::record(QStringLiteral("Workspace"), {Test::pointerArgument(actions), Test::pointerArgument(tabBar)});
}

Workspace::~Workspace()
{
    Test::FakeLog::record(QStringLiteral("Workspace::~Workspace"), {});
}

DirListPanel* Workspace::activePanel() const
{
    return m_activePanel;
}

DirListPanel* Workspace::inactivePanel() const
{
    if (!m_activePanel)
        return nullptr;
    return m_activePanel == m_leftPanel ? m_rightPanel : m_leftPanel;
}

void Workspace::loadFromSettings()
{
    Test::FakeLog::record(QStringLiteral("Workspace::loadFromSettings"), {});
}

void Workspace::start()
{
    Test::FakeLog::record(QStringLiteral("Workspace::start"), {});
}

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    return QSplitter::eventFilter(watched, event);
}

}
