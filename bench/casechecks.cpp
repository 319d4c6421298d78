/*
 * Judges what a run did: it compares a copy with its source, works out from the disk the answer a
 * case is expected to give, and holds the answer a case did give. The functions whose names end in
 * AnswerOf read a folder and put their counts through a formatting function that a case can use as
 * well, so that the two texts compare as strings. During a run, runFromTable() starts the case,
 * answer() keeps its text in one variable of the process, and caseAnswer() hands it out
 * afterwards.
 */
#include "casechecks.h"

#include "core/paths/filesystem.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace OB::Bench {

// Maps each path below `dir` to its size, or to -1 for a folder and -2 for a link; `dir` itself is
// left out. The map is sorted by path, so two trees compare the same in whatever order the disk
// lists them. An error that ends the walk adds an entry with -3, so a missing folder does not look
// like an empty one.
QMap<QString, qint64> treeShape(const QString& dir)
{
    QMap<QString, qint64> shape;
    std::error_code error;
    const std::filesystem::path root(QFile::encodeName(dir).toStdString());
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const QString relative =
            QFile::decodeName(QByteArray::fromStdString(it->path().lexically_relative(root).string()));
        // Links are tested first, because the two other queries follow them to their target.
        if (it->is_symlink(error))
            shape.insert(relative, -2);
        else if (it->is_directory(error))
            shape.insert(relative, -1);
        else
            shape.insert(relative, qint64(it->file_size(error)));
    }
    if (error)
        shape.insert(QStringLiteral("<unreadable>"), -3);
    return shape;
}

QString sha256Of(const QString& file)
{
    QFile in(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

// One item's kind, permissions and modification time in seconds, as lstat gives them.
struct ItemStatus
{
    bool ok = false;
    mode_t mode = 0;
    qint64 seconds = 0;
    qint64 size = 0;
};

ItemStatus statusOf(const QString& path)
{
    struct stat st;
    ItemStatus status;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return status;
    status.ok = true;
    status.mode = st.st_mode;
    status.seconds = st.st_mtim.tv_sec;
    status.size = st.st_size;
    return status;
}

QString sameItem(const QString& source, const QString& target, bool modesAndTimes)
{
    const ItemStatus from = statusOf(source);
    const ItemStatus to = statusOf(target);
    if (!from.ok || !to.ok)
        return QStringLiteral("missing: ") + (from.ok ? target : source);
    if ((from.mode & S_IFMT) != (to.mode & S_IFMT))
        return QStringLiteral("another kind: ") + target;
    // Folders and links are compared by existence and kind alone; permissions, times and content
    // count for regular files.
    if (!S_ISREG(from.mode))
        return QString();
    if (modesAndTimes && (from.mode & 07777) != (to.mode & 07777))
        return QStringLiteral("other permissions: %1 (%2, expected %3)")
            .arg(target).arg(to.mode & 07777, 0, 8).arg(from.mode & 07777, 0, 8);
    if (modesAndTimes && from.seconds != to.seconds)
        return QStringLiteral("another modification time: ") + target;
    // The sizes must agree before samples() is used, since it derives its places from the size.
    if (from.size != to.size)
        return QStringLiteral("another size: ") + target;
    // Small files whole, big ones at a few places.
    constexpr qint64 wholeUpTo = 1024 * 1024;
    if (from.size <= wholeUpTo) {
        QFile a(source), b(target);
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
            return QStringLiteral("other content: ") + target;
        return QString();
    }
    const QByteArray pieces = samples(source);
    return !pieces.isEmpty() && samples(target) == pieces ? QString() : QStringLiteral("other content: ") + target;
}

}

QString sameTree(const QString& source, const QString& target, bool modesAndTimes)
{
    if (const QString difference = sameItem(source, target, modesAndTimes); !difference.isEmpty())
        return difference;
    if (!QFileInfo(source).isDir())
        return QString();
    const QMap<QString, qint64> from = treeShape(source);
    const QMap<QString, qint64> to = treeShape(target);
    if (from.keys() != to.keys())
        return QStringLiteral("other items: %1 in the copy, %2 in the source").arg(to.size()).arg(from.size());
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        const QString difference =
            sameItem(source + QLatin1Char('/') + it.key(), target + QLatin1Char('/') + it.key(), modesAndTimes);
        if (!difference.isEmpty())
            return difference;
    }
    return QString();
}

QString duplicatesAnswer(qint64 files, qint64 groups)
{
    return QStringLiteral("%1 files in %2 groups").arg(files).arg(groups);
}

