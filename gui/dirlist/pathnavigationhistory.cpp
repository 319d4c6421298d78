#include "gui/dirlist/pathnavigationhistory.h"

#include "gui/foundation/navigator.h"
#include "gui/foundation/pathlookup.h"

namespace OB {

PathNavigationHistory::PathNavigationHistory(QObject* parent) : QObject(parent) {}

void PathNavigationHistory::appendDirPath(const Path& dir)
{
    if (m_navigating)
        return;
    // Re-entering the folder shown adds nothing unless an item was recorded
    // in it: going back must then find that item.
    if (m_index >= 0 && m_entries.at(m_index).dir == dir && m_entries.at(m_index).itemName.isEmpty())
        return;
    ++m_index;
    if (m_index == m_entries.size()) {
        m_entries.append({dir, QString()});
    } else {
        m_entries[m_index] = {dir, QString()};
        m_entries.resize(m_index + 1);
    }
    emitCanGo();
}

void PathNavigationHistory::updatePath(const Path& dir, const Path& currentItem)
{
    if (m_navigating || m_index < 0)
        return;
    NavigationEntry& entry = m_entries[m_index];
    entry.dir = dir;
    if (currentItem.parent() == dir)
        entry.itemName = currentItem.name();
}

void PathNavigationHistory::goBackward()
{
    if (canGoBackward())
        step(-1);
}

void PathNavigationHistory::goForward()
{
    if (canGoForward())
        step(1);
}

void PathNavigationHistory::step(int delta)
{
    m_index += delta;
    m_navigating = true;
    const NavigationEntry entry = m_entries.at(m_index);
    if (PathLookup::getPathInfo(entry.dir, Navigator::promptParent()).path.isNull())
        removeCurrentItem(delta);
    else
        emit currentPathChanged(entry.dir, entry.itemName);
    emitCanGo();
    m_navigating = false;
}

void PathNavigationHistory::removeCurrentItem(int delta)
{
    m_entries.removeAt(m_index);
    // After a forward step the shown folder's entry is the one before; after
    // a backward step it has moved into the erased entry's place.
    if (delta > 0)
        --m_index;
    if (m_index <= 0)
        return;
    while (m_index + 1 < m_entries.size() && m_entries.at(m_index) == m_entries.at(m_index + 1))
        m_entries.removeAt(m_index);
}

void PathNavigationHistory::emitCanGo()
{
    emit canGoForwardChanged(canGoForward());
    emit canGoBackwardChanged(canGoBackward());
}

}
