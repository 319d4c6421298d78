#pragma once

#include "gui/viewers/baseimage.h"

#include <QBuffer>
#include <QMovie>

namespace OB {

// An animated picture that plays from the start; each new frame asks the
// view to draw it.
class AnimatedRasterImage : public BaseImage
{
    Q_OBJECT

public:
    AnimatedRasterImage(const Path& path, QObject* parent);

    QPixmap getPixmap(const QSize& size) const override;

signals:
    void refreshRequested();

private:
    // The movie reads from the bytes, not by name, so that names that are not
    // UTF-8 play as well.
    QBuffer m_data;
    QMovie m_movie;
};

}
