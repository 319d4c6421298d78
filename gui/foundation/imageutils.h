#pragma once

#include "core/paths/path.h"
#include "core/paths/pathinfo.h"

#include <QPixmap>
#include <QSize>

#include <functional>

class QFile;
class QImage;
class QImageReader;

namespace OB {

// Reading images at the size they are wanted.
class ImageUtils
{
public:
    ImageUtils() = delete;

    // Pictures are measured by the bytes their decoding holds: pixels times
    // bytes per pixel. A small file may declare a huge picture, and one of 16
    // bits a channel takes twice the bytes of one of 8.

    // The most bytes one picture read from a file may take decoded; also the
    // toolkit's own limit of every image allocation of the process, so that
    // no reader goes past it whatever it was asked.
    static constexpr qint64 readByteLimit = qint64(512) * 1024 * 1024;
    // The most bytes one picture decoded to be shown may take: a preview on
    // a worker thread, or the viewer's picture, decoded on the GUI thread.
    static constexpr qint64 shownByteLimit = qint64(256) * 1024 * 1024;
    // The most pixels of a picture the transformation makes.
    static constexpr qint64 pixelLimit = qint64(128) * 1024 * 1024;

    static qint64 pixelCount(const QSize& size) { return size.isValid() ? qint64(size.width()) * size.height() : 0; }
    // The size of what the reader fills when it decodes: the declared
    // picture, or for a GIF its logical screen when that is larger, since
    // every frame is drawn on the whole screen whatever size it declares.
    static QSize filledSize(const QImageReader& reader);
    // Bytes of one decoded pixel: those of the reader's format, and at least
    // those of the format a picture is shown and scaled in (four, or eight
    // for more than 8 bits a channel).
    static int bytesPerPixel(const QImageReader& reader);
    // What decoding the picture at `size` (the stored orientation; invalid:
    // its own size) holds: the whole picture the reader fills, since most
    // readers decode all of it even to give a smaller one. The JPEG reader
    // decodes at a half, a quarter or an eighth where that still covers the
    // size.
    static qint64 decodedBytes(const QImageReader& reader, const QSize& size = QSize());
    // Whether reading the picture at `size` stays within the read limit: both
    // what the reader holds and the result must.
    static bool readsWithinLimit(const QImageReader& reader, const QSize& size);

    // Asked now and then while a preview is made: true ends it without a
    // picture, since nobody waits for it any more.
    using StopCheck = std::function<bool()>;
    // The largest file inside an archive that is extracted for its preview:
    // the size its listing gives, and what the extraction writes.
    static constexpr qint64 archivedPreviewSizeLimit = qint64(32) * 1024 * 1024;

    // A preview of an image or PDF file (also inside an archive) that fits the
    // size in device pixels and carries the ratio; null when the file cannot be
    // read, its decoding would hold more than the shown limit, or it lies in
    // an archive and is larger than the archived limit. A picture smaller than
    // the size keeps its own size; one with transparency lies over a checkered
    // grid; a PDF gives its first page on white. For worker threads: it reads,
    // extracts and decodes (within the decode budget shared by the previews
    // of all threads) as long as it takes.
    static QPixmap loadImagePreview(const PathInfo& item, const QSize& size, double devicePixelRatio,
                                    const StopCheck& stopped = {});

    // A PDF preview is drawn by a program of its own (the PDF library cannot
    // be interrupted), which is stopped after this long.
    static constexpr int pdfPreviewTimeLimitMs = 10000;
    // The PDF preview program beside the executable, or the one a test set;
    // empty when there is none (PDF files then get no preview).
    static QString pdfPreviewProgram();
    // For tests: another program and time limit; empty: the one beside the
    // executable again.
    static void setPdfPreviewProgram(const QString& program, int timeLimitMs = pdfPreviewTimeLimitMs);

    // Opens the file for an image reader: through the name codec, so that names
    // with bytes that are not UTF-8 are found, and as a regular file only, so
    // that a FIFO named like a picture never blocks the reader.
    static bool openForReading(const Path& path, QFile& file);

    // The size the picture is shown at: the declared size, turned when the
    // file stores its picture rotated by a quarter.
    static QSize imageSize(const QImageReader& reader);

    // Paints the grey and white squares that show through transparent parts.
    static void drawTransparencyGrid(QImage& image);
    // Whether pictures of the file's kind may have transparent parts.
    static bool supportsTransparency(const Path& path);
    // The picture upright and scaled to fit the size, larger or smaller,
    // decoded at that size; a transparent one lies over the grid. Null when
    // unreadable, for an empty size, or when decoding it would hold more than
    // the shown limit.
    static QPixmap loadPixmap(const Path& path, QSize size);
};

}
