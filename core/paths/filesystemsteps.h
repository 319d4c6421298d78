#pragma once

// The system calls that the sources of OB::FileSystem share (its queries,
// copying and replacing), for those sources only. They take and give the
// system's own spellings of paths (FileNameCodec). The names here are taken
// in the library: none of its sources uses them in an unnamed namespace.

#include "core/paths/errorcode.h"
#include "core/paths/filehandle.h"
#include "core/paths/filesystem.h"
#include "core/paths/path.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

class QRandomGenerator;
struct stat;

namespace OB::FileSystemSteps {

QByteArray enc(const QString& text);
// ENOENT and ENOTDIR: nothing is there.
bool isAbsenceError(int error);
FileSystem::Presence presenceOf(const QByteArray& path);
FileSystem::Identity identityOf(const struct stat& st);
FileSystem::Stamp stampOf(const struct stat& st);
// Whether a volume is mounted on the entry `name` of the open folder.
bool isMountedOn(int dirFd, const char* name);
QByteArray readLinkText(const QByteArray& linkPath);

// Free names from a pattern ("{}" stands for the number).
QString drawFreeName(const Path& parent, const QString& pattern, QRandomGenerator& random);
// Makes an item under a free name: `take` makes it at the path it is given,
// exclusively (EEXIST when the name is taken).
using TakeName = std::function<bool(const QByteArray& path)>;
bool takeFreeName(const Path& parent, const QString& pattern, bool dir, QString* name, const TakeName& take);
FileHandle createUniqueFile(const Path& parent, const QString& pattern, mode_t mode, QString* name);

// Renames that never replace an item at the target.
bool renameNoReplaceAt(int fromDir, const QByteArray& from, int toDir, const QByteArray& to);
bool renameNoReplace(const QByteArray& from, const QByteArray& to);

// Whether replacements swap two names in one step where the file system
// can; false while a test has them take the way of those that cannot.
bool namesSwap();
// Whether a swap failed with `error` because the file system cannot swap
// two names (the item then goes over by a plain rename).
bool swapUnsupported(int error);
// The pattern of the names old items are set aside under while replaced.
QString replacedPattern();
// Calls the test's hook of the steps of a replacement.
void replaceStep(FileSystem::ReplaceStep step, const Path& oldItem);

ErrorCode creationErrorCode(int error);
QByteArray withoutTrailingSlashes(QByteArray path);
// Makes the folder and its missing parents.
bool makePath(const QByteArray& path);

}
