// A cycle of renames aborted at every one of its steps, as the progress
// window's Abort does at any moment: the rename calls of this program are the
// checkpoints, one of them aborting the task just before it goes on.

#include "core/tasks/coreobjects.h"
#include "core/tasks/transferitemstask.h"

#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "transfertesting.h"

#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace OB;
using namespace OB::Test;
using Type = TransferItemsTask::Type;

namespace {

// The task's thread asks for its own abort at the rename call `abortAt`
// (counted from 1) of an item below `prefix`.
char prefix[4096] = {};
std::atomic<int> renamesSeen{0};
std::atomic<int> abortAt{0};

void arm(const QString& folder, int step)
{
    const QByteArray p = QFile::encodeName(folder) + '/';
    std::memcpy(prefix, p.constData(), size_t(p.size()) + 1);
    renamesSeen = 0;
    abortAt = step;
}

void countRename(const char* from)
{
    if (abortAt > 0 && std::strncmp(from, prefix, std::strlen(prefix)) == 0 && ++renamesSeen == abortAt)
        QThread::currentThread()->requestInterruption();
}

}

extern "C" {

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    countRename(from);
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

int rename(const char* from, const char* to)
{
    countRename(from);
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
}

class TestRenameCycleAbort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    // 3.txt -> 1.txt, 1.txt -> 2.txt, 2.txt -> 3.txt, aborted before each
    // rename in turn: every item keeps a name it had or was given, none is
    // left under a temporary name, and nothing counts as failed.
    void abortedAtEachStep()
    {
        const QHash<QByteArray, QStringList> names{
            {"one", {"1.txt", "2.txt"}}, {"two", {"2.txt", "3.txt"}}, {"three", {"3.txt", "1.txt"}}};
        int steps = 0;
        for (int step = 1;; ++step) {
            TempTree tree;
            QVERIFY(tree.makeFile("s/1.txt", "one") && tree.makeFile("s/2.txt", "two")
                    && tree.makeFile("s/3.txt", "three"));
            const QString dir = tree.path("s");
            auto* task = new TransferItemsTask(Type::Rename, Path(),
                                               selection({dir + "/3.txt", dir + "/1.txt", dir + "/2.txt"}),
                                               QStringLiteral("[C:1:1:1].txt"), Path(), false);
            TaskRunner runner(task);
            arm(dir, step);
            runner.start();
            QVERIFY(runner.waitForFinished());
            const bool reached = renamesSeen >= step;
            abortAt = 0;
            QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join('\n')));

            const QString at = QStringLiteral("aborted before rename %1: ").arg(step);
            const QStringList entries = TempTree::entryNames(dir);
            QVERIFY2(entries.size() == 3, qPrintable(at + entries.join(' ')));
            QSet<QByteArray> contents;
            for (const QString& name : entries) {
                const QByteArray content = tree.read("s/" + name);
                QVERIFY2(names.value(content).contains(name), qPrintable(at + name + '=' + content));
                contents.insert(content);
            }
            QCOMPARE(contents.size(), 3);
            QVERIFY2(runner.lastInfo().failedCount == 0, qPrintable(at + QString::number(runner.lastInfo().failedCount)));
            if (!reached)
                break;
            ++steps;
        }
        // One aside, three renames.
        QVERIFY2(steps >= 4, qPrintable(QString::number(steps)));
    }

private:
    CoreObjects* m_core = nullptr;
};

OB_TEST_MAIN(TestRenameCycleAbort)
#include "tst_renamecycleabort.moc"
