// The program that reads PDF files for the program: the previews' first
// pages and the PDF viewer's pages. The file comes as its standard input;
// what it makes goes to its standard output. Its uses, by arguments:
// - "W H": the first page, fitted into W x H pixels, on white (a preview);
// - "--layout": a status (PdfHelper::layoutLoaded, or why the file did not
//   load), the number of pages and each page's width and height in points,
//   as 32-bit numbers (the sizes as floats), all in the machine's order;
// - "--page N W H": page N (from 0) drawn at W x H pixels, on white.
// A picture is its width and height as two 32-bit numbers in the machine's
// order, then its rows of 32-bit pixels. Exit code 0 when all was written.
//
// The PDF library cannot be interrupted, and a hostile file may take it
// minutes and gigabytes: in a process of its own the work can be stopped at
// any moment, and whatever it took goes with the process. The caller also
// bounds its processor time and ends it when the caller ends.

#include "gui/foundation/pdfhelper.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QSizeF>

#include <cstdlib>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using OB::PdfHelper;

// What the work may take beyond the program itself. A sanitizer build
// reserves terabytes of address space up front, so there the bound cannot
// hold and the caller's time limit alone stops a runaway file.
constexpr rlim_t addressSpaceRoom = rlim_t(1024) * 1024 * 1024;

int numberOf(const char* text, int lowest, int highest)
{
    bool ok = false;
    const int number = QByteArray(text).toInt(&ok);
    return ok && number >= lowest && number <= highest ? number : -1;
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

bool writePicture(const QImage& picture)
{
    const qint32 header[2] = {picture.width(), picture.height()};
    if (!writeAll(reinterpret_cast<const char*>(header), sizeof(header)))
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        if (!writeAll(reinterpret_cast<const char*>(picture.constScanLine(y)), qint64(picture.width()) * 4))
            return false;
    }
    return true;
}

// The page drawn at the size, on white; null when the library gives nothing.
QImage pageOnWhite(QPdfDocument& document, int page, const QSize& size)
{
    const QImage rendered = document.render(page, size);
    if (rendered.isNull())
        return rendered;
    QImage result(rendered.size(), QImage::Format_RGB32);
    if (result.isNull())
        return result;
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, rendered);
    return result;
}

qint32 layoutStatus(const QPdfDocument& document)
{
    if (document.status() == QPdfDocument::Status::Ready)
        return document.pageCount() > PdfHelper::largestPageCount ? PdfHelper::layoutTooManyPages
                                                                   : PdfHelper::layoutLoaded;
    switch (document.error()) {
    case QPdfDocument::Error::IncorrectPassword:
        return PdfHelper::layoutLocked;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return PdfHelper::layoutUnsupported;
    default:
        return PdfHelper::layoutDamaged;
    }
}

bool loaded(QPdfDocument& document, QFile& file)
{
    document.load(&file);
    return document.status() == QPdfDocument::Status::Ready;
}

int preview(QFile& file, const QSize& box)
{
    QPdfDocument document;
    if (!loaded(document, file) || document.pageCount() < 1)
        return 1;
    const QSizeF page = document.pagePointSize(0);
    if (page.isEmpty())
        return 1;
    // Drawn at the size asked for, larger or smaller than the page.
    const QSize size = page.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1)).boundedTo(box);
    const QImage picture = pageOnWhite(document, 0, size);
    return !picture.isNull() && writePicture(picture) ? 0 : 1;
}

int layout(QFile& file)
{
    QPdfDocument document;
    document.load(&file);
    const qint32 status = layoutStatus(document);
    const int count = document.pageCount();
    if (status != PdfHelper::layoutLoaded) {
        const qint32 header[2] = {status, 0};
        return writeAll(reinterpret_cast<const char*>(header), sizeof(header)) ? 0 : 1;
    }
    std::vector<float> sizes;
    sizes.reserve(size_t(count) * 2);
    for (int page = 0; page < count; ++page) {
        const QSizeF size = document.pagePointSize(page);
        sizes.push_back(float(size.width()));
        sizes.push_back(float(size.height()));
    }
    const qint32 header[2] = {status, count};
    return writeAll(reinterpret_cast<const char*>(header), sizeof(header))
                   && writeAll(reinterpret_cast<const char*>(sizes.data()), qint64(sizes.size() * sizeof(float)))
               ? 0
               : 1;
}

int page(QFile& file, int index, const QSize& size)
{
    QPdfDocument document;
    if (!loaded(document, file) || index >= document.pageCount())
        return 1;
    const QImage picture = pageOnWhite(document, index, size);
    return !picture.isNull() && writePicture(picture) ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    const QByteArray use = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QSize box;
    int index = -1;
    if (argc == 3) {
        box = QSize(numberOf(argv[1], 1, PdfHelper::largestPreviewSide),
                    numberOf(argv[2], 1, PdfHelper::largestPreviewSide));
    } else if (argc == 5 && use == "--page") {
        index = numberOf(argv[2], 0, PdfHelper::largestPageCount - 1);
        box = QSize(numberOf(argv[3], 1, PdfHelper::largestPageSide), numberOf(argv[4], 1, PdfHelper::largestPageSide));
        if (qint64(box.width()) * box.height() > PdfHelper::largestPagePixels)
            return 2;
    } else if (argc != 2 || use != "--layout") {
        return 2;
    }
    if (argc != 2 && (box.width() < 1 || box.height() < 1 || (argc == 5 && index < 0)))
        return 2;
    boundAddressSpace();
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly))
        return 1;
    const int status = argc == 2 ? layout(input) : argc == 3 ? preview(input, box) : page(input, index, box);
    // Everything is written: the status alone tells the caller. What the
    // library keeps of a file it refused is no reason to end otherwise, in
    // a sanitizer build neither, whose leak report would change the status.
    std::_Exit(status);
}
