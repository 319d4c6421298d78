/*
 * Fills folders on disk with the files, trees, photos and texts that the cases work on, and
 * removes them again. The generators do not depend on one another, except that varyModesAndTimes()
 * changes a tree that exists already. Each stops at the first step that fails and returns false,
 * leaving on disk what it had made by then. Names, sizes and contents come from the item's index
 * or from generators with given seeds, so equal arguments give equal data; the time stamps are
 * counted from the current time.
 */
#include "benchdata.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace OB::Bench {

BenchSizes BenchSizes::small()
{
    // The values fill the fields in the order of their declaration, so a field added in the middle
    // of BenchSizes shifts the ones behind it. Here bigFile gets 8 MiB, the photos 1000 x 750
    // pixels and rounds 5.
    return {2000, 8 * 1024 * 1024, 500, 2000, 1000, 750, 100, 2000, 2000, 5, 100};
}

BenchSizes BenchSizes::full()
{
    return {100000, qint64(1024) * 1024 * 1024, 20000, 100000, 4000, 3000, 1000, 200000, 100000, 200, 1000};
}

namespace {

// The number keeps the names in one folder apart, while prefix and extension go through their 25
// combinations. Item 7 becomes "Photo 7.jpg" (7 % 5 = 1, 7 / 5 = 1), item 23 "IMG_23" with the
// empty extension.
QString nameOf(int i, bool withExtension = true)
{
    static const char* const prefixes[] = {"file-", "Photo ", "report_v", "IMG_", "notes "};
    static const char* const extensions[] = {".txt", ".jpg", ".pdf", ".png", ""};
    return QString::fromLatin1(prefixes[i % 5]) + QString::number(i)
        + (withExtension ? QString::fromLatin1(extensions[(i / 5) % 5]) : QString());
}

bool writeWhole(int fd, const char* data, qint64 size)
{
    // write() may take fewer bytes than asked, so the rest is offered again until nothing is left;
    // a size of 0 succeeds without a call.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = writeWhole(fd, content.constData(), content.size());
    // close() comes first in the condition so that the descriptor is released after a failed write
    // too, and an error it reports counts as a failure.
    return ::close(fd) == 0 && ok;
}

}

bool BenchData::makeFlatFolder(const QString& dir, int count, int folderEvery)
{
    if (!QDir().mkpath(dir))
        return false;
    // Each run of folderEvery items holds one folder, at a place that shifts from run to run: with
    // 10 these are items 0, 19, 28, 37 and 46, with prefixes 0, 4, 3, 2 and 1. A plain i % 10
    // would give them all the first prefix.
    for (int i = 0; i < count; ++i) {
        // The folders take each of the names' prefixes in turn.
        const bool folder = folderEvery > 0 && (i + i / folderEvery) % folderEvery == 0;
        const QString path = dir + QLatin1Char('/') + nameOf(i, !folder);
        const bool ok = folder ? ::mkdir(QFile::encodeName(path).constData(), 0755) == 0 : writeFile(path, {});
        if (!ok)
            return false;
    }
    return true;
}

bool BenchData::makeMixedFolder(const QString& dir, int count)
{
    if (!QDir().mkpath(dir))
        return false;
    std::mt19937 random(17);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        const bool folder = i % 50 == 0;
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + nameOf(i, !folder));
        if (folder) {
            if (::mkdir(path.constData(), 0755) != 0)
                return false;
        } else {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // Sizes spread over six orders of magnitude, as sorting by size meets them.
            const off_t size = off_t(random() % 4096) << (random() % 11);
            // The largest size is 4095 << 10, or 4193280 bytes. ftruncate() sets it without
            // writing content; a failure is held in `sized` until the descriptor is closed.
            const bool sized = fd >= 0 && ::ftruncate(fd, size) == 0;
            if (fd < 0 || ::close(fd) != 0 || !sized)
                return false;
        }
        // The times are set last, as setting the size would renew the modification time. That one
        // lies up to five years back, the access time is now.
        const timespec times[2] = {{time_t(now), 0}, {time_t(now - qint64(random() % (5 * 365 * 86400))), 0}};
        if (::utimensat(AT_FDCWD, path.constData(), times, 0) != 0)
            return false;
    }
    return true;
}

