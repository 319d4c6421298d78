#include "core/services/detachableprocess.h"

#include "testmain.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <unistd.h>

using OB::DetachableProcess;

namespace {

// Writes its pid, then, a second later, to both output channels and a marker
// file: a child whose output pipe was closed dies at that write.
const QString script = QStringLiteral("echo $$ > pid; sleep 1; echo out; echo err >&2; echo done > done");

qint64 readPid(const QTemporaryDir& dir)
{
    QFile file(dir.filePath(QStringLiteral("pid")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

// True while `pid` is an exited child of this process that nobody reaped.
bool isZombieChildOfThisProcess(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 && fields.at(0) == "Z" && fields.at(1).toLongLong() == getpid();
}

}

class TestDetachableProcess : public QObject
{
    Q_OBJECT

private slots:
    void detachedProgramOutlivesObject()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            DetachableProcess process(nullptr);
            process.setProgram(QStringLiteral("sh"));
            process.setArguments({QStringLiteral("-c"), script});
            process.setWorkingDirectory(dir.path());
            QVERIFY(process.detach());
        }
        // Its output went somewhere: the write that would have killed it
        // came before the marker.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("done"))));
    }

    // A program started for reading whose window goes away while it runs.
    void runningProgramIsKeptUntilItEnds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto* window = new QObject;
        QPointer<DetachableProcess> process = new DetachableProcess(window);
        process->setProgram(QStringLiteral("sh"));
        process->setArguments({QStringLiteral("-c"), script});
        process->setWorkingDirectory(dir.path());
        process->start();
        QVERIFY(process->detach());
        delete window;
        QVERIFY(process);

        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("done"))));
        QTRY_VERIFY(process.isNull());  // deletes itself once the program ended
        const qint64 pid = readPid(dir);
        QVERIFY(pid > 0);
        QTRY_VERIFY(!isZombieChildOfThisProcess(pid));
    }

    // Its owner goes while the program is still starting and nothing
    // detached it: the program is ended with the object, whose own handlers
    // no longer run once it is half destroyed.
    void startingProgramEndsWithTheObject()
    {
        auto* process = new DetachableProcess(nullptr);
        process->setProgram(QStringLiteral("sleep"));
        process->setArguments({QStringLiteral("30")});
        process->start();
        QCOMPARE(process->state(), QProcess::Starting);
        const qint64 pid = process->processId();
        QVERIFY(pid > 0);
        delete process;
        // Ended and reaped: no process of that number is left, not even a zombie.
        QVERIFY2(!QFile::exists(QStringLiteral("/proc/%1").arg(pid)), "the program outlived its object");
    }

    void programThatCannotStart_data()
    {
        QTest::addColumn<bool>("startFirst");
        QTest::newRow("detached start") << false;
        QTest::newRow("started before") << true;
    }

    void programThatCannotStart()
    {
        QFETCH(bool, startFirst);
        QTemporaryDir dir;
        DetachableProcess process(nullptr);
        process.setProgram(dir.filePath(QStringLiteral("missing-program")));
        if (startFirst)
            process.start();
        QVERIFY(!process.detach());
    }
};

OB_TEST_MAIN(TestDetachableProcess)
#include "tst_detachableprocess.moc"
