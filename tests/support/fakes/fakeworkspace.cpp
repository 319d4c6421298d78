#include "fakelog.h"

#include "gui/app/mainactions.h"
#include "gui/app/workspace.h"
#include "gui/panel/dirlistpanel.h"

namespace OB {

// Two real panels side by side and nothing else: the window around it can be
// built, laid out and closed; a test drives the signals itself.
Workspace::Workspace(MainActions* actions, QWidget* tabBar, QWidget* parent)
    : QSplitter(parent), m_actions(actions), m_tabBar(tabBar)
{
    Test::FakeLog::record(QStringLiteral("Workspace"), {Test::pointerArgument(actions), Test::pointerArgument(tabBar)});
    m_leftPanel = new DirListPanel(actions, this);
    m_rightPanel = new DirListPanel(actions, this);
    addWidget(m_leftPanel);
    addWidget(m_rightPanel);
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
