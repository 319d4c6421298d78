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

    const Path& filePath() const { return m_filePath; }
    // The picture's own size in its upright orientation; invalid when unreadable.
    QSize defaultSize() const { return m_defaultSize; }
    // Drawn at any size without loss.
    bool isScalable() const { return m_scalable; }

protected:
    void setDefaultSize(const QSize& size) { m_defaultSize = size; }
    void setScalable(bool scalable) { m_scalable = scalable; }

private:
    Path m_filePath;
    QSize m_defaultSize;
    bool m_scalable = false;
};

}