QString duplicatesAnswerOf(const QString& dir)
{
    QHash<QByteArray, int> copies;
    const QMap<QString, qint64> shape = treeShape(dir);
    for (auto it = shape.cbegin(); it != shape.cend(); ++it) {
        if (it.value() < 0)
            continue;
        QFile file(dir + QLatin1Char('/') + it.key());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray content = file.readAll();
        ++copies[QByteArray::number(content.size()) + ':' + QCryptographicHash::hash(content, QCryptographicHash::Md5)];
    }
    qint64 files = 0;
    qint64 groups = 0;
    for (const int count : std::as_const(copies)) {
        // The first file of a group counts as well: three equal files, two other equal ones and a
        // single one give "5 files in 2 groups". The pairs 45/49 and 95/99 in 100 files of
        // makeDuplicatesTree() give 4 in 2.
        if (count > 1) {
            files += count;
            ++groups;
        }
    }
    return duplicatesAnswer(files, groups);
}

QString contentAnswerOf(const QString& dir)
{
    // Starts at 1 for `dir` itself, which treeShape() leaves out: one subfolder and files of 10
    // and 20 bytes give "2 folders, 2 files, 0 links, 30 bytes".
    qint64 dirs = 1;
    qint64 files = 0;
    qint64 symlinks = 0;
    qint64 bytes = 0;
    for (const qint64 size : treeShape(dir)) {
        if (size == -1)
            ++dirs;
        else if (size == -2)
            ++symlinks;
        else if (size >= 0) {
            ++files;
            bytes += size;
        }
    }
    return contentAnswer(dirs, files, symlinks, bytes);
}

QByteArray samples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    constexpr qint64 piece = 64 * 1024;
    QByteArray result;
    // For 10 MiB the pieces start at 0, 5242880 and 10420224. Below 256 KiB they overlap, and a
    // file of 100 bytes gives 100 + 50 + 100 bytes.
    for (qint64 at : {qint64(0), size / 2, qMax<qint64>(0, size - piece)}) {
        if (!file.seek(at))
            return {};
        result += file.read(piece);
    }
    return result;
}

// The -1 lets a case end with "return fail(...)", which runChild() takes as a failed run. The
// message goes to standard error because spawnAndWait() sends standard output to /dev/null.
qint64 fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    return -1;
}

namespace {

// One text per process is enough, since runChild() runs a single case; a new answer replaces the
// one before.
QString& answerText()
{
    static QString text;
    return text;
}

}

QString listingAnswer(qint64 entries, qint64 bytes)
{
    return QStringLiteral("%1 entries, %2 bytes").arg(entries).arg(bytes);
}

QString listingAnswerOf(const QString& dir)
{
    qint64 entries = 0;
    qint64 bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(dir).toStdString(), error)) {
        ++entries;
        // Subfolders and links count as entries but add no bytes; links need their own test
        // because is_regular_file() follows them.
        if (entry.is_regular_file(error) && !entry.is_symlink(error))
            bytes += qint64(entry.file_size(error));
    }
    return error ? QString() : listingAnswer(entries, bytes);
}

QString contentAnswer(qint64 dirs, qint64 files, qint64 symlinks, qint64 bytes)
{
    return QStringLiteral("%1 folders, %2 files, %3 links, %4 bytes").arg(dirs).arg(files).arg(symlinks).arg(bytes);
}

// Numeric mode puts "file-2" before "file-10", which a plain comparison of characters would turn
// round. The collator is set up once, at the first call.
bool naturalLess(const QString& a, const QString& b)
{
    // The toolkit's collator in numeric mode, as the names are to be ordered.
    static const QCollator collator = [] {
        QCollator numeric;
        numeric.setNumericMode(true);
        numeric.setCaseSensitivity(Qt::CaseSensitive);
        return numeric;
    }();
    return collator.compare(a, b) < 0;
}

void answer(const QString& text)
{
    answerText() = text;
}

QString caseAnswer()
{
    return answerText();
}

Path dirPathOf(const QString& dir)
{
    return Path(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'));
}

PathInfo dirOption(const CaseOptions& options)
{
    const QString dir = options.value(QStringLiteral("dir"));
    const PathInfo info = FileSystem::getPathInfo(dirPathOf(dir));
    // The message is written here, but the null info is still returned, so the caller has to test
    // it before use.
    if (info.isNull())
        fail("no folder", dir);
    return info;
}

qint64 runFromTable(const CaseTable& table, const QString& id, const CaseOptions& options)
{
    const auto it = table.constFind(id);
    if (it == table.constEnd())
        return fail("unknown case", id);
    return (*it)(options);
}

}
