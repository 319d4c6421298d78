// A conflict answer holds only for the item the user was shown. The answers
// are given while the task plans, before it waits in the queue or while it is
// paused; what is at the target when the job gets there may be something
// else by then, and "keep newer" compares the times that are there then.

#include "core/paths/filesystem.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfertesting.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextStream>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace OB;
using namespace OB::Test;
using Reply = IssueAnswerer::Reply;
using Type = TransferItemsTask::Type;

namespace {

enum class Kind { Copy, Move, MoveToOtherVolume, Extract };

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Copy:
        return QStringLiteral("copy");
    case Kind::Move:
        return QStringLiteral("move");
    case Kind::MoveToOtherVolume:
        return QStringLiteral("move to another volume");
    case Kind::Extract:
        return QStringLiteral("extract");
    }
    return QString();
}

// A move on one volume is only a rename: it runs at once, never queued.
bool isQueueable(Kind kind)
{
    return kind != Kind::Move;
}

const QList<Kind> allKinds{Kind::Copy, Kind::Move, Kind::MoveToOtherVolume, Kind::Extract};

// Where a case works: the items come from `source` (put into `archive` for an
// extraction) and go to `target`, a folder of the tree or another volume.
struct Place
{
    explicit Place(Kind kind)
        : kind(kind)
    {
        tree.makeDir(QStringLiteral("src"));
        tree.makeDir(QStringLiteral("elsewhere"));
        tree.makeFile(QStringLiteral("elsewhere/file"), "somewhere else\n");
        source = tree.path(QStringLiteral("src"));
        archive = tree.path(QStringLiteral("items.7z"));
        if (kind == Kind::MoveToOtherVolume) {
            volume = std::make_unique<SmallVolume>(8 * 1024 * 1024);
            if (!volume->isMounted())
                skip = volume->reason();
            target = volume->root();
        } else {
            tree.makeDir(QStringLiteral("dst"));
            target = tree.path(QStringLiteral("dst"));
        }
    }

    QString sourceItem(const QString& name) const { return source + QLatin1Char('/') + name; }
    QString targetItem(const QString& name) const { return target + QLatin1Char('/') + name; }

    // Puts the source items into the archive of an extraction.
    bool finishSources(const QStringList& names) const
    {
        return kind != Kind::Extract || makeArchive(archive, source, names);
    }

    TransferItemsTask* task(const QStringList& names) const
    {
        if (kind == Kind::Extract)
            return new TransferItemsTask(Type::Extract, Path::archiveRoot(Path(archive)), {}, QString(),
                                         dirPath(target), false);
        QStringList paths;
        for (const QString& name : names)
            paths.append(sourceItem(name));
        return new TransferItemsTask(kind == Kind::Copy ? Type::Copy : Type::Move, Path(), selection(paths),
                                     QString(), dirPath(target), false);
    }

    Kind kind;
    TempTree tree;
    std::unique_ptr<SmallVolume> volume;
    QString source;
    QString target;
    QString archive;
    QString skip;
};

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot be read>");
}

