#include "core/paths/filesystem.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "archivertesthelpers.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "transfertesting.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSemaphore>
#include <QTest>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace OB;
using namespace OB::Test;
using Type = TransferItemsTask::Type;

namespace {

QByteArray sha256Of(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&in);
    return hash.result().toHex();
}

QByteArray storedBytes(const QString& archive, const QString& name)
{
    QByteArray output;
    runArchiver({QStringLiteral("e"), QStringLiteral("-so"), archive, name}, QString(), &output);
    return output;
}

Path rootOf(const QString& archive)
{
    return Path::archiveRoot(Path::fromString(archive, false));
}

// A task's failures, with the path each names.
IssueAnswerer::Answer noteFailure(QStringList* notes)
{
    return [notes](AbstractIssue* issue) {
        if (issue->type == AbstractIssue::TaskFailed) {
            const auto* failed = static_cast<TaskFailedIssue*>(issue);
            notes->append(failed->message + QStringLiteral(" | ") + failed->detailPath.toString());
        }
        return IssueAnswerer::Reply::Answered;
    };
}

// One change of x.zip as a whole task: a copy of a new file into it, or the
// delete of a member.
struct Change
{
    QString name;
    std::function<AbstractTask*(const TempTree&, const QString& archive)> task;
};

Change copyIn()
{
    return {QStringLiteral("a copy into the archive"), [](const TempTree& tree, const QString& archive) {
                tree.makeFile(QStringLiteral("src/n.txt"), "n");
                return new TransferItemsTask(Type::Copy, Path(), selection({tree.path(QStringLiteral("src/n.txt"))}),
                                             QString(), rootOf(archive), false);
            }};
}

Change deleteMember()
{
    return {QStringLiteral("a delete of a member"), [](const TempTree&, const QString& archive) {
                return new DeleteItemsTask({rootOf(archive).childFile(QStringLiteral("b.txt"))}, false);
            }};
}

// x.zip with "a.txt" and "b.txt", holding their names.
bool makeTwoMembers(const TempTree& tree, const QString& archive)
{
    tree.makeFile(QStringLiteral("pack/a.txt"), "a.txt");
    tree.makeFile(QStringLiteral("pack/b.txt"), "b.txt");
    return runArchiver({QStringLiteral("a"), archive, QStringLiteral("a.txt"), QStringLiteral("b.txt")},
                       tree.path(QStringLiteral("pack")))
        == 0;
}

// Runs a task to its end, every question of running now answered so.
bool runToEnd(TaskRunner& runner)
{
    runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
    runner.start();
    return runner.waitForFinished();
}

}

Q_DECLARE_METATYPE(Change)

class TestArchiveChanges : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreObjects> m_core;

private slots:
    void initTestCase() { m_core = std::make_unique<CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }

    // Two tasks change one archive at once: the second waits for the first,
    // which is held inside its archiver run, and both changes are in the
    // archive afterwards, in either order.
    void twoChangesAtOnce_data()
    {
        QTest::addColumn<Change>("first");
        QTest::addColumn<Change>("second");
        const QList<std::pair<Change, Change>> pairs{{copyIn(), deleteMember()}, {deleteMember(), copyIn()}};
        for (const auto& [first, second] : pairs)
            QTest::addRow("%s, then %s", qPrintable(first.name), qPrintable(second.name)) << first << second;
    }

    void twoChangesAtOnce()
    {
        QFETCH(Change, first);
        QFETCH(Change, second);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoMembers(tree, archive));
        const QString held = tree.path(QStringLiteral("held"));
        const QString go = tree.path(QStringLiteral("go"));
        // The first run that changes an archive is held until the test lets it go on.
        SevenZipArchiver::setDefaultProgram(writeScript(
            tree.path(QStringLiteral("holding7z")),
            "case \"$1\" in a|d|rn) if [ ! -e '" + held.toUtf8() + "' ]; then : > '" + held.toUtf8() + "'; until [ -e '"
                + go.toUtf8() + "' ]; do sleep 0.05; done; fi;; esac\n"
                                "exec '" + archiverProgram().toUtf8() + "' \"$@\"\n"));
        const auto realArchiver = qScopeGuard([] { SevenZipArchiver::setDefaultProgram(QString()); });
        QSemaphore waiting;
        ArchiveChange::setWaitHook([&waiting](const Path&) { waiting.release(); });
        const auto unhook = qScopeGuard([] { ArchiveChange::setWaitHook({}); });

        QStringList failures;
        TaskRunner one(first.task(tree, archive));
        one.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        one.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        one.start();
        QTRY_VERIFY(QFile::exists(held) || one.isFinished());
        QVERIFY2(QFile::exists(held), "the first task changed nothing");
        TaskRunner two(second.task(tree, archive));
        two.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        two.answerer().answerAlways(AbstractIssue::TaskFailed, noteFailure(&failures));
        two.start();
        // The tasks' questions are answered on this thread meanwhile.
        QVERIFY(QTest::qWaitFor([&waiting] { return waiting.tryAcquire(); }, waitTimeoutMs));
        QVERIFY(tree.makeFile(QStringLiteral("go")));
        QVERIFY(one.waitForFinished());
        QVERIFY(two.waitForFinished());

        QCOMPARE(failures, QStringList());
        QVERIFY(one.lastInfo().finishedCleanly());
        QVERIFY(two.lastInfo().finishedCleanly());
        QCOMPARE(archiveEntries(archive), (QStringList{"a.txt", "n.txt"}));
        QCOMPARE(storedBytes(archive, QStringLiteral("a.txt")), QByteArray("a.txt"));
    }

    // An archive of several names (hard links) is changed only when the user
    // lets the other names keep the old content.
    void archiveWithOtherNames_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void archiveWithOtherNames()
    {
        QFETCH(bool, yes);
        TempTree tree;
        const QString archive = tree.path(QStringLiteral("x.zip"));
        QVERIFY(makeTwoMembers(tree, archive));
        const QString other = tree.path(QStringLiteral("same.zip"));
        QCOMPARE(::link(QFile::encodeName(archive).constData(), QFile::encodeName(other).constData()), 0);
        const QByteArray before = sha256Of(archive);
        TaskRunner runner(new DeleteItemsTask({rootOf(archive).childFile(QStringLiteral("b.txt"))}, false));
        QString question;
        runner.answerer().expect(AbstractIssue::YesNoQuestion, [&question, yes](AbstractIssue* issue) {
            question = static_cast<YesNoQuestionIssue*>(issue)->question;
            return yes ? IssueAnswerer::Reply::Answered : IssueAnswerer::Reply::Abort;
        });
        QVERIFY(runToEnd(runner));
        QVERIFY2(question.contains(QStringLiteral("1 other name")), qPrintable(question));
        QCOMPARE(sha256Of(other), before);
        if (yes)
            QCOMPARE(archiveEntries(archive), QStringList{"a.txt"});
        else
            QCOMPARE(sha256Of(archive), before);
    }

};

OB_TEST_MAIN(TestArchiveChanges)
#include "tst_archivechanges.moc"
