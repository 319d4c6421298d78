#pragma once

#include "core/paths/path.h"
#include "core/services/reportthrottle.h"

#include <QObject>
#include <QSize>

#include <functional>

class QWidget;

namespace OB {

// What a batch of image transformations does to each image.
struct TransformImageParams
{
    bool keepAspectRatio = true;
    // A QImageIOHandler::Transformation: 0 none, 1 mirror, 2 flip, 3 rotate
    // 180, 4 rotate 90 clockwise, 7 rotate 270 clockwise.
    int transformation = 0;
    // 0 percent, 1 pixels.
    int unit = 0;
    int width = 100;
    int height = 100;
    int quality = 80;
};

// Transforms a batch of images, each to its own target, on a thread of its
// own: started by the thread's `started`, stopped between two images by the
// thread's interruption request. An image that fails is skipped, and all that
// failed are told at the end.
class TransformImagesWorker : public QObject
{
    Q_OBJECT

public:
    TransformImagesWorker(const Paths& sources, const Paths& targets, const TransformImageParams& params);

    // The size of the written image for a source shown at `size`.
    static QSize targetDimensions(const QSize& size, const TransformImageParams& params);
    // True when the target was written; otherwise why not goes to `failure`.
    // An existing target is replaced only by a complete new file, which takes
    // its mode, so a failure never loses it, also when it is the source itself;
    // a link is written through to its file, and a folder is never replaced.
    // Pictures are decoded at the size needed, within ImageUtils::readByteLimit,
    // and made within ImageUtils::pixelLimit.
    static bool saveImage(const Path& source, const Path& target, const TransformImageParams& params,
                          QWidget* parent, QString* failure = nullptr);

    // Runs the batch down to the last image whose work started.
    void start();

    // Called on the worker thread with the index of each image before its
    // work starts; lets a test abort at a chosen image. Empty by default.
    static void setImageHook(std::function<void(qsizetype)> hook);

signals:
    void progressReported(const QString& text, qint64 done, qint64 total);
    // Before `finished`, when images failed: each image as shown to the user,
    // and why it failed.
    void imagesFailed(const QStringList& images, const QStringList& reasons);
    void finished();

private:
    void execute();
    void reportProgress(const Path& source, qint64 done, qint64 total);

    Paths m_sources;
    Paths m_targets;
    TransformImageParams m_params;
    ReportThrottle m_throttle;
};

}
