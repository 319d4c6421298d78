#pragma once

#include <QProcess>

namespace OB {

// A process whose program may keep running after the object is gone.
class DetachableProcess : public QProcess
{
    Q_OBJECT

public:
    explicit DetachableProcess(QObject* parent);
    // A program still running is ended by the base class, whose signals then
    // must no longer reach this object's own handlers.
    ~DetachableProcess() override;

    // Not started yet: starts the program on its own, with program,
    // arguments, working folder and environment as set on the object and its
    // standard input and output on the null device. It is no child of this
    // process, so it neither dies with it nor stays a zombie, and it can
    // write without being killed by a broken pipe. The object may then be
    // destroyed at once.
    //
    // Already started (its output read by a window): waits up to 30 s for
    // the start, then the object takes care of the program itself: it leaves
    // its parent, drains and drops the output, and deletes itself when the
    // program ends. The program ends with the object, so the caller must not
    // delete it.
    //
    // A program that already ended has nothing left to keep.
    //
    // Returns whether the program started.
    bool detach();

private:
    void keepUntilFinished();

    bool m_started = false;  // start() was called, whatever became of it
};

}
