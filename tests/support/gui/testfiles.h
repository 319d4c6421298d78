#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <functional>

namespace OB::Test {

// Writes the file whole, making its folder first.
bool writeFile(const QString& path, const QByteArray& content);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// The file's change time (st_ctim), zero when it cannot be read.
timespec changeTime(const QString& path);
// Runs the step until the file's change time differs from `before`: it comes
// from a coarse clock, so that two changes within one tick could look alike.
// False when a step fails or the time never moves.
bool untilChangeTimeMoves(const QString& path, const timespec& before, const std::function<bool()>& step);
// Gives the file new content of the same size, in place or as a new file
// renamed over it, and puts its modification time back to the nanosecond: only
// the change time (and the inode of a replaced file) tells. False when the
// content differs in size or something fails.
bool rewriteUnseen(const QString& path, const QByteArray& content, bool replace);

}
