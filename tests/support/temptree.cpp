/*
 * Builds files, folders, links and other items inside a temporary folder for tests, looks at the
 * result and clears it away at the end. Relative names are joined to the root and encoded to
 * bytes, then handed mostly to system calls, which report modes, links, holes and errno exactly.
 * The makers create missing parent folders first and return false when a step fails. Listing,
 * hashing and comparing are static and take whole paths, so they also work on folders outside the
 * tree. The destructor removes everything by walking open folders.
 */
#include "temptree.h"

#include "core/paths/filesystem.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OB::Test {

namespace {

QByteArray enc(const QString& s)
{
    return QFile::encodeName(s);
}

// By bytes: folder names need not be UTF-8 either.
bool makeParents(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A slash at 0, as in "/a", means the parent is the root folder, and -1 means there is no
    // parent; neither needs making.
    if (slash <= 0)
        return true;
    const QByteArray parent = path.left(slash);
    struct stat st;
    // stat() follows links, so a link to a folder serves as a parent, while an existing file in
    // that place gives false.
    if (::stat(parent.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // The recursion makes the outermost folder first. For "/t/a/b/f" with only "/t" present, it
    // descends to "/t", then makes "/t/a" and "/t/a/b" on the way back. EEXIST counts as success,
    // since something else may have made the folder since the check.
    return makeParents(parent) && (::mkdir(parent.constData(), 0755) == 0 || errno == EEXIST);
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // write() may take fewer bytes than offered, so each turn goes on after those already
        // written. Empty data skips the loop and succeeds.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Feeds each entry as name, mode and then what its type offers. `rel` starts empty and replaces
// the real location, so equal trees in different places give the same digest. Times are not fed
// in.
void hashTree(QCryptographicHash& hash, const QByteArray& dir, const QByteArray& rel)
{
    DIR* d = opendir(dir.constData());
    if (!d) {
        // The marker keeps a folder that cannot be opened from hashing like an empty one.
        hash.addData(QByteArrayView("<unreadable>"));
        return;
    }
    QList<QByteArray> names;
    while (dirent* e = readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    closedir(d);
    // readdir() promises no order; without sorting, the same tree could give different digests.
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const QByteArray full = dir + '/' + name;
        struct stat st;
        // lstat() looks at a link itself, so links are hashed by their target text and a looping
        // link cannot cause endless recursion.
        if (lstat(full.constData(), &st) != 0)
            continue;
        hash.addData(rel + '/' + name);
        hash.addData(QByteArray::number(uint(st.st_mode), 8));
        if (S_ISLNK(st.st_mode)) {
            char buf[4096];
            const ssize_t n = readlink(full.constData(), buf, sizeof buf);
            hash.addData(QByteArray(buf, n > 0 ? int(n) : 0));
        } else if (S_ISDIR(st.st_mode)) {
            hashTree(hash, full, rel + '/' + name);
        } else if (S_ISREG(st.st_mode)) {
            // Contents are read from regular files only. Opening a FIFO here would block until a
            // writer came, so such items count by name and mode alone.
            hash.addData(QByteArray::number(qint64(st.st_size)));
            QFile f(QFile::decodeName(full));
            if (f.open(QIODevice::ReadOnly))
                hash.addData(&f);
        }
    }
}

// Names are bytes here: the toolkit cannot remove names that are not UTF-8.
// Walks down and up again with one open folder at a time, so that trees deeper
// than the limit of open files or of path lengths go too.
void removeTree(const QByteArray& root)
{
    ::chmod(root.constData(), 0700);
    // O_NOFOLLOW and O_DIRECTORY make the open fail for a link or a plain file, which is then
    // unlinked as an item instead of being walked.
    int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        ::unlink(root.constData());
        return;
    }
    QList<QByteArray> below;   // names from the root down to the current folder
    for (;;) {
        QByteArray subfolder;
        // closedir() also closes the descriptor it was given, so the listing gets a duplicate and
        // `fd` stays usable for the calls relative to this folder.
        const int listFd = ::dup(fd);
        DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!d) {
            if (listFd >= 0)
                ::close(listFd);
            break;
        }
        while (dirent* e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n == "." || n == "..")
                continue;
            struct stat st;
            if (::fstatat(fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
                // Only the first subfolder is remembered. With "a" and "b" inside, the walk
                // empties and removes "a", comes back up, lists this folder again and then finds
                // "b".
                if (subfolder.isNull())
                    subfolder = n;
            } else {
                ::unlinkat(fd, n.constData(), 0);
            }
        }
        ::closedir(d);
        // A subfolder may have been made without read or search permission; it gets 0700 before it
        // is opened, or its contents could not be reached.
        if (!subfolder.isNull()) {
            ::fchmodat(fd, subfolder.constData(), 0700, 0);
            const int child = ::openat(fd, subfolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
            if (child < 0)
                break;
            ::close(fd);
            fd = child;
            below.append(subfolder);
            continue;
        }
        // This folder is empty now: go up and remove it.
        if (below.isEmpty())
            break;
        // Opening ".." afresh needs no path text and starts the next listing at the beginning. It
        // must come before the removal, which names the emptied folder relative to its parent.
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0)
            break;
        ::close(fd);
        fd = parent;
        // Stopping on failure matters: the next listing would find the same folder again and the
        // loop would never end.
        if (::unlinkat(fd, below.takeLast().constData(), AT_REMOVEDIR) != 0)
            break;
    }
    ::close(fd);
    ::rmdir(root.constData());
}

}

TempTree::TempTree()
{
    // QTemporaryDir makes its folder for the owner only; the wider mode lets other users in.
    if (m_dir.isValid())
        ::chmod(enc(m_dir.path()).constData(), 0777);
}

TempTree::~TempTree()
{
    // This runs before the destructor of m_dir, whose own removal could not cope with names that
    // are not UTF-8.
    if (m_dir.isValid())
        removeTree(enc(m_dir.path()));
}

bool TempTree::isValid() const { return m_dir.isValid(); }

QString TempTree::root() const { return m_dir.path(); }

QString TempTree::path(const QString& rel) const
{
    return rel.isEmpty() ? root() : root() + QLatin1Char('/') + rel;
}

QByteArray TempTree::rawPath(const QByteArray& rel) const
{
    return enc(root()) + '/' + rel;
}

bool TempTree::makeDir(const QString& rel, int mode) const
{
    const QByteArray p = enc(path(rel));
    if (!makeParents(p))
        return false;
    if (::mkdir(p.constData(), mode_t(mode)) != 0 && errno != EEXIST)
        return false;
    // mkdir() reduces the mode by the umask, for instance 0777 to 0755 under 022, so chmod() sets
    // it exactly. An existing folder gets the mode too.
    return ::chmod(p.constData(), mode_t(mode)) == 0;
}

bool TempTree::makeDeepDirs(const QString& rel, int levels) const
{
    if (!makeDir(rel))
        return false;
    // Relative to open folders, so the chain may outgrow the longest path text.
    int fd = ::open(enc(path(rel)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Each turn holds one folder open and swaps it for its child. A failed step leaves -1, which
    // ends the loop and gives false; with `levels` 0 only `rel` is made.
    for (int i = 0; i < levels && fd >= 0; ++i) {
        const int next = ::mkdirat(fd, "d", 0755) == 0
            ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW)
            : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TempTree::makeFile(const QString& rel, const QByteArray& content, int mode) const
{
    const QByteArray p = enc(path(rel));
    if (!makeParents(p))
        return false;
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, content);
    ::close(fd);
    // The mode is set after writing and through chmod(), so it is exact whatever the umask, also
    // for a file that already existed.
    return ok && ::chmod(p.constData(), mode_t(mode)) == 0;
}

bool TempTree::makeFileRaw(const QByteArray& rel, const QByteArray& content) const
{
    const QByteArray p = rawPath(rel);
    if (!makeParents(p))
        return false;
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, content);
    ::close(fd);
    return ok;
}

bool TempTree::makeSymlink(const QString& rel, const QString& target) const
{
    const QByteArray p = enc(path(rel));
    // The target is stored as text without being looked up, which allows dangling and looping
    // links. An item already at this name makes the call fail.
    return makeParents(p) && ::symlink(enc(target).constData(), p.constData()) == 0;
}

bool TempTree::makeFifo(const QString& rel) const
{
    const QByteArray p = enc(path(rel));
    return makeParents(p) && ::mkfifo(p.constData(), 0644) == 0;
}

bool TempTree::makeSparseFile(const QString& rel, qint64 size, const QList<qint64>& dataAt) const
{
    const QByteArray p = enc(path(rel));
    if (!makeParents(p))
        return false;
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Growing an empty file with ftruncate() writes no data, so the whole length starts as a hole.
    bool ok = ::ftruncate(fd, off_t(size)) == 0;
    for (qint64 offset : dataAt) {
        QByteArray block(4096, Qt::Uninitialized);
        // The values run from 1 to 251 and never 0, so a block cannot be mistaken for a hole. At
        // offset 0 the bytes begin 1, 32, 63; at offset 4096 they begin 2, 33, 64.
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((offset / 4096 + i * 31) % 251 + 1);
        // Each offset should leave 4096 bytes before `size`, because pwrite() past the end
        // lengthens the file.
        ok = ok && ::pwrite(fd, block.constData(), size_t(block.size()), off_t(offset)) == block.size();
    }
    ::close(fd);
    return ok;
}

bool TempTree::setTime(const QString& rel, qint64 secondsSinceEpoch) const
{
    const timespec times[2] = {{time_t(secondsSinceEpoch), 0}, {time_t(secondsSinceEpoch), 0}};
    return ::utimensat(AT_FDCWD, enc(path(rel)).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TempTree::rewriteKeepingTimes(const QString& rel, const QByteArray& content, bool replace) const
{
    // The qualified name is needed: inside the class the plain name finds this method, which would
    // call itself without end.
    return OB::Test::rewriteKeepingTimes(path(rel), content, replace);
}

bool rewriteKeepingTimes(const QString& path, const QByteArray& content, bool replace)
{
    const QByteArray p = enc(path);
    struct stat before;
    if (::lstat(p.constData(), &before) != 0)
        return false;
    // The new file lies beside the old one, so the rename stays within one file system and swaps
    // it in one step.
    const QByteArray written = replace ? p + ".new" : p;
    const int fd = ::open(written.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, before.st_mode & 07777);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    if (!whole || (replace && ::rename(written.constData(), p.constData()) != 0))
        return false;
    // The times come last, since writing the content changes the modification time. They were
    // taken by lstat() before the file was touched.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, p.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TempTree::setMode(const QString& rel, int mode) const
{
    return ::chmod(enc(path(rel)).constData(), mode_t(mode)) == 0;
}

QByteArray TempTree::read(const QString& rel) const
{
    QFile f(path(rel));
    // A file that cannot be opened and an empty one both give an empty array; exists() tells them
    // apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TempTree::exists(const QString& rel) const
{
    struct stat st;
    return ::lstat(enc(path(rel)).constData(), &st) == 0;
}

QStringList TempTree::awkwardNames()
{
    return {
        QStringLiteral("with space.txt"),
        QStringLiteral(" leading blank"),
        QStringLiteral("trailing blank "),
        QStringLiteral("\"double quoted\""),
        QStringLiteral("'single quoted'"),
        QStringLiteral("single'quote"),
        QStringLiteral("double\"quote"),
        QStringLiteral("star*.txt"),
        QStringLiteral("question?.txt"),
        QStringLiteral("new\nline.txt"),
        QStringLiteral("-leading-dash"),
        QStringLiteral("$(echo injected)"),
        QStringLiteral("back\\slash"),
        QStringLiteral("\u00fcml\u00e4ut \u65e5\u672c"),
    };
}

QByteArray TempTree::invalidUtf8Name()
{
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8.
    return QByteArray("bad-\xff\xfe-name");
}

QStringList TempTree::makeMixedTree() const
{
    QStringList names;
    // Only items really made enter the list, so a file system that refuses a name causes a warning
    // and the listing still matches.
    auto add = [&names](bool ok, const QString& name) {
        if (ok)
            names.append(name);
        else
            qWarning("TempTree: cannot make %s", qPrintable(name));
    };
    add(makeFile(QStringLiteral("file.txt"), "hello\n"), QStringLiteral("file.txt"));
    add(makeDir(QStringLiteral("folder")), QStringLiteral("folder"));
    // This file lies below the top level and therefore stays out of the returned names.
    makeFile(QStringLiteral("folder/inner.txt"), "inner\n");
    add(makeSymlink(QStringLiteral("link-to-file"), QStringLiteral("file.txt")), QStringLiteral("link-to-file"));
    add(makeSymlink(QStringLiteral("link-to-folder"), QStringLiteral("folder")), QStringLiteral("link-to-folder"));
    add(makeSymlink(QStringLiteral("dangling"), QStringLiteral("does-not-exist")), QStringLiteral("dangling"));
    add(makeSymlink(QStringLiteral("loop"), QStringLiteral("loop")), QStringLiteral("loop"));
    add(makeFile(QStringLiteral(".hidden"), "h"), QStringLiteral(".hidden"));
    for (const QString& name : awkwardNames())
        add(makeFile(name, name.toUtf8()), name);
    makeFileRaw(invalidUtf8Name(), "raw");
    return names;
}

QStringList TempTree::entryNames(const QString& dir)
{
    // QDir::System is what brings in dangling links and FIFOs, which QDir otherwise leaves out.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QList<qint64> TempTree::unnamedFileSizes(const QString& dir, qint64 pid)
{
    // The system shows such a file as "<folder>/#<inode> (deleted)".
    const QString fds = pid == 0 ? QStringLiteral("/proc/self/fd") : QStringLiteral("/proc/%1/fd").arg(pid);
    // For "/tmp/t/" the prefix is "/tmp/t/#", which matches "/tmp/t/#1234 (deleted)" but nothing
    // in a deeper folder.
    const QString prefix = QDir::cleanPath(dir) + QStringLiteral("/#");
    QList<qint64> sizes;
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString entry = fds + QLatin1Char('/') + fd;
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(entry).constData(), target, sizeof target - 1);
        const QString shown = n > 0 ? QFile::decodeName(QByteArray(target, n)) : QString();
        struct stat st;
        // stat() goes through the /proc entry to the open file itself, although no name leads
        // there. A link count of 0 rules out a file that has a name.
        if (shown.startsWith(prefix) && shown.endsWith(QLatin1String(" (deleted)"))
            && ::stat(QFile::encodeName(entry).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0)
            sizes.append(qint64(st.st_size));
    }
    return sizes;
}

namespace {

// Where the file's next data lies from `at` on: `size` when only a hole
// follows, `at` when the file system cannot tell.
off_t nextData(int fd, off_t at, off_t size)
{
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data >= 0)
        return qMin(data, size);
    // ENXIO means no data follows. On other errors `at` is returned, so the caller reads the bytes
    // instead of skipping them.
    return errno == ENXIO ? size : at;
}

bool readAllAt(int fd, char* data, qint64 size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), at);
        // Reaching the end early counts as failure, since the caller asked only for bytes within
        // the size it had seen.
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        at += n;
    }
    return true;
}

}

bool TempTree::sameContent(const QString& a, const QString& b)
{
    const int fa = ::open(enc(a).constData(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(enc(b).constData(), O_RDONLY | O_CLOEXEC);
    struct stat sa;
    struct stat sb;
    // Files of different size are told apart here without reading; a failed open or fstat() also
    // gives false.
    bool same = fa >= 0 && fb >= 0 && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
    constexpr qint64 block = 1024 * 1024;
    QByteArray bytesA(block, Qt::Uninitialized);
    QByteArray bytesB(block, Qt::Uninitialized);
    for (off_t at = 0; same && at < sa.st_size;) {
        // Holes in both read as zeros in both.
        const off_t next = qMin(nextData(fa, at, sa.st_size), nextData(fb, at, sa.st_size));
        // With 16 MiB files, one holding data only at 0 and the other only at 8 MiB, the block at
        // 0 is compared, then `at` jumps from 1 to 8 MiB, and after that block from 9 MiB to the
        // end.
        if (next > at) {
            at = next;
            continue;
        }
        const qint64 n = qMin(block, qint64(sa.st_size - at));
        same = readAllAt(fa, bytesA.data(), n, at) && readAllAt(fb, bytesB.data(), n, at)
            && std::memcmp(bytesA.constData(), bytesB.constData(), size_t(n)) == 0;
        at += n;
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

QByteArray TempTree::treeHash(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The empty `rel` stands for the top folder, whose own name and mode are not part of the
    // digest.
    hashTree(hash, enc(dir), QByteArray());
    return hash.result().toHex();
}

PathInfo pathInfoOf(const QString& path, bool isDir)
{
    return FileSystem::getPathInfo(Path::fromString(path, isDir));
}

}