bool BenchData::makePhotos(const QString& dir, int count, int width, int height)
{
    if (!QDir().mkpath(dir))
        return false;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random() % 24);
            line[x] = qRgb((x * 255 / width + noise) & 0xff, (y * 255 / height + noise) & 0xff,
                           ((x + y) * 255 / (width + height) + noise) & 0xff);
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 90))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!writeFile(dir + QStringLiteral("/IMG_%1.jpg").arg(1000 + i), jpeg))
            return false;
    }
    return true;
}

bool BenchData::makeSubfolders(const QString& dir, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString sub = dir + QStringLiteral("/folder %1").arg(i);
        if (!QDir().mkpath(sub) || !writeFile(sub + QStringLiteral("/content"), QByteArray(i % 4096, 'x')))
            return false;
    }
    return true;
}

// The top folder must not exist yet and its parent must, as mkdir() creates one level and fails on
// an existing folder. matchEvery is a divisor and must not be 0.
bool BenchData::makeFolderTree(const QString& dir, int count, int matchEvery)
{
    if (::mkdir(QFile::encodeName(dir).constData(), 0755) != 0)
        return false;
    // Folder i lies in folder i / 10 - 1, the first ten in the top.
    QList<QByteArray> paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The parent's index is always below i, so its folder and path exist by now: folder 123
        // goes into folder 11, folder 10 into folder 0.
        const QByteArray parent = i < 10 ? QFile::encodeName(dir) : paths.at(i / 10 - 1);
        const QByteArray name = (i % matchEvery == 0 ? "match " : "folder ") + QByteArray::number(i);
        paths.append(parent + '/' + name);
        if (::mkdir(paths.last().constData(), 0755) != 0)
            return false;
    }
    return true;
}

bool BenchData::makeBigFile(const QString& file, qint64 size, unsigned seed)
{
    // A block of random words repeated with a changing counter: incompressible
    // enough for any file system, cheap to make.
    constexpr int blockSize = 4 * 1024 * 1024;
    QByteArray block(blockSize, Qt::Uninitialized);
    std::mt19937 random(seed);
    auto* words = reinterpret_cast<quint32*>(block.data());
    for (int i = 0; i < blockSize / 4; ++i)
        words[i] = random();

    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qint64 done = 0, n = 0; ok && done < size; ++n) {
        // The block's number replaces its first word, so that the blocks of one file differ from
        // each other.
        words[0] = quint32(n);
        const qint64 chunk = qMin<qint64>(blockSize, size - done);
        ok = writeWhole(fd, block.constData(), chunk);
        done += chunk;
    }
    return ::close(fd) == 0 && ok;
}

bool BenchData::makeTree(const QString& dir, int items, int maxFileSize)
{
    const QByteArray content(qMax(maxFileSize, 1), 'x');
    int made = 0;
    for (int folder = 0; made < items; ++folder) {
        const QString sub = dir + QStringLiteral("/folder %1").arg(folder);
        if (!QDir().mkpath(sub))
            return false;
        // The folder counts as an item itself and takes up to 99 files with it; 250 items become
        // three folders with 99, 99 and 49 files.
        ++made;
        for (int i = 0; i < 99 && made < items; ++i, ++made) {
            const int size = maxFileSize > 0 ? (made * 37) % (maxFileSize + 1) : 0;
            if (!writeFile(sub + QLatin1Char('/') + nameOf(i), content.left(size)))
                return false;
        }
    }
    return true;
}

