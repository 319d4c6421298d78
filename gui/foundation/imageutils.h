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

    // The most pixels a raster image may declare to get a preview. The size
    // limit of image reading is lifted for the viewer, but a preview is made
    // of every picture of a folder, several at once: a small file declaring
    // a huge picture must not make each pool thread allocate gigabytes.
    static constexpr qint64 previewPixelLimit = qint64(64) * 1024 * 1024;
    // The most pixels a picture may declare to be read by the viewer or the
    // transformation (512 MiB at four bytes a pixel). A larger one is refused
    // before anything is decoded: readers that promise to decode at a smaller
    // size may still hold the whole picture first (the PNG reader does for
    // grey pictures).
    static constexpr qint64 pixelLimit = qint64(128) * 1024 * 1024;

    static qint64 pixelCount(const QSize& size) { return size.isValid() ? qint64(size.width()) * size.height() : 0; }
    // The size of what the reader fills when it decodes: the declared
    // picture, or for a GIF its logical screen when that is larger, since
    // every frame is drawn on the whole screen whatever size it declares.
    static QSize filledSize(const QImageReader& reader);
    // Whether reading the picture at `size` stays within the pixel limit:
    // both the picture the reader fills and the result must.
    static bool readsWithinLimit(const QImageReader& reader, const QSize& size);

    // Asked now and then while a preview is made: true ends it without a
    // picture, since nobody waits for it any more.
    using StopCheck = std::function<bool()>;
    // The largest file inside an archive that is extracted for its preview:
    // the size its listing gives, and what the extraction writes.
    static constexpr qint64 archivedPreviewSizeLimit = qint64(32) * 1024 * 1024;

    // A preview of an image or PDF file (also inside an archive) that fits the
    // size in device pixels and carries the ratio; null when the file cannot be
    // read, declares more than the pixel limit, or lies in an archive and is
    // larger than the archived limit. A picture smaller than the size keeps
    // its own size; one with transparency lies over a checkered grid; a PDF
    // gives its first page on white. For worker threads: it reads, extracts
    // and decodes as long as it takes.
    static QPixmap loadImagePreview(const PathInfo& item, const QSize& size, double devicePixelRatio,
                                    const StopCheck& stopped = {});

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
    // unreadable, for an empty size, or when reading it would go past the
    // pixel limit.
    static QPixmap loadPixmap(const Path& path, QSize size);
};

}
