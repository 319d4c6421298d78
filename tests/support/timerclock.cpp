/*
 * Sends timer events straight to an object tree, listed once before the first delivery, so
 * children created by a handler are not visited. Delivery goes object by object and timer by
 * timer, not in order of due time.
 */
#include "timerclock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>

namespace OB::Test {

namespace {

void collect(QObject* object, QList<QPointer<QObject>>& objects)
{
    objects.append(object);
    for (QObject* child : object->children())
        collect(child, objects);
}

bool isRegistered(QObject* object, int timerId)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(object);
    return std::any_of(timers.begin(), timers.end(), [timerId](const auto& info) { return info.timerId == timerId; });
}

}

int TimerClock::advance(QObject* root, int ms)
{
    QList<QPointer<QObject>> objects;
    collect(root, objects);
    int delivered = 0;
    // A handler may delete objects further down the list; QPointer turns those entries null.
    for (const QPointer<QObject>& object : objects) {
        if (!object)
            continue;
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(object);
        for (const auto& info : timers) {
            if (info.interval <= 0 || info.interval > ms)
                continue;
            // With ms 1000 and interval 300 this sends 3 events, fewer if a handler stops the
            // timer or deletes the object.
            for (int i = 0; i < ms / info.interval && object && isRegistered(object, info.timerId); ++i) {
                QTimerEvent event(info.timerId);
                QCoreApplication::sendEvent(object, &event);
                ++delivered;
            }
        }
    }
    return delivered;
}

}