bool BenchData::varyModesAndTimes(const QString& dir)
{
    static const mode_t fileModes[] = {0644, 0600, 0640, 0755, 0444, 0664};
    // From ten years back, in steps that leave no two neighbours alike.
    const qint64 past = QDateTime::currentSecsSinceEpoch() - 10 * 365 * 86400;
    int i = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        // The steps of 7919 seconds, a little over two hours, stay in the past for about 39800
        // files; later ones get times in the future.
        const timespec times[2] = {{time_t(past), 0}, {time_t(past + qint64(i) * 7919), 0}};
        if (::chmod(path.constData(), fileModes[i % 6]) != 0
            || ::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        ++i;
    }
    return i > 0;
}

namespace {

// The folder of the i-th file of a tree of folders of one hundred items.
QString treeFolder(const QString& dir, int i)
{
    // Divided by 99 because the folder itself is the hundredth item: files 0 to 98 lie in folder
    // 0, file 99 in folder 1. The callers create a folder when they reach its first file.
    return dir + QStringLiteral("/folder %1").arg(i / 99);
}

}

bool BenchData::makeTextTree(const QString& dir, int files, int matchEvery)
{
    static const char* const words[] = {"alpha", "beta", "gamma", "delta", "report", "notes", "draft", "final",
                                        "summary", "budget", "meeting", "plan"};
    std::mt19937 random(23);
    for (int i = 0; i < files; ++i) {
        const QString folder = treeFolder(dir, i);
        if (i % 99 == 0 && !QDir().mkpath(folder))
            return false;
        QByteArray text;
        for (int line = 0; line < 6; ++line) {
            for (int word = 0; word < 8; ++word) {
                text += words[random() % 12];
                text += word == 7 ? '\n' : ' ';
            }
            // The word list has no "needle", so the matching files are exactly those with this
            // extra line after the fourth: 0, 5 and 10 for 11 files with matchEvery 5.
            if (line == 3 && i % matchEvery == 0)
                text += "the needle is here\n";
        }
        if (!writeFile(folder + QStringLiteral("/text %1.txt").arg(i), text))
            return false;
    }
    return true;
}

bool BenchData::makeDuplicatesTree(const QString& dir, int files)
{
    static const int sizes[] = {1024, 2048, 4096, 8192};
    for (int i = 0; i < files; ++i) {
        const QString folder = treeFolder(dir, i);
        if (i % 99 == 0 && !QDir().mkpath(folder))
            return false;
        const int size = sizes[i % 4];
        // The seed decides the content. File 49 takes seed 45 and, as 49 % 4 = 45 % 4 = 1, has the
        // same 2048 bytes in size. Going back four works because there are four sizes; with three
        // the pair would differ.
        std::mt19937 random(unsigned(i % 50 == 49 ? i - 4 : i));
        QByteArray content(size, Qt::Uninitialized);
        for (int at = 0; at < size; at += 4) {
            const quint32 word = random();
            std::memcpy(content.data() + at, &word, 4);
        }
        if (!writeFile(folder + QStringLiteral("/file %1.bin").arg(i), content))
            return false;
    }
    return true;
}

const QStringList& BenchData::knownExtensions()
{
    static const QStringList list = QStringLiteral(
        "pdf png jpg gif svg bmp tiff webp mp3 ogg flac wav mp4 mkv avi webm zip tar gz bz2 xz 7z rar iso deb "
        "rpm html css js json xml yaml csv odt ods odp doc docx xls xlsx ppt pptx rtf epub c cpp h py rb pl sh "
        "java go rs sql md tex ttf otf ics vcf torrent desktop ps dvi")
                                        .split(QLatin1Char(' '));
    return list;
}

bool BenchData::makeTypedFiles(const QString& dir, int count, bool distinct)
{
    if (!QDir().mkpath(dir) || count > knownExtensions().size())
        return false;
    for (int i = 0; i < count; ++i) {
        const QString extension = distinct ? knownExtensions().at(i) : QStringLiteral("txt");
        if (!writeFile(dir + QStringLiteral("/row %1.%2").arg(i).arg(extension), {}))
            return false;
    }
    return true;
}

bool BenchData::removeTree(const QString& dir)
{
    // The "--" lets `dir` begin with a dash, and -f makes a missing folder a success.
    return QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), dir}) == 0;
}

}
