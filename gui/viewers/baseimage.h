#pragma once

#include "core/paths/path.h"

#include <QObject>
#include <QPixmap>
#include <QSize>

namespace OB {

// A picture of one file that the image view asks for pixmaps of any size.
class BaseImage : public QObject
{
    Q_OBJECT

public:
    BaseImage(const Path& path, QObject* parent);

    // The picture at the size, or null when it cannot be had at that size.
    virtual QPixmap getPixmap(const QSize& size) const = 0;
    // The part of the picture drawn at `wholeSize` that `part` cuts out. The
    // base draws the whole and cuts; a source that can draw a part alone
    // keeps any zoom within the size of the part.
    virtual QPixmap getPixmapPart(const QSize& wholeSize, const QRect& part) const;

    const Path& filePath() const { return m_filePath; }
    // The picture's own size in its upright orientation; invalid when unreadable.
    QSize defaultSize() const { return m_defaultSize; }
    // Drawn at any size without loss.
    bool isScalable() const { return m_scalable; }
    // The file declares a picture too large to be read at any size.
    bool isTooLarge() const { return m_tooLarge; }

protected:
    void setDefaultSize(const QSize& size) { m_defaultSize = size; }
    void setScalable(bool scalable) { m_scalable = scalable; }
    void setTooLarge(bool tooLarge) { m_tooLarge = tooLarge; }

private:
    Path m_filePath;
    QSize m_defaultSize;
    bool m_scalable = false;
    bool m_tooLarge = false;
};

}
