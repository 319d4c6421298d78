#pragma once

#include "core/paths/path.h"

#include <QList>
#include <QObject>
#include <QString>

namespace OB {

// The back-and-forward history of one directory list view: the folders it
// entered, each with the item that was current when the user left it. The
// view records before it navigates and appends after each folder change;
// a step reaches only folders that still exist. GUI thread only.
class PathNavigationHistory : public QObject
{
    Q_OBJECT

public:
    struct NavigationEntry
    {
        Path dir;
        QString itemName;
        bool operator==(const NavigationEntry& other) const = default;
    };

    explicit PathNavigationHistory(QObject* parent);

    bool canGoBackward() const { return m_index > 0; }
    bool canGoForward() const { return m_index + 1 < m_entries.size(); }
    void appendDirPath(const Path& dir);
    void updatePath(const Path& dir, const Path& currentItem);
    void goBackward();
    void goForward();

    const QList<NavigationEntry>& entries() const { return m_entries; }
    int currentIndex() const { return int(m_index); }

signals:
    void currentPathChanged(const OB::Path& dir, const QString& itemName);
    void canGoBackwardChanged(bool can);
    void canGoForwardChanged(bool can);

private:
    void step(int delta);
    // The entry at the index vanished: drop it so that the index names the
    // folder still shown, and merge the neighbours that became equal.
    void removeCurrentItem(int delta);
    void emitCanGo();

    QList<NavigationEntry> m_entries;
    qsizetype m_index = -1;
    bool m_navigating = false;
};

}
