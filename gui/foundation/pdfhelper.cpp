#include "gui/foundation/pdfhelper.h"

#include "core/paths/logger.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QTimerEvent>

#include <array>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace OB {

namespace {

// How often a helper run on a worker thread asks whether to go on.
constexpr int runSliceMs = 50;

// The file as the helper's input, its complaints about broken files to
// nowhere, and what holds in the child before the program starts.
void prepare(QProcess& process, int fd, int timeLimitMs)
{
    const pid_t starter = ::getpid();
    // Beyond the time limit: the owner stops it first, this holds when the
    // owner cannot.
    const rlim_t cpuSeconds = rlim_t(timeLimitMs) / 1000 + 2;
    std::array<char, 40> ownOpening{};
    std::snprintf(ownOpening.data(), ownOpening.size(), "/proc/self/fd/%d", fd);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child after its channels are set up; system calls only.
    process.setChildProcessModifier([starter, cpuSeconds, fd, ownOpening] {
        // The signal comes when the thread that started the helper ends: the
        // GUI thread, or a worker that waits for the helper to its end.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The starter may have ended before the signal was asked for; the
        // helper's parent is then another process.
        if (::getppid() != starter)
            ::_exit(127);
        const rlimit cpu{cpuSeconds, cpuSeconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        // Ended by the limit, it leaves no core behind.
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        // An opening of its own of the same file: helpers of one file never
        // move each other's reading position.
        const int own = ::open(ownOpening.data(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (own >= 0) {
            ::dup2(own, STDIN_FILENO);
            ::close(own);
        } else {
            ::dup2(fd, STDIN_FILENO);
            ::lseek(STDIN_FILENO, 0, SEEK_SET);
        }
    });
}

// Kills the helper and waits for it, so that nothing of it outlives the call.
void kill(QProcess& process)
{
    process.kill();
    process.waitForFinished(-1);
}

}

QStringList PdfHelper::previewArguments(const QSize& box)
{
    return {QString::number(box.width()), QString::number(box.height())};
}

QStringList PdfHelper::layoutArguments()
{
    return {QStringLiteral("--layout")};
}

QStringList PdfHelper::pageArguments(int page, const QSize& size)
{
    return {QStringLiteral("--page"), QString::number(page), QString::number(size.width()),
            QString::number(size.height())};
}

qint64 PdfHelper::pictureOutputSize(const QSize& size)
{
    return qint64(2 * sizeof(qint32)) + qint64(size.width()) * size.height() * 4;
}

qint64 PdfHelper::layoutOutputSize(qint64 pageCount)
{
    return qint64(2 * sizeof(qint32)) + pageCount * 2 * qint64(sizeof(float));
}

QImage PdfHelper::picture(const QByteArray& output, const QSize& most)
{
    qint32 header[2] = {0, 0};
    if (output.size() < qsizetype(sizeof(header)))
        return QImage();
    std::memcpy(header, output.constData(), sizeof(header));
    const QSize drawn(header[0], header[1]);
    if (drawn.isEmpty() || drawn.width() > most.width() || drawn.height() > most.height()
        || output.size() != pictureOutputSize(drawn))
        return QImage();
    QImage picture(drawn, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    const char* rows = output.constData() + sizeof(header);
    for (int y = 0; y < drawn.height(); ++y)
        std::memcpy(picture.scanLine(y), rows + qsizetype(y) * drawn.width() * 4, size_t(drawn.width()) * 4);
    return picture;
}

PdfHelper::PdfHelper(const QString& program, int fd, const QStringList& arguments, int timeLimitMs,
                     qint64 outputLimit, QObject* parent)
    : QObject(parent)
    , m_process(new QProcess(this))
    , m_outputLimit(outputLimit)
{
    if (program.isEmpty()) {
        QTimer::singleShot(0, this, [this] { end(Outcome::Failed); });
        return;
    }
    prepare(*m_process, fd, timeLimitMs);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &PdfHelper::readOutput);
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        readOutput();
        end(status == QProcess::NormalExit && exitCode == 0 ? Outcome::Done : Outcome::Failed);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        Logger::warning(QStringLiteral("the PDF helper program %1 did not start").arg(program));
        end(Outcome::Failed);
    });
    m_timeLimit.start(timeLimitMs, this);
    m_process->start(program, arguments, QIODevice::ReadOnly);
}

PdfHelper::~PdfHelper()
{
    stop();
}

qint64 PdfHelper::processId() const
{
    return m_process->state() == QProcess::NotRunning ? 0 : m_process->processId();
}

void PdfHelper::stop()
{
    end(Outcome::Stopped);
}

void PdfHelper::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timeLimit.timerId())
        end(Outcome::TooLong);
    else
        QObject::timerEvent(event);
}

void PdfHelper::readOutput()
{
    if (m_outcome != Outcome::Running)
        return;
    m_output += m_process->readAllStandardOutput();
    if (m_output.size() > m_outputLimit)
        end(Outcome::TooMuch);
}

void PdfHelper::end(Outcome outcome)
{
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_timeLimit.stop();
    if (outcome != Outcome::Done)
        m_output.clear();
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning)
        kill(*m_process);
    if (outcome != Outcome::Stopped)
        emit finished();
}

PdfHelper::Outcome PdfHelper::run(const QString& program, int fd, const QStringList& arguments, int timeLimitMs,
                                  qint64 outputLimit, const std::function<bool()>& stopped, QByteArray* output)
{
    if (program.isEmpty())
        return Outcome::Failed;
    QProcess process;
    prepare(process, fd, timeLimitMs);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        Logger::warning(QStringLiteral("the PDF helper program %1 did not start").arg(program));
        return Outcome::Failed;
    }
    QElapsedTimer clock;
    clock.start();
    while (!process.waitForFinished(runSliceMs) && process.state() != QProcess::NotRunning) {
        const bool tooLong = clock.elapsed() > timeLimitMs;
        const bool tooMuch = process.bytesAvailable() > outputLimit;
        if ((stopped && stopped()) || tooLong || tooMuch) {
            kill(process);
            return tooLong ? Outcome::TooLong : tooMuch ? Outcome::TooMuch : Outcome::Stopped;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Outcome::Failed;
    QByteArray written = process.readAllStandardOutput();
    if (written.size() > outputLimit)
        return Outcome::TooMuch;
    if (output)
        *output = std::move(written);
    return Outcome::Done;
}

}
