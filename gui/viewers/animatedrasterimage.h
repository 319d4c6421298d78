#pragma once

#include "gui/viewers/baseimage.h"

#include <QBuffer>
#include <QMovie>
#include <QTimer>

namespace OB {

// An animated picture that plays from the start; each new frame asks the
// view to draw it. The pace is the file's, within bounds: a frame stays at
// least the shortest pause, and a frame that costs more to decode and draw
// stays longer, so that playing never takes more than a part of a processor.
class AnimatedRasterImage : public BaseImage
{
    Q_OBJECT

public:
    AnimatedRasterImage(const Path& path, QObject* parent);

    QPixmap getPixmap(const QSize& size) const override;

    // The pause before the next frame, in milliseconds; -1 when it has ended
    // or has nothing to play.
    int nextFrameDelay() const { return m_frameTimer.isActive() ? m_frameTimer.interval() : -1; }

    // Nothing plays faster (the reader itself takes pauses of up to a
    // hundredth of a second for a tenth).
    static constexpr int shortestDelayMs = 20;
    // A frame stays at least this many times what it cost.
    static constexpr int costFactor = 4;

signals:
    void refreshRequested();

private:
    void showNextFrame();
    void scheduleNextFrame(qint64 spentMs);

    // The movie reads from the bytes, not by name, so that names that are not
    // UTF-8 play as well.
    QBuffer m_data;
    QMovie m_movie;
    QTimer m_frameTimer;
    // Plays left after this one; -1 for ever.
    int m_loopsLeft = -1;
};

}
