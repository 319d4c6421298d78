#include "core/paths/filesystem.h"
#include "core/tasks/issues.h"
#include "gui/foundation/progressdialog.h"
#include "gui/tasks/jobissuedialog.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tools/synchronizefolderscontroller.h"
#include "gui/tools/synchronizefoldersworker.h"

#include "comparetesting.h"
#include "smallvolume.h"
#include "guitestmain.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <functional>
#include <memory>

#include <unistd.h>

using OB::CompareFilterFlag;
using OB::JobIssue;
using OB::PathInfo;
using OB::SynchronizeAction;
using OB::SynchronizeFoldersEntry;
using OB::SynchronizeFoldersWorker;

using OB::Test::T;

namespace {

// A question as it was asked.
struct Asked
{
    QString message;
    QList<QPair<QString, QString>> details;
};

// What one run reported: the changed entries of all reports, the questions
// asked and the last weights.
struct Run
{
    QList<SynchronizeFoldersEntry> changed;
    QList<Asked> issues;
    QString lastText;
    qint64 done = -1;
    qint64 total = -1;
    int finished = 0;

    QStringList changedDescribed() const
    {
        QStringList described;
        for (const SynchronizeFoldersEntry& entry : changed)
            described.append(OB::Test::describeEntry(entry));
        return described;
    }
};

using Answer = std::function<JobIssue::Result(const JobIssue&)>;

// Runs the worker to its end on a thread of its own; each question is
// answered there by `answer`, the way the controller's dialog would.
Run synchronize(const PathInfo& left, const PathInfo& right, const QList<SynchronizeFoldersEntry>& entries,
                const Answer& answer = {})
{
    Run run;
    SynchronizeFoldersWorker worker;
    QObject::connect(&worker, &SynchronizeFoldersWorker::progressReported,
                     [&run](const QString& text, qint64 done, qint64 total,
                            const QList<SynchronizeFoldersEntry>& changed) {
                         run.changed.append(changed);
                         run.lastText = text;
                         run.done = done;
                         run.total = total;
                     });
    QObject::connect(&worker, &SynchronizeFoldersWorker::issueRaised, [&](OB::AbstractIssue* raised, QEventLoop* loop) {
        auto* issue = static_cast<JobIssue*>(raised);
        issue->result = answer ? answer(*issue) : JobIssue::CancelTask;
        run.issues.append({issue->message, issue->details});
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QObject::connect(&worker, &SynchronizeFoldersWorker::finished, [&run] { ++run.finished; });
    std::unique_ptr<QThread> thread(QThread::create([&] { worker.start(left, right, entries); }));
    thread->start();
    thread->wait();
    return run;
}

}

class TestSynchronizeFoldersWorker : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    PathInfo root(const QString& side) const { return OB::Test::pathInfoOf(m_tree->path(side), true); }
    PathInfo info(const QString& rel) const
    {
        if (!m_tree->exists(rel))
            return PathInfo();
        return OB::Test::pathInfoOf(m_tree->path(rel), rel.endsWith(QLatin1Char('/')));
    }
    // The entry of `rel` with the items as they are on disk now.
    SynchronizeFoldersEntry entry(int index, const QString& rel, SynchronizeAction action) const
    {
        return OB::Test::makeEntry(index, rel, info(QStringLiteral("l/") + rel), info(QStringLiteral("r/") + rel),
                                   CompareFilterFlag::Different, action);
    }
    void file(const QString& rel, const QByteArray& content, qint64 time)
    {
        QVERIFY(m_tree->makeFile(rel, content));
        QVERIFY(m_tree->setTime(rel, time));
    }

    void initFunction() override
    {
        TreeGuiTest::initFunction();
        QVERIFY(m_tree->makeDir(QStringLiteral("l")));
        QVERIFY(m_tree->makeDir(QStringLiteral("r")));
        file(QStringLiteral("l/only.txt"), "only", T);
        file(QStringLiteral("l/sub/new.txt"), "new", T + 5);
        file(QStringLiteral("l/both.txt"), "left!", T + 100);
        file(QStringLiteral("r/both.txt"), "right", T);
        file(QStringLiteral("r/ronly.txt"), "ronly", T + 7);
    }

private slots:
    void actions_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");

        QTest::newRow("copy to right into a new folder") << "sub/new.txt" << 1 << "Equal" << QByteArray("new")
                                                         << QByteArray("new");
        QTest::newRow("overwrite right") << "both.txt" << 1 << "Equal" << QByteArray("left!") << QByteArray("left!");
        QTest::newRow("overwrite left") << "both.txt" << 2 << "Equal" << QByteArray("right") << QByteArray("right");
        QTest::newRow("copy to left") << "ronly.txt" << 2 << "Equal" << QByteArray("ronly") << QByteArray("ronly");
        QTest::newRow("move to right") << "only.txt" << 3 << "OnlyRight" << QByteArray() << QByteArray("only");
        QTest::newRow("move to left") << "ronly.txt" << 4 << "OnlyLeft" << QByteArray("ronly") << QByteArray();
        QTest::newRow("delete right") << "both.txt" << 5 << "OnlyLeft" << QByteArray("left!") << QByteArray();
        QTest::newRow("delete left") << "both.txt" << 6 << "OnlyRight" << QByteArray() << QByteArray("right");
        QTest::newRow("delete the only side") << "only.txt" << 6 << "None" << QByteArray() << QByteArray();
        QTest::newRow("nothing") << "both.txt" << 0 << "" << QByteArray("left!") << QByteArray("right");
    }