bool setModified(const QString& path, qint64 seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// A file, or a folder (a name ending in '/') holding the file "inner".
bool makeItem(const QString& path, const QByteArray& content)
{
    if (!path.endsWith(QLatin1Char('/')))
        return writeFile(path, content);
    return QDir().mkpath(path) && writeFile(path + QStringLiteral("inner"), content);
}

// The folder a user has worked in: notes at the top, a chapter two levels
// down and a link there to a file outside it.
bool makeWorkedFolder(const QString& path, const QString& outside)
{
    return makeItem(path, "old report\n") && writeFile(path + QStringLiteral("notes.txt"), "day one\n")
        && QDir().mkpath(path + QStringLiteral("2026")) && writeFile(path + QStringLiteral("2026/ch1.txt"), "chapter one\n")
        && QFile::link(outside, path + QStringLiteral("2026/link"));
}

bool appendInPlace(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(content) == content.size();
}

// Whatever is at `path` (not followed), gone.
bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// The change time moves in steps of the system's clock tick: until it has
// moved past the item's, a change made now could leave the item's stamp as
// it is. The scratch file shows when it has.
bool waitPastChangeTime(const QString& path, const QString& scratch)
{
    const FileSystem::Stamp item = FileSystem::stamp(path);
    for (;;) {
        if (!writeFile(scratch, "tick"))
            return false;
        const FileSystem::Stamp now = FileSystem::stamp(scratch);
        if (now.changedSeconds > item.changedSeconds
            || (now.changedSeconds == item.changedSeconds && now.changedNanoseconds > item.changedNanoseconds))
            return QFile::remove(scratch);
    }
}

// What happens to the existing target while the task waits.
bool changeTarget(const QString& change, const QString& item, const QString& elsewhere)
{
    if (change == QLatin1String("unchanged"))
        return true;
    if (change == QLatin1String("removed"))
        return removeItem(item);
    if (change == QLatin1String("to a folder holding files"))
        return removeItem(item) && QDir().mkpath(item + QStringLiteral("/2026"))
            && writeFile(item + QStringLiteral("/2026/thesis.txt"), "chapter one\n")
            && writeFile(item + QStringLiteral("/data.csv"), "1,2,3\n");
    if (change == QLatin1String("edited"))
        return writeFile(item, "old report, edited\n");
    if (change == QLatin1String("edited in place, same size and time"))
        return rewriteKeepingTimes(item, "OLD REPORT\n", false);
    if (change == QLatin1String("replaced, same size and time"))
        return rewriteKeepingTimes(item, "OLD REPORT\n", true);
    if (change == QLatin1String("to a link to somewhere else"))
        return removeItem(item) && QFile::link(elsewhere, item);
    if (change == QLatin1String("a file added"))
        return writeFile(item + QStringLiteral("/added.txt"), "added meanwhile\n");
    if (change == QLatin1String("to a file"))
        return removeItem(item) && writeFile(item, "a file now\n");
    if (change == QLatin1String("to a folder"))
        return removeItem(item) && QDir().mkpath(item) && writeFile(item + QStringLiteral("/inner"), "kept\n");
    if (change == QLatin1String("edited, now newer"))
        return writeFile(item, "old report, edited\n");
    if (change == QLatin1String("a file saved two levels down"))
        return writeFile(item + QStringLiteral("/2026/thesis.txt"), "chapter two\n");
    if (change == QLatin1String("a file at the top edited in place"))
        return appendInPlace(item + QStringLiteral("/notes.txt"), "day two\n");
    if (change == QLatin1String("a file two levels down edited in place, same size and time")) {
        // Only its change time tells.
        const QString chapter = item + QStringLiteral("/2026/ch1.txt");
        return waitPastChangeTime(chapter, QFileInfo(elsewhere).path() + QStringLiteral("/scratch"))
            && rewriteKeepingTimes(chapter, "CHAPTER ONE\n", false);
    }
    if (change == QLatin1String("a link two levels down led elsewhere"))
        return QFile::remove(item + QStringLiteral("/2026/link")) && QFile::link(item, item + QStringLiteral("/2026/link"));
    if (change == QLatin1String("the file outside that a link inside leads to edited"))
        return writeFile(elsewhere, "somewhere else\n");
    if (change == QLatin1String("a file edited through a bind mount of a folder inside")) {
        // The same folder shown elsewhere: the edit never passes the tree's own names.
        const BindMount mount(item + QStringLiteral("/2026"));
        return mount.isMounted() && appendInPlace(mount.path(QStringLiteral("ch1.txt")), "more\n");
    }
    return false;
}

QChar kindOf(const PathInfo& info)
{
    if (info.isNull())
        return QLatin1Char('-');
    if (info.isSymLink())
        return QLatin1Char('l');
    return info.isRealDir() ? QLatin1Char('d') : QLatin1Char('f');
}

// The single-conflict questions asked, as "name, kind of the existing
// item" with a trailing '*' where "Apply to all" was offered and '!' where
// the question says the item changed since an answer to replace it.
struct Questions
{
    IssueAnswerer::Answer answer(Solution::Flag solution, bool applyToAll = false)
    {
        return [this, solution, applyToAll](AbstractIssue* issue) {
            auto* conflict = static_cast<SingleConflictIssue*>(issue);
            asked.append(conflict->info.target.name() + QStringLiteral(", ") + kindOf(conflict->info.existingTarget)
                         + (conflict->allowApplyToAll ? QStringLiteral("*") : QString())
                         + (conflict->changedSinceAnswer ? QStringLiteral("!") : QString()));
            conflict->solution = solution;
            conflict->applyToAll = applyToAll && conflict->allowApplyToAll;
            return Reply::Answered;
        };
    }

    QStringList asked;
};

const QByteArray newReport = "new report\n";  // 11 bytes
const QByteArray oldReport = "old report\n";

// Times for "keep newer": the existing files are older than the sources.
const qint64 older = 1600000000;
const qint64 newer = older + 3600;

}

Q_DECLARE_METATYPE(Kind)

// As an ordinary user, in the folder args[0]: replaces "report" of the target
// by that of the source, a copy, move or extraction (args[1]), where the old
// one holds the folder args[2] with a file in it, of mode args[3] (octal).
// Replace is answered, Skip to a failure; the counts and every message told
// go to "report.txt" beside the place, one a line. 0 when the task finished.
OB_UNPRIVILEGED_PIECE(replaceWhatCannotAllGo, args)
{
    // The place's folders are made in the folder given, which this user may write.
    qputenv("TMPDIR", QFile::encodeName(args.at(0)));
    CoreObjects core(nullptr);
    const Kind kind = Kind(args.at(1).toInt());
    Place f(kind);
    const QString item = f.targetItem(QStringLiteral("report"));
    if (!makeItem(f.sourceItem(QStringLiteral("report/")), newReport) || !f.finishSources({QStringLiteral("report")})
        || !makeItem(item + QLatin1Char('/'), oldReport)
        || !makeItem(item + QLatin1Char('/') + args.at(2) + QLatin1Char('/'), "secret\n")
        || ::chmod(QFile::encodeName(item + QLatin1Char('/') + args.at(2)).constData(), mode_t(args.at(3).toInt(nullptr, 8))) != 0)
        return 2;
    QStringList messages;
    TaskRunner runner(f.task({QStringLiteral("report")}));
    IssueAnswerer& answerer = runner.answerer();
    answerer.expect(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
    answerer.answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
    answerer.answerAlways(AbstractIssue::Job, recordTo(&messages, JobIssue::Skip));
    answerer.answerAlways(AbstractIssue::TaskFailed, recordTo(&messages));
    runner.start();
    if (!runner.waitForFinished() || !answerer.failures().isEmpty())
        return 3;
    // What is left where, as the user sees it, for the parent to read.
    const auto list = [](const QString& dir) { return TempTree::entryNames(dir).join(QLatin1Char(',')); };
    QStringList lines{QString::number(runner.lastInfo().failedCount), QString::number(runner.lastInfo().skippedCount),
                      list(f.target), list(item), list(f.source)};
    for (const QString& name : TempTree::entryNames(f.target)) {
        if (name.startsWith(QLatin1String(".ombrix-replaced-")))
            lines << list(f.targetItem(name)) << f.targetItem(name);
    }
    lines << messages;
    QFile report(args.at(0) + QStringLiteral("/report.txt"));
    if (!report.open(QIODevice::WriteOnly))
        return 4;
    QTextStream(&report) << lines.join(QLatin1Char('\n'));
    return 0;
}

class TestConflictAnswers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreObjects> m_core;

    // Runs the task. Its first question, a conflict of kind `firstType`, is
    // answered by `first`, and the user pauses the task right then when
    // `paused`; else it is queued. While it waits, `whileWaiting` runs;
    // `then` scripts the questions that come after.
    static void runWaiting(TaskRunner& runner, bool queueable, bool paused, qint32 firstType,
                           const IssueAnswerer::Answer& first, const std::function<void(IssueAnswerer&)>& then,
                           const std::function<bool()>& whileWaiting)
    {
        IssueAnswerer& answerer = runner.answerer();
        answerer.expect(firstType, [&runner, paused, first](AbstractIssue* issue) {
            if (paused)
                runner.pause();
            return first(issue);
        });
        if (queueable)
            answerer.expect(AbstractIssue::RunOrEnqueue, paused ? Answers::runNow() : Answers::enqueue());
        if (then)
            then(answerer);
        runner.start();
        QVERIFY(runner.waitForPaused());
        QVERIFY(whileWaiting());
        runner.resume();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join("; ")));
        QCOMPARE(answerer.pendingScript(), 0);
    }

