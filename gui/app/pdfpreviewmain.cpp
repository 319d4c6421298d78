// The program that draws the preview of a PDF file: the first page, fitted
// into the size its two arguments give (width and height in pixels), on white.
// The file comes as its standard input, the picture goes to its standard
// output: its width and height as two 32-bit numbers in the machine's order,
// then its rows of 32-bit pixels. Exit code 0 when a picture was written.
//
// The PDF library cannot be interrupted, and a hostile page may take it
// minutes and gigabytes: in a process of its own the drawing can be stopped at
// any moment, and whatever it took goes with the process.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QSizeF>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The largest side of a preview this program draws.
constexpr int largestSide = 4096;
// What the drawing may take beyond the program itself. A sanitizer build
// reserves terabytes of address space up front, so there the bound cannot
// hold and the caller's time limit alone stops a runaway page.
constexpr rlim_t addressSpaceRoom = rlim_t(1024) * 1024 * 1024;

int sideOf(const char* text)
{
    bool ok = false;
    const int side = QByteArray(text).toInt(&ok);
    return ok && side >= 1 && side <= largestSide ? side : 0;
}

void boundAddressSpace()
{
#ifndef __SANITIZE_ADDRESS__
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmSize:"))
            continue;
        const rlim_t used = rlim_t(line.mid(7).trimmed().split(' ').value(0).toLongLong()) * 1024;
        const rlimit limit{used + addressSpaceRoom, used + addressSpaceRoom};
        ::setrlimit(RLIMIT_AS, &limit);
    }
#endif
}

QImage firstPage(QFile& file, const QSize& box)
{
    QPdfDocument document;
    document.load(&file);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return QImage();
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return QImage();
    // Drawn at the size asked for, larger or smaller than the page.
    const QSize size = page.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1)).boundedTo(box);
    const QImage rendered = document.render(0, size);
    if (rendered.isNull())
        return rendered;
    QImage result(rendered.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, rendered);
    return result;
}

bool writeAll(const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QSize box(sideOf(argv[1]), sideOf(argv[2]));
    if (box.isEmpty())
        return 2;
    boundAddressSpace();
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly))
        return 1;
    const QImage picture = firstPage(input, box);
    if (picture.isNull())
        return 1;
    const qint32 header[2] = {picture.width(), picture.height()};
    if (!writeAll(reinterpret_cast<const char*>(header), sizeof(header)))
        return 1;
    for (int y = 0; y < picture.height(); ++y) {
        if (!writeAll(reinterpret_cast<const char*>(picture.constScanLine(y)), qint64(picture.width()) * 4))
            return 1;
    }
    return 0;
}
