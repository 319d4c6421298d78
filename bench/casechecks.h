#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <functional>

// What the cases share: their options, the checks of their results (untimed,
// with the standard library rather than the project's code) and their reports.
namespace OB::Bench {

using CaseOptions = QHash<QString, QString>;
// A case: the time of its work in nanoseconds, or -1 when it failed.
using CaseFunction = std::function<qint64(const CaseOptions&)>;
using CaseTable = QHash<QString, CaseFunction>;

// Runs the case of the table named id; -1, and said why, when there is none.
qint64 runFromTable(const CaseTable& table, const QString& id, const CaseOptions& options);

// Every item below a folder by relative path: its kind and, for files, size
// (-1 a folder, -2 a link, -3 an unreadable tree).
QMap<QString, qint64> treeShape(const QString& dir);
// A few pieces of a file (start, middle, end): enough to tell a real copy
// from one of the right size with other content.
QByteArray samples(const QString& path);
// Says why a run failed; the time of a failed run.
qint64 fail(const char* what, const QString& detail = QString());
// The folder's path as the panels hold it.
Path dirPathOf(const QString& dir);
// Folder of the option "dir"; null, and said why, when there is none.
PathInfo dirOption(const CaseOptions& options);

}
