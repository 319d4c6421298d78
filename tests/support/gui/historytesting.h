#pragma once

#include "core/services/history.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace OB::Test {

class GuiSession;

// One entry to leave in a history file: the path text and the time of use.
struct HistoryEntry
{
    History::Type type;
    QString path;
    QDateTime time;
};

// Starts the session anew with exactly these entries in the history, each
// list in the order given (the history keeps the newest first), so that the
// times of use are the test's and not the clock's.
bool restartWithHistory(GuiSession& session, const QList<HistoryEntry>& entries);

// A time of use on one fixed day, at the hour given, so that the order of
// uses is the order of hours.
QDateTime useTime(int hour);

// The path texts of one list of the process-wide history, in its order.
QStringList historyPaths(History::Type type);

}
