#pragma once

#include "core/paths/pathinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace OB::Test {

// A temporary folder that a test fills with items. Relative names may contain
// '/', in which case the parent folders are made first. The folder is
// world-accessible so that a piece of the test can run as another user.
class TempTree
{
public:
    TempTree();
    // Removes the folder byte-wise, so names that are not UTF-8 go too.
    ~TempTree();

    bool isValid() const;
    QString root() const;                       // without a trailing '/'
    QString path(const QString& rel) const;     // root() + '/' + rel
    QByteArray rawPath(const QByteArray& rel) const;

    bool makeDir(const QString& rel, int mode = 0755) const;
    bool makeFile(const QString& rel, const QByteArray& content = {}, int mode = 0644) const;
    // A name that is not valid UTF-8 cannot be held by a QString without loss.
    bool makeFileRaw(const QByteArray& rel, const QByteArray& content = {}) const;
    bool makeSymlink(const QString& rel, const QString& target) const;
    bool makeFifo(const QString& rel) const;
    // The folder `rel` holding a chain of `levels` nested folders named "d".
    bool makeDeepDirs(const QString& rel, int levels) const;
    // A file of `size` bytes that holds no data but a block of 4096 bytes at
    // each offset of `dataAt` (distinct bytes in each), holes elsewhere.
    bool makeSparseFile(const QString& rel, qint64 size, const QList<qint64>& dataAt = {}) const;
    bool setTime(const QString& rel, qint64 secondsSinceEpoch) const;   // does not follow links
    // The free rewriteKeepingTimes() on the file `rel`.
    bool rewriteKeepingTimes(const QString& rel, const QByteArray& content, bool replace = false) const;
    bool setMode(const QString& rel, int mode) const;
    QByteArray read(const QString& rel) const;
    bool exists(const QString& rel) const;      // without following a final link

    // Names that break naive code: leading and trailing blanks, quotes of both
    // kinds (also around the whole name), wildcards, a line feed, a leading dash.
    static QStringList awkwardNames();
    // A byte sequence that is not valid UTF-8, usable as a file name.
    static QByteArray invalidUtf8Name();

    // Fills the tree with a file, a folder, links to both, a dangling link, a
    // looping link, a hidden file, an awkward name of each kind and one invalid
    // UTF-8 name. Returns the names made at the top level (the invalid one
    // excluded) so tests can compare listings.
    QStringList makeMixedTree() const;

    // Every name in a folder, hidden ones too, sorted; shows stray temporary items.
    static QStringList entryNames(const QString& dir);
    // The sizes of the unnamed files (made in a folder without a name, none
    // given yet) that the process `pid` (0: this one) holds open in `dir`.
    static QList<qint64> unnamedFileSizes(const QString& dir, qint64 pid = 0);

    // Recursive digest of names, types, sizes, modes, link targets and contents,
    // so a test can prove a tree was left untouched.
    static QByteArray treeHash(const QString& dir);

    // Whether two files hold the same bytes, compared where either holds
    // data: the holes of big sparse files are not read.
    static bool sameContent(const QString& a, const QString& b);

private:
    QTemporaryDir m_dir;
};

// What the program knows of the item at an absolute path, as a panel hands it on.
PathInfo pathInfoOf(const QString& path, bool isDir);
// Gives the file new content, written in place or (with `replace`) as a new
// file renamed over it, and puts its times back to the nanosecond, as
// "touch -r", "cp -p" or a restore do: only its change time, and for a
// replacement its inode, still tell.
bool rewriteKeepingTimes(const QString& path, const QByteArray& content, bool replace = false);

}