    // Each action on disk and in the entry it reports back.
    void actions()
    {
        QFETCH(QString, rel);
        QFETCH(int, action);
        QFETCH(QString, state);
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);

        const SynchronizeFoldersEntry before = entry(7, rel, SynchronizeAction(action));
        const Run run = synchronize(root("l"), root("r"), {before});

        QCOMPARE(run.finished, 1);
        QVERIFY(run.issues.isEmpty());
        QCOMPARE(m_tree->exists(QStringLiteral("l/") + rel), !left.isNull());
        QCOMPARE(m_tree->exists(QStringLiteral("r/") + rel), !right.isNull());
        if (!left.isNull())
            QCOMPARE(m_tree->read(QStringLiteral("l/") + rel), left);
        if (!right.isNull())
            QCOMPARE(m_tree->read(QStringLiteral("r/") + rel), right);

        if (state.isEmpty()) {
            QVERIFY(run.changed.isEmpty());
            return;
        }
        QCOMPARE(run.changedDescribed(), QStringList{rel + QLatin1Char(' ') + state});
        const SynchronizeFoldersEntry after = run.changed.first();
        QCOMPARE(after.index, 7);
        QCOMPARE(after.action, before.action);
        // The entry says what is on disk now, times and sizes as they were copied.
        QCOMPARE(after.left, info(QStringLiteral("l/") + rel));
        QCOMPARE(after.right, info(QStringLiteral("r/") + rel));
    }

    // A folder goes last and only once empty: the entries of its items empty
    // it first, and what was never compared (a hidden item, a name outside
    // the pattern, an item no entry of the run names) stays with the folder,
    // which is then asked about.
    void foldersGoOnlyOnceEmpty_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("keepsMore");

        QTest::newRow("one-sided, emptied by its entries") << false << false;
        QTest::newRow("one-sided, holding more") << false << true;
        QTest::newRow("in both trees, emptied by its entries") << true << false;
        QTest::newRow("in both trees, holding more") << true << true;
    }

    void foldersGoOnlyOnceEmpty()
    {
        QFETCH(bool, shared);
        QFETCH(bool, keepsMore);

        file(QStringLiteral("l/docs/same.txt"), "same", T);
        if (shared)
            file(QStringLiteral("r/docs/same.txt"), "same", T);
        if (keepsMore) {
            file(QStringLiteral("l/docs/only.txt"), "only", T);
            file(QStringLiteral("l/docs/.never-compared"), "hidden", T);
            file(QStringLiteral("l/docs/filtered.log"), "filtered", T);
        }
        QList<SynchronizeFoldersEntry> entries{entry(1, "docs/", SynchronizeAction::DeleteLeft),
                                               entry(2, "docs/same.txt", SynchronizeAction::DeleteLeft)};
        if (keepsMore)
            entries.append(entry(3, "docs/only.txt", SynchronizeAction::CopyToRight));
        QStringList asked;
        const Run run = synchronize(root("l"), root("r"), entries, [&asked](const JobIssue& issue) {
            asked.append(issue.message + QLatin1Char(' ') + issue.details.at(0).second);
            return JobIssue::Skip;
        });

        QVERIFY(!m_tree->exists(QStringLiteral("l/docs/same.txt")));
        QCOMPARE(m_tree->exists(QStringLiteral("l/docs")), keepsMore);
        const QString gone = shared ? QStringLiteral("OnlyRight") : QStringLiteral("None");
        if (keepsMore) {
            QCOMPARE(m_tree->read(QStringLiteral("l/docs/only.txt")), QByteArray("only"));
            QCOMPARE(m_tree->read(QStringLiteral("l/docs/.never-compared")), QByteArray("hidden"));
            QCOMPARE(m_tree->read(QStringLiteral("l/docs/filtered.log")), QByteArray("filtered"));
            QCOMPARE(m_tree->read(QStringLiteral("r/docs/only.txt")), QByteArray("only"));
            QCOMPARE(asked, QStringList{"Deleting file failed. The folder holds items that were not compared. "
                                        + m_tree->path(QStringLiteral("l/docs/"))});
            QCOMPARE(run.changedDescribed(), (QStringList{"docs/same.txt " + gone, "docs/only.txt Equal"}));
        } else {
            QVERIFY(asked.isEmpty());
            QCOMPARE(run.changedDescribed(), (QStringList{"docs/same.txt " + gone, "docs/ " + gone}));
        }
        QCOMPARE(run.done, run.total);
    }

    // A folder entry alone takes nothing with it: the items the comparison
    // found in it have entries of their own, and the folder is asked about.
    void deleteFolder()
    {
        const QByteArray before = OB::Test::TempTree::treeHash(m_tree->root());
        const Run run = synchronize(root("l"), root("r"), {entry(1, "sub/", SynchronizeAction::DeleteLeft)},
                                    [](const JobIssue&) { return JobIssue::Skip; });
        QCOMPARE(run.issues.size(), 1);
        QCOMPARE(run.issues.first().message,
                 QStringLiteral("Deleting file failed. The folder holds items that were not compared."));
        QCOMPARE(OB::Test::TempTree::treeHash(m_tree->root()), before);
        QVERIFY(run.changed.isEmpty());
    }

    // With folders compared, a one-sided folder is made on the other side,
    // not copied whole; a move takes the folder away once it is empty.
    void folderIsMadeOnTheOtherSide_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<bool>("leftStays");

        QTest::newRow("copy") << int(SynchronizeAction::CopyToRight)
                              << QStringList{"sub/ Equal", "sub/new.txt Equal"} << true;
        QTest::newRow("move") << int(SynchronizeAction::MoveToRight)
                              << QStringList{"sub/ Equal", "sub/new.txt OnlyRight", "sub/ OnlyRight"} << false;
    }

    void folderIsMadeOnTheOtherSide()
    {
        QFETCH(int, action);
        QFETCH(QStringList, reported);
        QFETCH(bool, leftStays);

        const Run run = synchronize(root("l"), root("r"),
                                    {entry(1, "sub/", SynchronizeAction(action)),
                                     entry(2, "sub/new.txt", SynchronizeAction(action))});
        QVERIFY(run.issues.isEmpty());
        QVERIFY(OB::Test::pathInfoOf(m_tree->path(QStringLiteral("r/sub")), true).isRealDir());
        QCOMPARE(m_tree->read(QStringLiteral("r/sub/new.txt")), QByteArray("new"));
        QCOMPARE(m_tree->exists(QStringLiteral("l/sub")), leftStays);
        QCOMPARE(run.changedDescribed(), reported);
    }

    // Each step looks at both items again first: one that changed since the
    // comparison (appeared, went, was written, became something else) is
    // left alone and asked about, and so is everything of that entry.
    void changedSinceComparison_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("asked");

        const QString copying = QStringLiteral("Copying file failed. The item has changed since the comparison.");
        const QString moving = QStringLiteral("Moving file failed. The item has changed since the comparison.");
        const QString deleting = QStringLiteral("Deleting file failed. The item has changed since the comparison.");
        QTest::newRow("target written after the comparison") << "both.txt" << 2 << "l/both.txt" << copying;
        QTest::newRow("source written after the comparison") << "both.txt" << 1 << "l/both.txt" << copying;
        QTest::newRow("target appeared") << "only.txt" << 1 << "r/only.txt" << copying;
        QTest::newRow("target appeared before a move") << "only.txt" << 3 << "r/only.txt" << moving;
        QTest::newRow("item to delete written") << "both.txt" << 5 << "r/both.txt" << deleting;
        QTest::newRow("other side written before a deletion") << "both.txt" << 6 << "r/both.txt" << deleting;
        QTest::newRow("item to delete became a folder") << "ronly.txt" << 5 << "r/ronly.txt/" << deleting;
        QTest::newRow("source gone") << "ronly.txt" << 2 << "-r/ronly.txt" << copying;
        // Same size and the time put back (touch -r, cp -p, a restore, a
        // save within the second): the change time and the inode still tell.
        QTest::newRow("target edited, time put back") << "both.txt" << 1 << "~r/both.txt" << copying;
        QTest::newRow("target replaced, time put back") << "both.txt" << 1 << "=r/both.txt" << copying;
        QTest::newRow("source edited, time put back") << "both.txt" << 2 << "~r/both.txt" << copying;
        QTest::newRow("item to delete edited, time put back") << "both.txt" << 5 << "~r/both.txt" << deleting;
    }

    void changedSinceComparison()
    {
        QFETCH(QString, rel);
        QFETCH(int, action);
        QFETCH(QString, change);
        QFETCH(QString, asked);

        const SynchronizeFoldersEntry compared = entry(4, rel, SynchronizeAction(action));
        if (change.startsWith(QLatin1Char('-'))) {
            QVERIFY(QFile::remove(m_tree->path(change.mid(1))));
        } else if (change.startsWith(QLatin1Char('~')) || change.startsWith(QLatin1Char('='))) {
            QVERIFY(m_tree->rewriteKeepingTimes(change.mid(1), "RIGHT", change.startsWith(QLatin1Char('='))));
        } else if (change.endsWith(QLatin1Char('/'))) {
            QVERIFY(QFile::remove(m_tree->path(change.chopped(1))));
            QVERIFY(m_tree->makeDir(change.chopped(1)));
        } else {
            // Written later, with a size and time of its own.
            file(change, "written after the comparison", T + 500);
        }
        const QByteArray before = OB::Test::TempTree::treeHash(m_tree->root());
        int asks = 0;
        const Run run = synchronize(root("l"), root("r"), {compared}, [&asks](const JobIssue&) {
            // Retry asks again while the item stays changed.
            return ++asks == 1 ? JobIssue::Retry : JobIssue::Skip;
        });
        QCOMPARE(run.issues.size(), 2);
        QCOMPARE(run.issues.first().message, asked);
        QCOMPARE(OB::Test::TempTree::treeHash(m_tree->root()), before);
        QVERIFY(run.changed.isEmpty());
    }

    // Links are items: one is copied as the link it is, its text and not
    // what it leads to, over a file of the same name; nothing is read or
    // written through a link, also not through a linked folder on the way.
    void linksAreItems_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("asked");

        QTest::newRow("link over a file") << "both.txt" << 2 << "";
        QTest::newRow("file over a link") << "both.txt" << 1 << "";
        QTest::newRow("copy into a linked folder") << "sub/new.txt" << 2
                                                   << "Copying file failed. A folder on the way is a link, which "
                                                      "the synchronisation does not follow.";
        QTest::newRow("delete in a linked folder") << "sub/new.txt" << 6
                                                   << "Deleting file failed. A folder on the way is a link, which "
                                                      "the synchronisation does not follow.";
    }

    void linksAreItems()
    {
        QFETCH(QString, rel);
        QFETCH(int, action);
        QFETCH(QString, asked);

        file(QStringLiteral("outside/both.txt"), "outside", T + 1000);
        // Behind the linked folder, where the comparison never looked: the
        // link is why nothing happens there, not a change.
        file(QStringLiteral("outside/new.txt"), "outside", T - 1000);
        const QString outsideTarget = m_tree->path(QStringLiteral("outside/both.txt"));
        SynchronizeFoldersEntry compared;
        if (rel == QLatin1String("both.txt")) {
            QVERIFY(QFile::remove(m_tree->path(QStringLiteral("r/both.txt"))));
            QVERIFY(m_tree->makeSymlink(QStringLiteral("r/both.txt"), outsideTarget));
            compared = entry(1, rel, SynchronizeAction(action));
        } else {
            // The comparison saw a real folder on both sides; the left one is
            // a link to the outside folder now.
            file(QStringLiteral("r/sub/new.txt"), "right", T + 50);
            compared = entry(1, rel, SynchronizeAction(action));
            QVERIFY(QDir(m_tree->path(QStringLiteral("l/sub"))).removeRecursively());
            QVERIFY(m_tree->makeSymlink(QStringLiteral("l/sub"), m_tree->path(QStringLiteral("outside"))));
            if (action == int(SynchronizeAction::DeleteLeft)) {
                compared.left = OB::Test::pathInfoOf(m_tree->path(QStringLiteral("l/sub/new.txt")), false);
                compared.leftStamp = OB::FileSystem::stamp(compared.left.path);
            } else {
                compared.left = PathInfo();
                compared.leftStamp = {};
            }
        }
        const QByteArray outside = OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("outside")));
        const Run run = synchronize(root("l"), root("r"), {compared}, [](const JobIssue&) { return JobIssue::Skip; });

        QCOMPARE(OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("outside"))), outside);
        if (!asked.isEmpty()) {
            QCOMPARE(run.issues.size(), 1);
            QCOMPARE(run.issues.first().message, asked);
            QVERIFY(run.changed.isEmpty());
            return;
        }
        QVERIFY(run.issues.isEmpty());
        const bool toLeft = action == int(SynchronizeAction::CopyToLeft);
        const QString written = toLeft ? QStringLiteral("l/both.txt") : QStringLiteral("r/both.txt");
        const PathInfo now = OB::Test::pathInfoOf(m_tree->path(written), false);
        QCOMPARE(now.isSymLink(), toLeft);
        if (toLeft)
            QCOMPARE(OB::FileSystem::linkTarget(now), outsideTarget);
        else
            QCOMPARE(m_tree->read(written), QByteArray("left!"));
        QCOMPARE(run.changedDescribed(), QStringList{"both.txt Equal"});
    }

    void linkToAFolderIsAnItem_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("leftStays");
        QTest::addColumn<QString>("state");
        QTest::newRow("copied across") << int(SynchronizeAction::CopyToRight) << true << "Equal";
        QTest::newRow("deleted") << int(SynchronizeAction::DeleteLeft) << false << "None";
    }

    // A link to a folder is an item as the comparison lists it, like a link
    // to a file: copied as the link it is, deleted as one, and as it was
    // when nothing changed it since; what it leads to stays.
    void linkToAFolderIsAnItem()
    {
        QFETCH(int, action);
        QFETCH(bool, leftStays);
        QFETCH(QString, state);
        file(QStringLiteral("outside/kept.txt"), "kept", T);
        const QString outside = m_tree->path(QStringLiteral("outside"));
        QVERIFY(m_tree->makeSymlink(QStringLiteral("l/dirlink"), outside));
        const Run run = synchronize(root("l"), root("r"), {entry(1, "dirlink/", SynchronizeAction(action))},
                                    [](const JobIssue&) { return JobIssue::Skip; });
        QVERIFY2(run.issues.isEmpty(), qPrintable(run.issues.value(0).message));
        QCOMPARE(run.changedDescribed(), QStringList{"dirlink/ " + state});
        QCOMPARE(m_tree->exists(QStringLiteral("l/dirlink")), leftStays);
        const PathInfo copied = OB::Test::pathInfoOf(m_tree->path(QStringLiteral("r/dirlink")), true);
        QCOMPARE(copied.isSymLink(), leftStays);
        if (leftStays)
            QCOMPARE(OB::FileSystem::linkTarget(copied), outside);
        QCOMPARE(m_tree->read(QStringLiteral("outside/kept.txt")), QByteArray("kept"));
    }

    // Names of one file that a run replaces one after the other: replacing
    // one moves the change time of the others, which is no change of theirs.
    void hardLinksReplacedOneAfterAnother()
    {
        file(QStringLiteral("l/h1"), "left", T);
        QVERIFY(::link(QFile::encodeName(m_tree->path(QStringLiteral("l/h1"))).constData(),
                       QFile::encodeName(m_tree->path(QStringLiteral("l/h2"))).constData())
                == 0);
        file(QStringLiteral("r/h1"), "right one", T + 100);
        file(QStringLiteral("r/h2"), "right two", T + 100);
        const Run run = synchronize(root("l"), root("r"),
                                    {entry(1, "h1", SynchronizeAction::CopyToLeft),
                                     entry(2, "h2", SynchronizeAction::CopyToLeft)});
        QVERIFY(run.issues.isEmpty());
        QCOMPARE(m_tree->read(QStringLiteral("l/h1")), QByteArray("right one"));
        QCOMPARE(m_tree->read(QStringLiteral("l/h2")), QByteArray("right two"));
        QCOMPARE(run.changedDescribed(), (QStringList{"h1 Equal", "h2 Equal"}));
    }

    // Steps that would take or write what they must not say why, and leave
    // both trees as they were: a file facing a folder of its name that the
    // comparison never paired with it, a FIFO (nothing to copy), and items
    // that a bind mount of a folder of the right tree shows inside the left
    // one (to delete there, to write there).
    void refusalsSayWhy_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("asked");

        const QString mount = QStringLiteral("The item lies inside the other compared folder, shown here through a mount.");
        QTest::newRow("file facing a folder never compared")
            << "only.txt" << int(SynchronizeAction::CopyToRight)
            << "Copying file failed. An item of another kind is in the way.";
        QTest::newRow("one-sided FIFO") << "fifo" << int(SynchronizeAction::CopyToRight)
                                        << "Copying file failed. The item is no file, folder or link, which the "
                                           "synchronisation does not copy.";
        QTest::newRow("delete inside the other tree") << "mnt/x.txt" << int(SynchronizeAction::DeleteLeft)
                                                      << "Deleting file failed. " + mount;
        QTest::newRow("overwrite inside the other tree") << "mnt/x.txt" << int(SynchronizeAction::CopyToLeft)
                                                         << "Copying file failed. " + mount;
        QTest::newRow("copy into the other tree") << "mnt/y.txt" << int(SynchronizeAction::CopyToLeft)
                                                  << "Copying file failed. " + mount;
        QTest::newRow("move out of the other tree") << "mnt/x.txt" << int(SynchronizeAction::MoveToRight)
                                                    << "Moving file failed. " + mount;
        // The other way round: the right tree's own items that the left one
        // shows through the mount are the left tree's items too.
        QTest::newRow("delete what the other tree shows") << "sub/x.txt" << int(SynchronizeAction::DeleteRight)
                                                          << "Deleting file failed. " + mount;
        QTest::newRow("overwrite what the other tree shows") << "sub/x.txt" << int(SynchronizeAction::CopyToRight)
                                                             << "Copying file failed. " + mount;
        QTest::newRow("move into what the other tree shows") << "sub/new.txt" << int(SynchronizeAction::MoveToRight)
                                                             << "Moving file failed. " + mount;
    }

    void refusalsSayWhy()
    {
        QFETCH(QString, rel);
        QFETCH(int, action);
        QFETCH(QString, asked);

        std::unique_ptr<OB::Test::BindMount> mount;
        if (rel == QLatin1String("only.txt")) {
            file(QStringLiteral("r/only.txt/kept.txt"), "kept", T);
        } else if (rel == QLatin1String("fifo")) {
            QVERIFY(m_tree->makeFifo(QStringLiteral("l/fifo")));
        } else {
            file(QStringLiteral("r/sub/x.txt"), "master copy", T);
            file(QStringLiteral("r/mnt/x.txt"), "newer", T + 100);
            file(QStringLiteral("r/mnt/y.txt"), "new", T);
            if (rel == QLatin1String("sub/x.txt") && action == int(SynchronizeAction::CopyToRight))
                file(QStringLiteral("l/sub/x.txt"), "left, newer", T + 100);
            QVERIFY(m_tree->makeDir(QStringLiteral("l/mnt")));
            mount = std::make_unique<OB::Test::BindMount>(m_tree->path(QStringLiteral("r/sub")),
                                                          m_tree->path(QStringLiteral("l/mnt")));
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
        }
        // What the comparison would have paired: a one-sided item here.
        SynchronizeFoldersEntry compared = entry(1, rel, SynchronizeAction(action));
        if (rel == QLatin1String("only.txt"))
            compared.right = PathInfo();
        const QByteArray before = OB::Test::TempTree::treeHash(m_tree->root());
        const Run run = synchronize(root("l"), root("r"), {compared}, [](const JobIssue&) { return JobIssue::Skip; });
        QCOMPARE(run.issues.size(), 1);
        QCOMPARE(run.issues.first().message, asked);
        QVERIFY(run.changed.isEmpty());
        QCOMPARE(OB::Test::TempTree::treeHash(m_tree->root()), before);
        if (mount)
            QCOMPARE(m_tree->read(QStringLiteral("r/sub/x.txt")), QByteArray("master copy"));
    }

    void nothingOnOrBelowAMountPoint_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("action");
        // Mounted while the step's own question waits: the retry that
        // follows finds the items as compared, and the mount.
        QTest::addColumn<bool>("whileAsking");
        QTest::addColumn<QString>("asked");

        const QString onTheWay = QStringLiteral(" Another volume is mounted on \"MOUNT\" on the way, which the "
                                                "synchronisation does not enter.");
        QTest::newRow("delete below") << "sub/new.txt" << int(SynchronizeAction::DeleteLeft) << false
                                      << "Deleting file failed." + onTheWay;
        QTest::newRow("move out from below") << "sub/new.txt" << int(SynchronizeAction::MoveToRight) << false
                                             << "Moving file failed." + onTheWay;
        QTest::newRow("copy into below") << "sub/x.txt" << int(SynchronizeAction::CopyToLeft) << false
                                         << "Copying file failed." + onTheWay;
        QTest::newRow("delete the mount point") << "sub/" << int(SynchronizeAction::DeleteLeft) << false
                                                << "Deleting file failed. Another volume is mounted on it.";
        QTest::newRow("delete below, mounted during its question")
            << "sub/new.txt" << int(SynchronizeAction::DeleteLeft) << true << "Deleting file failed." + onTheWay;
    }

    // A mount made on a folder of a tree after the comparison (here its own
    // folder again, so that every item below it is as it was compared): no
    // step deletes, moves or writes anything on it or below it, and each
    // says why.
    void nothingOnOrBelowAMountPoint()
    {
        QFETCH(QString, rel);
        QFETCH(int, action);
        QFETCH(bool, whileAsking);
        QFETCH(QString, asked);

        file(QStringLiteral("r/sub/x.txt"), "right only", T);
        SynchronizeFoldersEntry compared = entry(1, rel, SynchronizeAction(action));
        if (rel == QLatin1String("sub/"))
            compared.right = PathInfo();
        const QString folder = m_tree->path(QStringLiteral("l/sub"));
        std::unique_ptr<OB::Test::BindMount> mount;
        if (whileAsking) {
            // Something the comparison did not see on the other side: the step asks.
            file(QStringLiteral("r/sub/new.txt"), "appeared", T);
        } else {
            mount = std::make_unique<OB::Test::BindMount>(folder, folder);
            if (!mount->isMounted())
                OB_SKIP_WITHOUT_MOUNT(mount->reason());
        }
        const QByteArray before = OB::Test::TempTree::treeHash(m_tree->root());
        const Run run = synchronize(root("l"), root("r"), {compared}, [&](const JobIssue&) {
            if (!whileAsking || mount)
                return JobIssue::Skip;
            // Gone again, so that the entry is as compared; a mount came instead.
            QFile::remove(m_tree->path(QStringLiteral("r/sub/new.txt")));
            mount = std::make_unique<OB::Test::BindMount>(folder, folder);
            return JobIssue::Retry;
        });
        QVERIFY(mount);
        if (!mount->isMounted())
            OB_SKIP_WITHOUT_MOUNT(mount->reason());
        QStringList expected{asked.replace(QLatin1String("MOUNT"), OB::Path::fromString(folder, true).toNativePath())};
        if (whileAsking)
            expected.prepend(QStringLiteral("Deleting file failed. The item has changed since the comparison."));
        QStringList messages;
        for (const Asked& issue : run.issues)
            messages.append(issue.message);
        QCOMPARE(messages, expected);
        QVERIFY(run.changed.isEmpty());
        QCOMPARE(m_tree->read(QStringLiteral("l/sub/new.txt")), QByteArray("new"));
        if (!whileAsking)
            QCOMPARE(OB::Test::TempTree::treeHash(m_tree->root()), before);
    }

    // Copies weigh their bytes, moves on one drive and deletions 1000 each;
    // the last report comes without text and with everything done.
    void weights()
    {
        const Run run = synchronize(root("l"), root("r"),
                                    {entry(1, "both.txt", SynchronizeAction::CopyToRight),
                                     entry(2, "only.txt", SynchronizeAction::MoveToRight),
                                     entry(3, "ronly.txt", SynchronizeAction::DeleteRight),
                                     entry(4, "sub/new.txt", SynchronizeAction::None)});
        QCOMPARE(run.total, 5 + 1000 + 1000);
        QCOMPARE(run.done, run.total);
        QVERIFY(run.lastText.isEmpty());
        QCOMPARE(run.changed.size(), 3);
    }

    // Nothing to do ends at once with an empty last report.
    void nothingToDo()
    {
        const Run run = synchronize(root("l"), root("r"), {});
        QCOMPARE(run.finished, 1);
        QCOMPARE(run.total, 0);
        QVERIFY(run.changed.isEmpty());
    }

    // A failed copy asks; retry repeats the whole step, the folder included.
    void retry()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("r/sub"), "in the way"));
        const Run run = synchronize(root("l"), root("r"), {entry(1, "sub/new.txt", SynchronizeAction::CopyToRight)},
                                    [this](const JobIssue&) {
                                        QFile::remove(m_tree->path(QStringLiteral("r/sub")));
                                        return JobIssue::Retry;
                                    });
        QCOMPARE(run.issues.size(), 1);
        const Asked& issue = run.issues.first();
        // A file where the folder should be.
        QCOMPARE(issue.message, QStringLiteral("Copying file failed. An item of another kind is in the way."));
        QCOMPARE(issue.details.size(), 2);
        QCOMPARE(issue.details.at(0).first, QStringLiteral("Source"));
        QCOMPARE(issue.details.at(0).second, m_tree->path(QStringLiteral("l/sub/new.txt")));
        QCOMPARE(issue.details.at(1).first, QStringLiteral("Target"));
        QCOMPARE(issue.details.at(1).second, m_tree->path(QStringLiteral("r/sub/new.txt")));
        QCOMPARE(m_tree->read(QStringLiteral("r/sub/new.txt")), QByteArray("new"));
        QCOMPARE(run.changedDescribed(), QStringList{"sub/new.txt Equal"});
    }

    // Skip all silences later failures of the same kind and side only; a
    // failed move keeps its source.
    void skipAll()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("r/sub"), "in the way"));
        file(QStringLiteral("l/sub/two.txt"), "two", T);
        file(QStringLiteral("r/rsub/x.txt"), "x", T);
        QVERIFY(m_tree->makeFile(QStringLiteral("l/rsub"), "in the way"));
        const QByteArray leftBefore = OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("l")));
        QStringList asked;
        const Run run = synchronize(root("l"), root("r"),
                                    {entry(1, "sub/new.txt", SynchronizeAction::CopyToRight),
                                     entry(2, "sub/two.txt", SynchronizeAction::CopyToRight),
                                     entry(3, "sub/two.txt", SynchronizeAction::MoveToRight),
                                     entry(4, "rsub/x.txt", SynchronizeAction::CopyToLeft)},
                                    [&asked](const JobIssue& issue) {
                                        asked.append(issue.details.at(0).second);
                                        return asked.size() == 1 ? JobIssue::SkipAll : JobIssue::Skip;
                                    });
        QCOMPARE(asked, (QStringList{m_tree->path(QStringLiteral("l/sub/new.txt")),
                                     m_tree->path(QStringLiteral("r/rsub/x.txt"))}));
        QVERIFY(run.changed.isEmpty());
        QCOMPARE(OB::Test::TempTree::treeHash(m_tree->path(QStringLiteral("l"))), leftBefore);
        QCOMPARE(run.finished, 1);
    }

    // Cancelling the question stops the run after the entry; what was done
    // before is reported.
    void cancel()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("r/sub"), "in the way"));
        const Run run = synchronize(root("l"), root("r"),
                                    {entry(1, "only.txt", SynchronizeAction::CopyToRight),
                                     entry(2, "sub/new.txt", SynchronizeAction::CopyToRight),
                                     entry(3, "ronly.txt", SynchronizeAction::CopyToLeft)},
                                    [](const JobIssue&) { return JobIssue::CancelTask; });
        QCOMPARE(run.issues.size(), 1);
        QCOMPARE(run.changedDescribed(), QStringList{"only.txt Equal"});
        QVERIFY(!m_tree->exists(QStringLiteral("l/ronly.txt")));
        QCOMPARE(run.finished, 1);
    }

    // Entries whose source side is absent have nothing to copy or move: the
    // step fails and asks, and nothing is made or removed.
    void absentSide_data()
    {
        QTest::addColumn<QString>("rel");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message");

        QTest::newRow("copy") << "ronly.txt" << 1 << "Copying file failed.";
        QTest::newRow("move") << "ronly.txt" << 3 << "Moving file failed.";
    }

    void absentSide()
    {
        QFETCH(QString, rel);
        QFETCH(int, action);
        QFETCH(QString, message);

        const QByteArray before = OB::Test::TempTree::treeHash(m_tree->root());
        const Run run = synchronize(root("l"), root("r"), {entry(1, rel, SynchronizeAction(action))},
                                    [](const JobIssue&) { return JobIssue::Skip; });
        QCOMPARE(run.issues.size(), 1);
        QCOMPARE(run.issues.first().message, message);
        QVERIFY(run.changed.isEmpty());
        QCOMPARE(OB::Test::TempTree::treeHash(m_tree->root()), before);
    }

    // The controller asks in a job issue dialog over a hidden progress
    // dialog, passes the changes on and finishes after the thread ended.
    void controller()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("r/sub"), "in the way"));
        QWidget owner;
        owner.show();
        QPointer<OB::SynchronizeFoldersController> controller = new OB::SynchronizeFoldersController(&owner);
        QSignalSpy reported(controller.data(), &OB::SynchronizeFoldersController::progressReported);
        QSignalSpy finished(controller.data(), &OB::SynchronizeFoldersController::finished);
        connect(controller.data(), &OB::SynchronizeFoldersController::finished, controller.data(),
                &QObject::deleteLater);
        controller->start(root("l"), root("r"),
                          {entry(1, "only.txt", SynchronizeAction::CopyToRight),
                           entry(2, "sub/new.txt", SynchronizeAction::CopyToRight)});
        QPointer<OB::ProgressDialog> progress = controller->progressDialog();
        QVERIFY(progress);
        QCOMPARE(progress->parentWidget(), &owner);

        OB::JobIssueDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = owner.findChild<OB::JobIssueDialog*>()) && dialog->isVisible());
        QVERIFY(!progress->isVisible());
        QCOMPARE(dialog->parentWidget(), &owner);
        dialog->skipButton()->click();

        QTRY_COMPARE(finished.size(), 1);
        QStringList changed;
        for (const QList<QVariant>& report : std::as_const(reported))
            for (const SynchronizeFoldersEntry& e : report.at(0).value<QList<SynchronizeFoldersEntry>>())
                changed.append(OB::Test::describeEntry(e));
        QCOMPARE(changed, QStringList{"only.txt Equal"});
        QTRY_VERIFY(!controller);
        QTRY_VERIFY(!progress);
        QVERIFY(!m_tree->exists(QStringLiteral("r/sub/new.txt")));
    }

    // An owner that goes during a run takes the question and the run with it.
    void ownerGoesDuringQuestion()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("r/sub"), "in the way"));
        auto owner = std::make_unique<QWidget>();
        owner->show();
        auto* controller = new OB::SynchronizeFoldersController(owner.get());
        controller->start(root("l"), root("r"),
                          {entry(1, "sub/new.txt", SynchronizeAction::CopyToRight),
                           entry(2, "ronly.txt", SynchronizeAction::CopyToLeft)});
        QTRY_VERIFY(owner->findChild<OB::JobIssueDialog*>());
        owner.reset();
        QVERIFY(!m_tree->exists(QStringLiteral("l/ronly.txt")));
    }
};

OB_GUI_TEST_MAIN(TestSynchronizeFoldersWorker)
#include "tst_synchronizefoldersworker.moc"