private slots:
    void initTestCase() { m_core = std::make_unique<CoreObjects>(nullptr); }
    void cleanupTestCase() { m_core.reset(); }

    // "Overwrite" (or a folder's "Replace") was answered about the item that
    // was there; when the task gets to it, anything else there is asked
    // about again, showing what is there now and saying that it changed, and
    // is left whole on "Skip". A folder's answer covers its whole tree as it
    // stood: anything new or changed below it, at any depth, however it came
    // there, is a change; what a link inside leads to is not the tree's.
    void answerHoldsOnlyForWhatWasSeen_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("paused");  // else queued
        QTest::addColumn<bool>("folder");  // a folder onto a folder, else a file onto a file
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("askedAgain");  // the second question, empty: none

        const QList<QPair<QString, QString>> fileChanges{
            {"unchanged", ""},
            {"removed", ""},
            {"to a folder holding files", "report, d!"},
            {"edited", "report, f!"},
            {"edited in place, same size and time", "report, f!"},
            {"replaced, same size and time", "report, f!"},
            {"to a link to somewhere else", "report, l!"},
        };
        const QList<QPair<QString, QString>> folderChanges{
            {"unchanged", ""},
            {"a file added", "report, d!"},
            {"to a file", "report, f!"},
            {"a file saved two levels down", "report, d!"},
            {"a file at the top edited in place", "report, d!"},
            {"a file two levels down edited in place, same size and time", "report, d!"},
            {"a link two levels down led elsewhere", "report, d!"},
            {"a file edited through a bind mount of a folder inside", "report, d!"},
            {"the file outside that a link inside leads to edited", ""},
        };
        for (Kind kind : allKinds) {
            for (bool paused : {false, true}) {
                if (!paused && !isQueueable(kind))
                    continue;
                const QString wait = paused ? QStringLiteral("paused") : QStringLiteral("queued");
                for (const auto& [change, asked] : fileChanges)
                    QTest::addRow("%s, %s: file %s", qPrintable(kindName(kind)), qPrintable(wait), qPrintable(change))
                        << kind << paused << false << change << asked;
                for (const auto& [change, asked] : folderChanges)
                    QTest::addRow("%s, %s: folder %s", qPrintable(kindName(kind)), qPrintable(wait),
                                  qPrintable(change))
                        << kind << paused << true << change << asked;
            }
        }
    }

    void answerHoldsOnlyForWhatWasSeen()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, paused);
        QFETCH(bool, folder);
        QFETCH(QString, change);
        QFETCH(QString, askedAgain);
        Place f(kind);
        if (!f.skip.isEmpty())
            OB_SKIP_WITHOUT_MOUNT(f.skip);
        if (change.contains(QLatin1String("bind mount"))) {
            const BindMount probe(f.tree.root());
            if (!probe.isMounted())
                OB_SKIP_WITHOUT_MOUNT(probe.reason());
        }
        const QString name = folder ? QStringLiteral("report/") : QStringLiteral("report");
        const QString outside = f.tree.path(QStringLiteral("elsewhere/file"));
        QVERIFY(makeItem(f.sourceItem(name), newReport));
        QVERIFY(f.finishSources({QStringLiteral("report")}));
        QVERIFY(folder ? makeWorkedFolder(f.targetItem(name), outside) : makeItem(f.targetItem(name), oldReport));
        const QString item = f.targetItem(QStringLiteral("report"));
        QVERIFY(waitPastChangeTime(item, f.targetItem(QStringLiteral("scratch"))));
        const QByteArray sourceBefore = TempTree::treeHash(f.source);
        const QByteArray archiveBefore = readFile(f.archive);

        TaskRunner runner(f.task({QStringLiteral("report")}));
        Questions questions;
        const auto askedAgainSkipped = [&](IssueAnswerer& answerer) {
            if (!askedAgain.isEmpty())
                answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        };
        QByteArray targetChanged;
        runWaiting(runner, isQueueable(kind), paused, folder ? AbstractIssue::DirConflict : AbstractIssue::SingleConflict,
                   folder ? Answers::dirConflict(DirConflictIssue::Replace) : Answers::singleConflict(Solution::Overwrite),
                   askedAgainSkipped, [&] {
            const bool changed = changeTarget(change, item, outside);
            targetChanged = TempTree::treeHash(f.target);
            return changed;
        });
        if (QTest::currentTestFailed())
            return;

        const TaskInfo info = runner.lastInfo();
        QVERIFY(info.status == TaskStatus::Finished);
        QCOMPARE(info.failedCount, qint64(0));
        QCOMPARE(readFile(f.tree.path(QStringLiteral("elsewhere/file"))), QByteArray("somewhere else\n"));
        QCOMPARE(readFile(f.archive), archiveBefore);
        if (!askedAgain.isEmpty()) {
            // Asked about what is there now, for this item alone; nothing of
            // it changed, and the source stays.
            QCOMPARE(questions.asked, QStringList{askedAgain});
            QCOMPARE(TempTree::treeHash(f.target), targetChanged);
            QCOMPARE(TempTree::treeHash(f.source), sourceBefore);
            QCOMPARE(info.skippedCount, qint64(1));
            return;
        }
        QCOMPARE(TempTree::entryNames(f.target), QStringList{QStringLiteral("report")});
        if (folder) {
            QCOMPARE(TempTree::entryNames(item), QStringList{QStringLiteral("inner")});
            QCOMPARE(readFile(item + QStringLiteral("/inner")), newReport);
        } else {
            QCOMPARE(readFile(item), newReport);
        }
        const bool moved = kind == Kind::Move || kind == Kind::MoveToOtherVolume;
        QCOMPARE(QFileInfo::exists(f.sourceItem(QStringLiteral("report"))), !moved);
        QCOMPARE(info.skippedCount, qint64(0));
    }

    // An answer to replace a folder holds until the old folder goes, which
    // is only once the new item is whole: whatever comes into the old folder
    // while the new item is copied keeps it, and is asked about.
    void changeWhileTheNewItemIsMade_data()
    {
        QTest::addColumn<bool>("folder");  // a folder replaces the folder, else a file
        QTest::addColumn<QString>("change");
        for (bool folder : {true, false}) {
            for (const char* change : {"a file saved two levels down", "a file at the top edited in place"})
                QTest::addRow("%s over a folder: %s", folder ? "folder" : "file", change) << folder << QString::fromLatin1(change);
        }
    }

    void changeWhileTheNewItemIsMade()
    {
        QFETCH(bool, folder);
        QFETCH(QString, change);
        Place f(Kind::Copy);
        const QString outside = f.tree.path(QStringLiteral("elsewhere/file"));
        QVERIFY(makeItem(f.sourceItem(folder ? QStringLiteral("report/") : QStringLiteral("report")), newReport));
        QVERIFY(makeWorkedFolder(f.targetItem(QStringLiteral("report/")), outside));
        const QString item = f.targetItem(QStringLiteral("report"));
        const QByteArray sourceBefore = TempTree::treeHash(f.source);

        TaskRunner runner(f.task({QStringLiteral("report")}));
        Questions questions;
        IssueAnswerer& answerer = runner.answerer();
        // A file meets the folder only when it is written: asked then.
        if (folder)
            answerer.expect(AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace));
        answerer.expect(AbstractIssue::RunOrEnqueue, Answers::runNow());
        if (!folder)
            answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Overwrite));
        answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        // The change comes as the new item's first temporary name is drawn.
        QByteArray targetChanged;
        bool changed = false;
        FileSystem::setUniqueNameHooks({}, [&](const Path& candidate) {
            if (changed || !candidate.name().startsWith(QLatin1String(".ombrix-copy-")))
                return;
            changed = changeTarget(change, item, outside);
            targetChanged = TempTree::treeHash(item);
        });
        const auto restore = qScopeGuard([] { FileSystem::setUniqueNameHooks({}, {}); });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join("; ")));
        QCOMPARE(answerer.pendingScript(), 0);
        QVERIFY(changed);

        QCOMPARE(questions.asked, folder ? QStringList{"report, d!"} : (QStringList{"report, d*", "report, d!"}));
        QCOMPARE(TempTree::treeHash(item), targetChanged);
        QCOMPARE(TempTree::entryNames(f.target), QStringList{QStringLiteral("report")});
        QCOMPARE(TempTree::treeHash(f.source), sourceBefore);
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(runner.lastInfo().skippedCount, qint64(1));
    }

    // "Overwrite" holds for the file as it was shown, also once the data is
    // in: a day of work another program adds to it while the copy is made,
    // or once the swap of the two names has set it aside, keeps it under its
    // name and is asked about; the copy goes, and the source of a move stays.
    // Where the file system cannot swap two names, the look just before the
    // copy takes the name is the last.
    void fileEditedWhileTheDataIsCopied_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<bool>("setAside");  // the edit comes once the file is set aside, else with the data
        for (Kind kind : {Kind::Copy, Kind::MoveToOtherVolume}) {
            for (bool swap : {true, false}) {
                const char* way = swap ? "" : ", names not swapped";
                QTest::addRow("%s, with the data%s", qPrintable(kindName(kind)), way) << kind << swap << false;
                if (swap)
                    QTest::addRow("%s, once set aside", qPrintable(kindName(kind))) << kind << swap << true;
            }
        }
    }

    void fileEditedWhileTheDataIsCopied()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, swap);
        QFETCH(bool, setAside);
        Place f(kind);
        if (!f.skip.isEmpty())
            OB_SKIP_WITHOUT_MOUNT(f.skip);
        const QString source = f.sourceItem(QStringLiteral("data.bin"));
        const QString item = f.targetItem(QStringLiteral("data.bin"));
        QVERIFY(writeFile(source, QByteArray(256 * 1024, 'n')));
        QVERIFY(writeFile(item, oldReport));
        const QByteArray sourceBefore = TempTree::treeHash(f.source);

        bool edited = false;
        const auto edit = [&](const QString& path) {
            if (!edited)
                edited = appendInPlace(path, "a day of work\n");
        };
        FileSystem::setPartialFileHooks(false, [&](const Path&) {
            if (!setAside)
                edit(item);
        });
        FileSystem::setReplaceHooks(swap, [&](FileSystem::ReplaceStep step, const Path& old) {
            if (setAside && step == FileSystem::ReplaceStep::BetweenRenames)
                edit(old.toString());
        });
        const auto restore = qScopeGuard([] {
            FileSystem::setPartialFileHooks(false, {});
            FileSystem::setReplaceHooks(true, {});
        });

        TaskRunner runner(f.task({QStringLiteral("data.bin")}));
        Questions questions;
        IssueAnswerer& answerer = runner.answerer();
        answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Overwrite));
        answerer.expect(AbstractIssue::RunOrEnqueue, Answers::runNow());
        answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join("; ")));
        QCOMPARE(answerer.pendingScript(), 0);
        QVERIFY(edited);

        QCOMPARE(questions.asked, (QStringList{"data.bin, f", "data.bin, f!"}));
        QCOMPARE(readFile(item), oldReport + "a day of work\n");
        QCOMPARE(TempTree::entryNames(f.target), QStringList{QStringLiteral("data.bin")});
        QCOMPARE(TempTree::treeHash(f.source), sourceBefore);
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(runner.lastInfo().skippedCount, qint64(1));
    }

    // A replacement never passes over what it cannot remove, run as an
    // ordinary user. A folder inside the old one that cannot be listed
    // (0000, or 0300: entered, not read) holds what nobody has seen: the old
    // folder stays whole, the source stays, and the failure names that
    // folder. One that is listed but cannot be changed (0555) keeps its items
    // when the old folder is deleted: the task says which item stays and
    // why, and where the rest of the old folder is kept; counted as failed.
    void replaceLeavesNothingUntold_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("mode");
        for (Kind kind : {Kind::Copy, Kind::Move, Kind::Extract}) {
            QTest::addRow("%s, unreadable", qPrintable(kindName(kind))) << kind << "locked" << "0000";
            QTest::addRow("%s, entered but not read", qPrintable(kindName(kind))) << kind << "locked" << "0300";
            QTest::addRow("%s, read-only", qPrintable(kindName(kind))) << kind << "cache" << "0555";
        }
    }

    void replaceLeavesNothingUntold()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, folder);
        QFETCH(QString, mode);
        TempTree place;
        QCOMPARE(runUnprivileged("replaceWhatCannotAllGo", {place.root(), QString::number(int(kind)), folder, mode}), 0);
        const QStringList lines = QString::fromUtf8(place.read(QStringLiteral("report.txt"))).split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 5, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.at(0), QStringLiteral("1"));  // failed
        QCOMPARE(lines.at(1), QStringLiteral("0"));  // skipped
        if (folder == QLatin1String("locked")) {
            QCOMPARE(lines.size(), 6);
            QCOMPARE(lines.at(2), QStringLiteral("report"));
            QCOMPARE(lines.at(3), QStringLiteral("inner,locked"));
            QCOMPARE(lines.at(4), QStringLiteral("report"));
            const QRegularExpression told(QStringLiteral("^(Folder cannot be copied|Item cannot be moved|Cannot extract item)\\. "
                                                         "\"/[^\"]*/report/locked/?\" in it cannot be read, so what it "
                                                         "holds, which would be deleted, is not known\\.$"));
            QVERIFY2(told.match(lines.at(5)).hasMatch(), qPrintable(lines.at(5)));
            return;
        }
        QCOMPARE(lines.size(), 8);
        QVERIFY2(lines.at(2).startsWith(QLatin1String(".ombrix-replaced-")) && lines.at(2).endsWith(QLatin1String(",report")),
                 qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("inner"));
        QCOMPARE(lines.at(4), kind == Kind::Move ? QString() : QStringLiteral("report"));
        QCOMPARE(lines.at(5), QStringLiteral("cache"));
        const QString aside = lines.at(6);
        QCOMPARE(lines.at(7), QStringLiteral("The item that was replaced could not be deleted entirely: \"%1/cache/inner\" "
                                             "stays. %2. What is left of it is kept as \"%1\".")
                                  .arg(aside, qt_error_string(EACCES)));
    }

    // An answer to replace a folder covers its tree as it stands when the
    // question is put, also when it is put again: what is saved into it
    // while the question is open is not covered, and is asked about.
    void answerCoversTheTreeAsAsked()
    {
        Place f(Kind::Copy);
        const QString outside = f.tree.path(QStringLiteral("elsewhere/file"));
        QVERIFY(makeItem(f.sourceItem(QStringLiteral("report/")), newReport));
        const QString item = f.targetItem(QStringLiteral("report"));
        QVERIFY(makeWorkedFolder(item + QLatin1Char('/'), outside));
        QVERIFY(waitPastChangeTime(item, f.targetItem(QStringLiteral("scratch"))));
        const QByteArray sourceBefore = TempTree::treeHash(f.source);

        TaskRunner runner(f.task({QStringLiteral("report")}));
        Questions questions;
        QByteArray targetChanged;
        const auto askedAgain = [&](IssueAnswerer& answerer) {
            // Asked again about the file added while the task waited; a
            // thesis is saved while that question is open, then it is
            // answered with "Overwrite".
            answerer.expect(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
                if (writeFile(item + QStringLiteral("/2026/thesis.txt"), "chapter two\n"))
                    targetChanged = TempTree::treeHash(item);
                return questions.answer(Solution::Overwrite)(issue);
            });
            answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        };
        runWaiting(runner, true, false, AbstractIssue::DirConflict, Answers::dirConflict(DirConflictIssue::Replace),
                   askedAgain, [&] { return changeTarget(QStringLiteral("a file added"), item, outside); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!targetChanged.isEmpty());
        QCOMPARE(questions.asked, (QStringList{"report, d!", "report, d!"}));
        QCOMPARE(TempTree::treeHash(item), targetChanged);
        QCOMPARE(readFile(item + QStringLiteral("/2026/thesis.txt")), QByteArray("chapter two\n"));
        QCOMPARE(TempTree::treeHash(f.source), sourceBefore);
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(runner.lastInfo().skippedCount, qint64(1));
    }

    // An answer to replace a folder holds for its tree as it stood. A file
    // saved into it while the act's own last look walks it, in a part that
    // look has passed already, is found once the old folder is set aside,
    // where no path leads into it any more: the folder gets its name back
    // whole and the change is asked about. For a copy, a move, an extraction
    // and a file that replaces the folder.
    void changeWhileTheOldTreeIsWalked_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("folder");  // a folder replaces the folder, else a file
        QTest::newRow("copy") << Kind::Copy << true;
        QTest::newRow("move") << Kind::Move << true;
        QTest::newRow("extract") << Kind::Extract << true;
        QTest::newRow("file over a folder") << Kind::Copy << false;
    }

    void changeWhileTheOldTreeIsWalked()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, folder);
        Place f(kind);
        QVERIFY(makeItem(f.sourceItem(folder ? QStringLiteral("report/") : QStringLiteral("report")), newReport));
        QVERIFY(f.finishSources({QStringLiteral("report")}));
        const QString item = f.targetItem(QStringLiteral("report"));
        QVERIFY(makeItem(item + QStringLiteral("/aaa/"), "notes\n"));
        QVERIFY(makeItem(item + QStringLiteral("/zzz/"), "old data\n"));
        QVERIFY(writeFile(item + QStringLiteral("/zzz/more"), "more old data\n"));
        const QByteArray sourceBefore = TempTree::treeHash(f.source);

        // Armed once the answer to replace is given. The act's last look
        // before the old folder goes: the new item is whole beside it by
        // then, and a move has no other.
        bool armed = false;
        bool saved = false;
        QByteArray targetChanged;
        FileSystem::setTreeStampHook([&](const Path& top, const Path& dir) {
            if (!armed || saved || top != dirPath(item) || dir.name() != QLatin1String("zzz"))
                return;
            const QStringList beside = TempTree::entryNames(f.target);
            if (kind != Kind::Move && beside.filter(QRegularExpression(QStringLiteral("^\\.ombrix-(copy|temp)-"))).isEmpty())
                return;
            saved = writeFile(item + QStringLiteral("/aaa/thesis.txt"), "chapter one\n");
            targetChanged = TempTree::treeHash(item);
        });
        const auto restore = qScopeGuard([] { FileSystem::setTreeStampHook({}); });
        const auto armedAnswer = [&armed](const IssueAnswerer::Answer& answer) {
            return [&armed, answer](AbstractIssue* issue) {
                armed = true;
                return answer(issue);
            };
        };

        TaskRunner runner(f.task({QStringLiteral("report")}));
        Questions questions;
        IssueAnswerer& answerer = runner.answerer();
        if (folder)
            answerer.expect(AbstractIssue::DirConflict, armedAnswer(Answers::dirConflict(DirConflictIssue::Replace)));
        if (isQueueable(kind))
            answerer.expect(AbstractIssue::RunOrEnqueue, Answers::runNow());
        // A file meets the folder only when it is written: asked then.
        if (!folder)
            answerer.expect(AbstractIssue::SingleConflict, armedAnswer(questions.answer(Solution::Overwrite)));
        answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(answerer.failures().isEmpty(), qPrintable(answerer.failures().join("; ")));
        QCOMPARE(answerer.pendingScript(), 0);
        QVERIFY(saved);

        QCOMPARE(questions.asked, folder ? QStringList{"report, d!"} : (QStringList{"report, d*", "report, d!"}));
        QCOMPARE(readFile(item + QStringLiteral("/aaa/thesis.txt")), QByteArray("chapter one\n"));
        QCOMPARE(TempTree::treeHash(item), targetChanged);
        QCOMPARE(TempTree::entryNames(f.target), QStringList{QStringLiteral("report")});
        QCOMPARE(TempTree::treeHash(f.source), sourceBefore);
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(runner.lastInfo().skippedCount, qint64(1));
    }

    // An answer for all given about one item applies to the others only as
    // they were listed: one edited meanwhile, or one that came since, is
    // asked about on its own. "Overwrite all" of the question over all
    // conflicts, or "Apply to all" given when the first is met.
    void answerForAllHoldsForTheListedItems_data()
    {
        QTest::addColumn<bool>("checkIndividually");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QByteArray>("finalB");
        QTest::addColumn<QByteArray>("finalC");

        QTest::newRow("overwrite all, unchanged") << false << false << QStringList() << QByteArray("new b")
                                                  << QByteArray("new c");
        QTest::newRow("overwrite all, one edited and one new")
            << false << true << QStringList{"b, f!", "c, f"} << QByteArray("b, edited") << QByteArray("c, new meanwhile");
        QTest::newRow("apply to all, unchanged")
            << true << false << QStringList{"a, f*"} << QByteArray("new b") << QByteArray("new c");
        QTest::newRow("apply to all, one edited and one new")
            << true << true << QStringList{"a, f*", "b, f!", "c, f!"} << QByteArray("b, edited")
            << QByteArray("c, new meanwhile");
    }

    void answerForAllHoldsForTheListedItems()
    {
        QFETCH(bool, checkIndividually);
        QFETCH(bool, changed);
        QFETCH(QStringList, asked);
        QFETCH(QByteArray, finalB);
        QFETCH(QByteArray, finalC);
        Place f(Kind::Copy);
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            QVERIFY(writeFile(f.sourceItem(name), "new " + name.toUtf8()));
        QVERIFY(writeFile(f.targetItem(QStringLiteral("a")), "old a"));
        QVERIFY(writeFile(f.targetItem(QStringLiteral("b")), "old b"));
        QVERIFY(waitPastChangeTime(f.targetItem(QStringLiteral("b")), f.targetItem(QStringLiteral("scratch"))));

        TaskRunner runner(f.task({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        Questions questions;
        const auto overwriteAll = [checkIndividually](AbstractIssue* issue) {
            if (!checkIndividually) {
                for (TransferInfo& info : static_cast<MultiConflictIssue*>(issue)->infos)
                    info.overwrite = !info.existingTarget.isNull();
            }
            return Reply::Answered;
        };
        const auto laterQuestions = [&](IssueAnswerer& answerer) {
            answerer.answerAlways(AbstractIssue::SingleConflict, [&](AbstractIssue* issue) {
                // "Overwrite" and "Apply to all" on the first met, "Skip" on the others.
                const bool first = questions.asked.isEmpty() && checkIndividually;
                return questions.answer(first ? Solution::Overwrite : Solution::Skip, first)(issue);
            });
        };
        runWaiting(runner, true, false, AbstractIssue::MultiConflict, overwriteAll, laterQuestions, [&] {
            return !changed
                || (writeFile(f.targetItem(QStringLiteral("b")), "b, edited")
                    && writeFile(f.targetItem(QStringLiteral("c")), "c, new meanwhile"));
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(questions.asked, asked);
        QCOMPARE(readFile(f.targetItem(QStringLiteral("a"))), QByteArray("new a"));
        QCOMPARE(readFile(f.targetItem(QStringLiteral("b"))), finalB);
        QCOMPARE(readFile(f.targetItem(QStringLiteral("c"))), finalC);
        QCOMPARE(TempTree::entryNames(f.target), (QStringList{"a", "b", "c"}));
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(runner.lastInfo().skippedCount, qint64(changed ? 2 : 0));
    }

    // "Keep newer" compares the times when the file is written: a target
    // edited while the task waited is newer now and stays; a source whose
    // time was put back is older now and stays out. Anything but a file
    // there now is asked about again.
    void keepNewerComparesWhenWritten_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("severalConflicts");  // "Overwrite older" of the question over all conflicts
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("outcome");  // "replaced", "kept" or "asked"

        for (Kind kind : allKinds) {
            const QString wait = isQueueable(kind) ? QStringLiteral("queued") : QStringLiteral("paused");
            for (bool several : {false, true}) {
                const QString answer = several ? QStringLiteral("overwrite older") : QStringLiteral("keep newer");
                const auto row = [&](const char* change, const char* outcome) {
                    QTest::addRow("%s, %s, %s: %s", qPrintable(kindName(kind)), qPrintable(wait), qPrintable(answer),
                                  change)
                        << kind << several << QString::fromLatin1(change) << QString::fromLatin1(outcome);
                };
                row("unchanged", "replaced");
                row("edited, now newer", "kept");
                row("to a folder", "asked");
                if (kind != Kind::Extract)
                    row("source's time put back, now older", "kept");
            }
        }
    }

    void keepNewerComparesWhenWritten()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, severalConflicts);
        QFETCH(QString, change);
        QFETCH(QString, outcome);
        Place f(kind);
        if (!f.skip.isEmpty())
            OB_SKIP_WITHOUT_MOUNT(f.skip);
        const QStringList names =
            severalConflicts ? QStringList{QStringLiteral("notes"), QStringLiteral("report")} : QStringList{"report"};
        for (const QString& name : names) {
            QVERIFY(writeFile(f.sourceItem(name), newReport));
            QVERIFY(setModified(f.sourceItem(name), newer));
        }
        QVERIFY(f.finishSources(names));
        for (const QString& name : names) {
            QVERIFY(writeFile(f.targetItem(name), oldReport));
            QVERIFY(setModified(f.targetItem(name), older));
        }
        const bool paused = !isQueueable(kind);

        TaskRunner runner(f.task(names));
        const auto overwriteOlder = [](AbstractIssue* issue) {
            // As the question over all conflicts marks files onto files.
            for (TransferInfo& info : static_cast<MultiConflictIssue*>(issue)->infos)
                info.keepNewer = !info.existingTarget.isNull();
            return Reply::Answered;
        };
        Questions questions;
        const auto askedAgainSkipped = [&](IssueAnswerer& answerer) {
            answerer.answerAlways(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        };
        QByteArray targetChanged;
        runWaiting(runner, isQueueable(kind), paused,
                   severalConflicts ? AbstractIssue::MultiConflict : AbstractIssue::SingleConflict,
                   severalConflicts ? IssueAnswerer::Answer(overwriteOlder) : Answers::singleConflict(Solution::KeepNewer),
                   askedAgainSkipped, [&] {
            for (const QString& name : names) {
                if (change == QLatin1String("source's time put back, now older")) {
                    if (!setModified(f.sourceItem(name), older - 3600))
                        return false;
                } else if (!changeTarget(change, f.targetItem(name), QString())) {
                    return false;
                }
            }
            targetChanged = TempTree::treeHash(f.target);
            return true;
        });
        if (QTest::currentTestFailed())
            return;

        const TaskInfo info = runner.lastInfo();
        QVERIFY(info.status == TaskStatus::Finished);
        QCOMPARE(info.failedCount, qint64(0));
        const bool moved = kind == Kind::Move || kind == Kind::MoveToOtherVolume;
        if (outcome == QLatin1String("replaced")) {
            QVERIFY(questions.asked.isEmpty());
            for (const QString& name : names) {
                QCOMPARE(readFile(f.targetItem(name)), newReport);
                QCOMPARE(QFileInfo::exists(f.sourceItem(name)), !moved);
            }
            QCOMPARE(info.skippedCount, qint64(0));
            return;
        }
        QStringList asked;
        if (outcome == QLatin1String("asked")) {
            for (const QString& name : names)
                asked.append(name + QStringLiteral(", d!"));
        }
        QCOMPARE(questions.asked, asked);
        QCOMPARE(TempTree::treeHash(f.target), targetChanged);
        for (const QString& name : names)
            QVERIFY(QFileInfo::exists(f.sourceItem(name)));
        QCOMPARE(info.skippedCount, qint64(names.size()));
    }

    // An item that takes a new file's name while the file is copied is
    // asked about and stays whole: the copy is never put in its place, with
    // unnamed files or under a temporary name.
    void itemThatComesWhileCopyingIsAsked_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("comes");  // what takes the name
        QTest::addColumn<bool>("unnamedFiles");  // the file system has them
        for (Kind kind : {Kind::Copy, Kind::MoveToOtherVolume}) {
            for (const char* comes : {"file", "folder", "link"}) {
                for (bool unnamed : {true, false})
                    QTest::addRow("%s, %s%s", qPrintable(kindName(kind)), comes, unnamed ? "" : ", no unnamed files")
                        << kind << QString::fromLatin1(comes) << unnamed;
            }
        }
    }

    void itemThatComesWhileCopyingIsAsked()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, comes);
        QFETCH(bool, unnamedFiles);
        Place f(kind);
        if (!f.skip.isEmpty())
            OB_SKIP_WITHOUT_MOUNT(f.skip);
        QVERIFY(writeFile(f.sourceItem(QStringLiteral("report")), newReport));
        const QString item = f.targetItem(QStringLiteral("report"));
        const QString elsewhere = f.tree.path(QStringLiteral("elsewhere/file"));
        bool came = false;
        // Called on the task's thread once the copy's partial file is made.
        FileSystem::setPartialFileHooks(!unnamedFiles, [&](const Path&) {
            if (came)
                return;
            if (comes == QLatin1String("file"))
                came = writeFile(item, "theirs\n");
            else if (comes == QLatin1String("folder"))
                came = makeItem(item + QLatin1Char('/'), "theirs\n");
            else
                came = QFile::link(elsewhere, item);
        });
        const auto restore = qScopeGuard([] { FileSystem::setPartialFileHooks(false, {}); });

        TaskRunner runner(f.task({QStringLiteral("report")}));
        Questions questions;
        runner.answerer().expect(AbstractIssue::RunOrEnqueue, Answers::runNow());
        runner.answerer().expect(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QVERIFY2(runner.answerer().failures().isEmpty(), qPrintable(runner.answerer().failures().join("; ")));
        QCOMPARE(runner.answerer().pendingScript(), 0);
        QVERIFY(came);

        const QChar shown = comes == QLatin1String("folder") ? QLatin1Char('d') : comes.at(0);
        QCOMPARE(questions.asked, QStringList{QStringLiteral("report, ") + shown});
        QCOMPARE(TempTree::entryNames(f.target), QStringList{QStringLiteral("report")});
        if (comes == QLatin1String("file"))
            QCOMPARE(readFile(item), QByteArray("theirs\n"));
        else if (comes == QLatin1String("folder"))
            QCOMPARE(readFile(item + QStringLiteral("/inner")), QByteArray("theirs\n"));
        else
            QCOMPARE(QFileInfo(item).symLinkTarget(), elsewhere);
        QCOMPARE(readFile(elsewhere), QByteArray("somewhere else\n"));
        QCOMPARE(readFile(f.sourceItem(QStringLiteral("report"))), newReport);
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(runner.lastInfo().skippedCount, qint64(1));
    }

    // A failed step tried again looks again: the target changed while the
    // failure was asked about.
    void retryLooksAgain_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("copy") << Kind::Copy;
        QTest::newRow("move") << Kind::Move;
        QTest::newRow("move to another volume") << Kind::MoveToOtherVolume;
    }

    void retryLooksAgain()
    {
        QFETCH(Kind, kind);
        Place f(kind);
        if (!f.skip.isEmpty())
            OB_SKIP_WITHOUT_MOUNT(f.skip);
        const QString source = f.sourceItem(QStringLiteral("report"));
        const QString item = f.targetItem(QStringLiteral("report"));
        QVERIFY(writeFile(source, newReport));
        QVERIFY(writeFile(item, oldReport));
        const bool paused = !isQueueable(kind);

        TaskRunner runner(f.task({QStringLiteral("report")}));
        // The source is gone when the job gets to it; while that is asked
        // about, it comes back and the target becomes a folder.
        QByteArray targetChanged;
        Questions questions;
        const auto failureRetried = [&](IssueAnswerer& answerer) {
            // Without its source the move is not known to stay on one drive:
            // it asks whether to wait for other tasks.
            if (!isQueueable(kind))
                answerer.expect(AbstractIssue::RunOrEnqueue, Answers::runNow());
            answerer.expect(AbstractIssue::Job, [&](AbstractIssue* issue) {
                if (writeFile(source, newReport) && changeTarget(QStringLiteral("to a folder holding files"), item, {}))
                    targetChanged = TempTree::treeHash(f.target);
                static_cast<JobIssue*>(issue)->result = JobIssue::Retry;
                return Reply::Answered;
            });
            answerer.expect(AbstractIssue::SingleConflict, questions.answer(Solution::Skip));
        };
        runWaiting(runner, isQueueable(kind), paused, AbstractIssue::SingleConflict,
                   Answers::singleConflict(Solution::Overwrite), failureRetried, [&] { return QFile::remove(source); });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!targetChanged.isEmpty());
        QCOMPARE(questions.asked, QStringList{"report, d!"});
        QCOMPARE(TempTree::treeHash(f.target), targetChanged);
        QCOMPARE(readFile(source), newReport);
        QCOMPARE(runner.lastInfo().failedCount, qint64(0));
        QCOMPARE(runner.lastInfo().skippedCount, qint64(1));
    }
};

OB_TEST_MAIN(TestConflictAnswers)
#include "tst_conflictanswers.moc"
