#include "core/services/detachableprocess.h"

#include "cpputils/qtut.h"

namespace OB {

namespace {

constexpr int programStartTimeoutMs = 30000;

}

DetachableProcess::DetachableProcess(QObject* parent)
    : QProcess(parent)
{
    QtUt::connect(this, &QProcess::stateChanged, this, [this](ProcessState state) {
        if (state != NotRunning)
            m_started = true;
    });
}

DetachableProcess::~DetachableProcess()
{
    QObject::disconnect(this, nullptr, this, nullptr);
}

bool DetachableProcess::detach()
{
    if (!m_started) {
        // Merely marking a started child as not running would close its
        // pipes (its next write kills it) and leave it unreaped.
        setStandardInputFile(nullDevice());
        setStandardOutputFile(nullDevice());
        setStandardErrorFile(nullDevice());
        return startDetached();
    }
    if (state() == NotRunning)
        return error() != FailedToStart;
    if (!waitForStarted(programStartTimeoutMs))
        return false;
    keepUntilFinished();
    return true;
}

void DetachableProcess::keepUntilFinished()
{
    setParent(nullptr);
    closeWriteChannel();  // nobody writes to it any more
    QtUt::connect(this, &QProcess::readyReadStandardOutput, this, [this] {
        readAllStandardOutput();
    });
    QtUt::connect(this, &QProcess::readyReadStandardError, this, [this] {
        readAllStandardError();
    });
    QtUt::connect(this, &QProcess::finished, this, &QObject::deleteLater);
    // Output that arrived before the owner went away.
    readAllStandardOutput();
    readAllStandardError();
}

}
