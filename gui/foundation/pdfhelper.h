#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <functional>

class QImage;
class QProcess;

namespace OB {

// A run of the PDF helper program (`ombrix-pdf-preview`, see
// ImageUtils::pdfPreviewProgram): the PDF library reads files only there,
// never in this process, so that a hostile file costs a process that is
// stopped at any moment, whose memory goes with it. The caller opens the file
// (exactly the one chosen) and the helper reads it as its standard input.
//
// A helper ends with the thread that started it (and so with this process)
// and on its own after its time limit (a limit of processor time), whoever
// else waits for it; the owner stops it sooner.
class PdfHelper : public QObject
{
    Q_OBJECT

public:
    // The helper's uses and the shape of what it writes.
    // The largest side of a preview (the first page fitted into a box).
    static constexpr int largestPreviewSide = 4096;
    // The status a layout starts with: the file loaded, or why not.
    static constexpr qint32 layoutLoaded = 0;
    static constexpr qint32 layoutDamaged = 1;
    static constexpr qint32 layoutLocked = 2;
    static constexpr qint32 layoutUnsupported = 3;
    static constexpr qint32 layoutTooManyPages = 4;
    // The most pages a layout gives.
    static constexpr int largestPageCount = 1000000;
    // The largest page picture the helper draws: its side, and its pixels
    // (128 MiB of 32-bit pixels).
    static constexpr int largestPageSide = 16384;
    static constexpr qint64 largestPagePixels = qint64(32) * 1024 * 1024;

    static QStringList previewArguments(const QSize& box);
    static QStringList layoutArguments();
    static QStringList pageArguments(int page, const QSize& size);
    // What a picture of that size takes in the helper's output.
    static qint64 pictureOutputSize(const QSize& size);
    // What a layout of that many pages takes in the helper's output.
    static qint64 layoutOutputSize(qint64 pageCount);
    // The picture the helper wrote, when it is whole and no larger than
    // `most`; else null.
    static QImage picture(const QByteArray& output, const QSize& most);

    enum class Outcome
    {
        Running,
        // Ended with exit code 0, its output within the limit.
        Done,
        // Another exit code, a crash, or no program to start.
        Failed,
        // Stopped at its time limit.
        TooLong,
        // Stopped for writing more than its limit.
        TooMuch,
        // Stopped by its owner or by the stop check.
        Stopped,
    };

    // Started at once, on the file open as `fd` (which may be closed once the
    // call returns); `finished` tells its end, once, unless its owner stops it.
    PdfHelper(const QString& program, int fd, const QStringList& arguments, int timeLimitMs, qint64 outputLimit,
              QObject* parent = nullptr);
    // Stops the helper.
    ~PdfHelper() override;

    Outcome outcome() const { return m_outcome; }
    const QByteArray& output() const { return m_output; }
    // The helper's process id while it runs; 0 else.
    qint64 processId() const;
    // Ends the helper now, with Stopped; `finished` does not come.
    void stop();

    // For worker threads: runs the helper to its end, or stops it when
    // `stopped` says so, at its time limit or when it writes more than the
    // limit. `output` receives what it wrote when it is Done.
    static Outcome run(const QString& program, int fd, const QStringList& arguments, int timeLimitMs,
                       qint64 outputLimit, const std::function<bool()>& stopped, QByteArray* output);

signals:
    void finished();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void readOutput();
    void end(Outcome outcome);

    QProcess* m_process = nullptr;
    QBasicTimer m_timeLimit;
    qint64 m_outputLimit = 0;
    QByteArray m_output;
    Outcome m_outcome = Outcome::Running;
};

}
