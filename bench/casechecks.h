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
// The SHA-256 of a file in lower-case hexadecimal; empty when unreadable.
QString sha256Of(const QString& file);
// Whether a copy holds what its source holds: the same items, kinds, sizes
// and content, and with `modesAndTimes` the same permissions and modification
// times of the files (a copied folder gets the permissions of a new one). Empty when it does, else the first difference.
QString sameTree(const QString& source, const QString& target, bool modesAndTimes);
// The answer a right count of the tree's content gives (the folder counts itself).
QString contentAnswerOf(const QString& dir);
// The answers of a listing and of a count of a tree's content.
QString listingAnswer(qint64 entries, qint64 bytes);
// The answer of a search for duplicates: files in groups, and groups.
QString duplicatesAnswer(qint64 files, qint64 groups);
// The answer a right search for duplicates by content over the tree gives.
QString duplicatesAnswerOf(const QString& dir);
// The answer a right listing of the folder gives.
QString listingAnswerOf(const QString& dir);
QString contentAnswer(qint64 dirs, qint64 files, qint64 symlinks, qint64 bytes);
// Whether a comes before b in natural order: the toolkit's collator of the
// locale in numeric mode, case-sensitive.
bool naturalLess(const QString& a, const QString& b);
// Says why a run failed; the time of a failed run.
qint64 fail(const char* what, const QString& detail = QString());
// What a case says it did (a count, a sum), checked by the benchmark after
// the case's process ended, so that no check is inside a timed process.
void answer(const QString& text);
QString caseAnswer();
// The folder's path as the panels hold it.
Path dirPathOf(const QString& dir);
// Folder of the option "dir"; null, and said why, when there is none.
PathInfo dirOption(const CaseOptions& options);

}
