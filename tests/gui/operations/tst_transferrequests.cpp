/*
 * Checks how requests made through the file operations turn into transfer tasks, and what those
 * tasks leave on disk. A request goes through a dialog or straight to an operation, and questions
 * that come up on the way are answered by a ModalAnswerer holding the queued button names. Tests
 * then either catch the task unstarted and read its fields, or set up RealTasks and let it run to
 * its end. Whichever is chosen has to be in place before the request, because the request itself
 * starts the task. Files live in a temporary tree reached through file() and m_dir, and the folder
 * history is shared state that one test reads back.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/result.h"
#include "core/services/history.h"
#include "core/services/translator.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/copymovedialog.h"
#include "gui/operations/operations.h"
#include "gui/tasks/taskmanager.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "operationstest.h"
#include "smallvolume.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testpaths.h"

#include <QDir>
#include <QHBoxLayout>

using OB::Operations;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::TransferItemsTask;
using OB::Test::dirPath;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The way a row makes its request. The two dialog values go through the copy/move dialog and need
// an accept; the others call the operation directly.
enum class Request { CopyDialog, MoveDialog, Rename, Duplicate, Compress, Extract, Drop, Paste };
// What the task's target must be: the folder handed to the request, no target at all, or the root
// inside the archive being written.
enum class Target { Given, Null, ArchiveRoot };
// What must be on disk afterwards. OldBack and Untouched are checked by the same byte comparison
// but reached differently: in the first a replacement was begun and its task aborted, in the
// second the question was canceled.
enum class Outcome { Replaced, OldBack, Merged, Renamed, Untouched, FolderKept };

// Lists the entry names of an archive in sorted order, so that tests need not know the order in
// which they are stored. If the archiver fails, the result is a single text that matches no
// expected list, and the comparison that follows shows the reason.
QStringList archiveEntries(const QString& archive)
{
    QByteArray output;
    if (OB::Test::runArchiver({"l", "-slt", archive}, QDir::tempPath(), &output) != 0)
        return {QStringLiteral("(archiver failed)")};
    QStringList names;
    // The technical listing has a "Path = " line for the archive itself as well as for its
    // entries. The archive's own line is dropped by looking for ".zip", so an entry with ".zip" in
    // its name would not be listed either. The prefix is 7 characters long: "Path = new.txt" gives
    // "new.txt", and trimming removes a carriage return at the end.
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("Path = ") && !line.contains(".zip"))
            names.append(QString::fromUtf8(line.mid(7)).trimmed());
    names.sort();
    return names;
}

// Returns the same empty array for a missing file, an unreadable one and an empty one. Comparing
// with content that is not empty therefore also proves that the file exists.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

class TestTransferRequests : public OB::Test::OperationsTest
{
    Q_OBJECT

private:
    // Reads the item from disk at the moment of the call, so the file must have been created
    // before.
    PathInfo infoOf(const QString& name) const { return OB::FileSystem::getPathInfoFromStr(file(name)); }

    // The tasks go to the test instead of running, started over the widget.
    void catchTasks() { OperationsTest::catchTasks(m_widget.get()); }

    // The front entry of the used-folder history, or a null path when the history is empty.
    Path firstUsedDir() const
    {
        const auto items = OB::CoreObjects::history()->items(OB::History::DirsUsed);
        return items.isEmpty() ? Path() : items.first().path;
    }

    // Finds the open copy/move dialog over the widget and accepts it.
    bool acceptCopyMoveDialog()
    {
        // The request has returned by now and left its dialog open as a descendant of the widget,
        // which is why it can be looked up here.
        auto* dialog = m_widget->findChild<OB::CopyMoveDialog*>();
        if (!dialog || !dialog->isVisible())
            return false;
        // The default button is clicked whatever its label, so the same helper serves both copy
        // and move. With no such button the result is false, and the caller's check fails.
        for (auto* button : dialog->findChildren<OB::PushButton*>()) {
            if (button->isDefault()) {
                button->click();
                return true;
            }
        }
        return false;
    }

    // Runs the started tasks for real until none is left.
    struct RealTasks
    {
        // Declared before the manager that is built on it: members are destroyed in reverse order,
        // so the manager goes first and never outlives its area.
        QWidget area;
        std::unique_ptr<OB::TaskManager> manager;
        RealTasks()
        {
            new QHBoxLayout(&area);
            manager = std::make_unique<OB::TaskManager>(&area, nullptr);
        }
        // Counts the tasks of the whole program and gives up after 30 seconds. With no task
        // present it returns true at once, so it must come after the questions that precede a
        // start have been answered.
        bool waitUntilDone() { return QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000); }
    };

    // Packs one file into a zip in the temporary tree. The archiver runs inside the scratch folder
    // and gets a relative name, so the entry carries no leading folders. The scratch folder is
    // removed at the end, which keeps later listings of the tree exact and allows another call. A
    // check that fails in here leaves only this helper; the calling test continues, although it is
    // already marked as failed.
    void makeZip(const QString& name, const QString& member, const QByteArray& content)
    {
        QVERIFY(m_dir->makeDir("zipping"));
        QVERIFY(m_dir->makeFile("zipping/" + member, content));
        QCOMPARE(OB::Test::runArchiver({"a", "-tzip", file(name), member}, file("zipping")), 0);
        QVERIFY(OB::FileSystem::forceDeletePath(file("zipping")));
    }

private slots:
    // One row for each kind of request, with the fields its task must have. The type is the number
    // of the task's type: 0 copy, 1 move, 2 rename, 3 compress, 4 extract. A folder enters the
    // history in just those rows where the request is given a target folder.
    void requestsReachTheTaskAsGiven_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("sourceIsArchive");
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Target>("target");
        QTest::addColumn<bool>("clone");
        QTest::addColumn<bool>("activate");
        QTest::addColumn<bool>("recorded");

        // Through the dialog the task gets the item's own name as its pattern, whereas drop and
        // paste below leave the pattern empty.
        QTest::newRow("copy") << Request::CopyDialog << 0 << false << true << "a.txt" << Target::Given << false
                              << false << true;
        QTest::newRow("move") << Request::MoveDialog << 1 << false << true << "a.txt" << Target::Given << false
                              << false << true;
        QTest::newRow("rename") << Request::Rename << 2 << false << true << "b.txt" << Target::Null << false << false
                                << false;
        // A duplicate is a plain copy, type 0, that has a new name and no target.
        QTest::newRow("duplicate") << Request::Duplicate << 0 << false << true << "a (2).txt" << Target::Null
                                   << false << false << false;
        QTest::newRow("compress") << Request::Compress << 3 << false << true << "" << Target::ArchiveRoot << false
                                  << false << false;
        // The one row without items: the source is the root inside the archive, which stands for
        // everything in it.
        QTest::newRow("extract") << Request::Extract << 4 << true << false << "" << Target::Given << false << false
                                 << true;
        // Drop and paste are the rows that activate the target on success. Of the two, only paste
        // asks for a clone when source and target are the same.
        QTest::newRow("drop") << Request::Drop << 1 << false << true << "" << Target::Given << false << true << true;
        QTest::newRow("paste") << Request::Paste << 0 << false << true << "" << Target::Given << true << true
                               << true;
    }

    void requestsReachTheTaskAsGiven()
    {
        QFETCH(Request, request);
        QFETCH(int, type);
        QFETCH(bool, sourceIsArchive);
        QFETCH(bool, withItems);
        QFETCH(QString, name);
        QFETCH(Target, target);
        QFETCH(bool, clone);
        QFETCH(bool, activate);
        QFETCH(bool, recorded);

        QVERIFY(m_dir->makeFile("src/a.txt", "a"));
        QVERIFY(m_dir->makeDir("dst"));
        makeZip("src/b.zip", "in.txt", "in");
        const PathInfos items{infoOf("src/a.txt")};
        const Path targetDir = dirPath(file("dst"));
        const Path archive = Path::fromString(file("out.zip"), false);
        // This folder is never created. It serves as a marker at the front of the history: rows
        // that record nothing must still find it there, and the others must find the target folder
        // in front of it.
        const Path before = dirPath(file("earlier"));
        OB::CoreObjects::history()->addUsedDir(before);
        catchTasks();

        // The dialog requests get a pointer to this variable and have filled it by the time the
        // dialog is accepted, so it is declared outside the switch and outlives the dialog.
        Path chosen;
        switch (request) {
        case Request::CopyDialog:
        case Request::MoveDialog:
            if (request == Request::CopyDialog)
                Operations::copyItems(items, Path(), targetDir, &chosen, m_widget.get());
            else
                Operations::moveItems(items, Path(), targetDir, &chosen, m_widget.get());
            QVERIFY(acceptCopyMoveDialog());
            QCOMPARE(chosen, targetDir);
            break;
        case Request::Rename:
            Operations::doCopyMoveItems(items, name, Path(), TransferItemsTask::Rename, false, false, m_widget.get());
            break;
        case Request::Duplicate:
            Operations::doCopyMoveItems(items, name, Path(), TransferItemsTask::Copy, false, false, m_widget.get());
            break;
        case Request::Compress:
            Operations::doCompressItems(items, archive, OB::CompressOptions(), m_widget.get());
            break;
        case Request::Extract:
            Operations::doExtractItems(Path::fromString(file("src/b.zip"), false), targetDir, m_widget.get());
            break;
        case Request::Drop:
            // The two flags before the widget are the clone flag and the activate flag, in that
            // order. A drop sets only the second, a paste sets both.
            Operations::doCopyMoveItems(items, QString(), targetDir, TransferItemsTask::Move, false, true,
                                        m_widget.get());
            break;
        case Request::Paste:
            Operations::doCopyMoveItems(items, QString(), targetDir, TransferItemsTask::Copy, true, true,
                                        m_widget.get());
            break;
        }

        // The caught task has not run, so its fields are still exactly as the request set them.
        TransferItemsTask* task = onlyStartedTask();
        QVERIFY(task);
        QCOMPARE(int(task->type()), type);
        if (sourceIsArchive)
            QCOMPARE(task->sourceDir(), Path::archiveRoot(Path::fromString(file("src/b.zip"), false)));
        else
            QVERIFY(task->sourceDir().isNull());
        QCOMPARE(task->items(), withItems ? items : PathInfos());
        QCOMPARE(task->renamePattern(), name);
        switch (target) {
        case Target::Given:
            QCOMPARE(task->target(), targetDir);
            break;
        case Target::Null:
            QVERIFY(task->target().isNull());
            break;
        case Target::ArchiveRoot:
            QCOMPARE(task->target(), Path::archiveRoot(archive));
            break;
        }
        QCOMPARE(task->cloneIfSame(), clone);
        QCOMPARE(task->isActiveTargetOnSuccess(), activate);
        // A recorded target must have moved in front of the marker; otherwise the marker is still
        // first.
        QCOMPARE(firstUsedDir(), recorded ? targetDir : before);
    }

    // The whole path from dialog to disk. The target "new/deeper" does not exist, so accepting the
    // dialog brings up a question before anything is copied, and one of the names has a line break
    // in it that must survive the trip.
    void copyThroughTheTaskMonitorLandsOnDisk()
    {
        QVERIFY(m_dir->makeFile("src/a.txt", "content"));
        QVERIFY(m_dir->makeFile("src/line\nbreak", "second"));
        RealTasks tasks;
        Path chosen;
        Operations::copyItems({infoOf("src/a.txt"), infoOf("src/line\nbreak")}, Path(), dirPath(file("new/deeper")),
                              &chosen, m_widget.get());
        {
            // The answer is queued before the dialog is accepted, because the accept is what
            // brings up the question about the missing folder.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button("Yes"));
            QVERIFY(acceptCopyMoveDialog());
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        }
        QVERIFY(tasks.waitUntilDone());
        QCOMPARE(fileContent(file("new/deeper/a.txt")), QByteArray("content"));
        QCOMPARE(fileContent(file("new/deeper/line\nbreak")), QByteArray("second"));
        // It was a copy, so the source must still be there with its content.
        QCOMPARE(fileContent(file("src/a.txt")), QByteArray("content"));
    }

    // The answer is the label of the button to press. The two folder rows have no replace or merge
    // case, since those buttons are not offered when a folder stands at the archive's path.
    void existingArchiveIsSettled_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("replace") << false << "Replace" << false << Outcome::Replaced;
        QTest::newRow("replace, task aborted") << false << "Replace" << true << Outcome::OldBack;
        QTest::newRow("merge") << false << "Merge" << false << Outcome::Merged;
        QTest::newRow("auto-rename") << false << "Auto-rename" << false << Outcome::Renamed;
        QTest::newRow("cancel") << false << "Cancel" << false << Outcome::Untouched;
        QTest::newRow("folder, auto-rename") << true << "Auto-rename" << false << Outcome::Renamed;
        QTest::newRow("folder, cancel") << true << "Cancel" << false << Outcome::FolderKept;
    }

    void existingArchiveIsSettled()
    {
        QFETCH(bool, folder);
        QFETCH(QString, answer);
        QFETCH(bool, abort);
        QFETCH(Outcome, outcome);

        QVERIFY(m_dir->makeDir("work"));
        QVERIFY(m_dir->makeFile("new.txt", "new"));
        // Making a file below "work/a.zip" turns a.zip itself into a folder, which is what these
        // rows need.
        if (folder)
            QVERIFY(m_dir->makeFile("work/a.zip/keep.txt", "keep"));
        else
            makeZip("work/a.zip", "old.txt", "old");
        // For a folder nothing can be read and this stays empty. The outcomes that compare it are
        // those where a.zip is a file.
        const QByteArray oldBytes = fileContent(file("work/a.zip"));
        const Path archive = Path::fromString(file("work/a.zip"), false);
        // Must be worked out before the request. Once the renamed archive exists, its name counts
        // as taken and the next one would be returned: "a - Copy (2).zip" instead of "a -
        // Copy.zip".
        const QString cloned = OB::ClonedPaths::getClonedPath(archive).toString();

        std::unique_ptr<RealTasks> tasks;
        if (abort) {
            // The task ends without finishing, as an abort ends it.
            Operations::setTaskStarter([](OB::AbstractTask* task, QWidget*) {
                OB::TaskInfo info;
                info.status = OB::TaskStatus::Aborted;
                emit task->statusChanged(info);
                emit task->finished();
                delete task;
            });
        } else {
            tasks = std::make_unique<RealTasks>();
        }
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(answer));
            Operations::doCompressItems({infoOf("new.txt")}, archive, OB::CompressOptions(), m_widget.get());
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            // value(0) yields an empty record if no box was seen, so the checks below fail with a
            // message instead of reading outside the list.
            const OB::Test::SeenModal seen = answerer.seen().value(0);
            QCOMPARE(seen.title, QStringLiteral("Archive exists"));
            QVERIFY(seen.text.contains(QStringLiteral("Archive \"a.zip\" already exists.")));
            // The comparison covers the order of the buttons as well as their presence.
            QCOMPARE(seen.buttons, folder ? QStringList({"Auto-rename", "Cancel"})
                                          : QStringList({"Replace", "Merge", "Auto-rename", "Cancel"}));
        }
        // Null in the aborted row, where the starter above has already ended the task.
        if (tasks)
            QVERIFY(tasks->waitUntilDone());
        // Queued events are delivered first, as they may ask for objects to be deleted. Deferred
        // deletions are not part of an ordinary pass outside the event loop, so a second call
        // names them. Whatever is done on destruction has then happened before the folder is
        // looked at.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        switch (outcome) {
        case Outcome::Replaced:
            QCOMPARE(archiveEntries(file("work/a.zip")), QStringList{"new.txt"});
            break;
        case Outcome::OldBack:
        case Outcome::Untouched:
            QCOMPARE(fileContent(file("work/a.zip")), oldBytes);
            break;
        case Outcome::Merged:
            QCOMPARE(archiveEntries(file("work/a.zip")), QStringList({"new.txt", "old.txt"}));
            break;
        case Outcome::Renamed:
            // The new archive has the free name worked out earlier, while whatever stood at the
            // asked path, file or folder, is unchanged.
            QCOMPARE(archiveEntries(cloned), QStringList{"new.txt"});
            if (folder)
                QCOMPARE(m_dir->read("work/a.zip/keep.txt"), QByteArray("keep"));
            else
                QCOMPARE(fileContent(file("work/a.zip")), oldBytes);
            break;
        case Outcome::FolderKept:
            QCOMPARE(m_dir->read("work/a.zip/keep.txt"), QByteArray("keep"));
            break;
        }
        // Nothing is left aside, and nothing else appeared.
        QStringList expected{"a.zip"};
        if (outcome == Outcome::Renamed)
            expected.append(QFileInfo(cloned).fileName());
        // Brings the list into the order of the directory listing: in "a - Copy.zip" the space
        // sorts before the dot of "a.zip".
        expected.sort();
        QDir work(file("work"));
        // Hidden and system entries are listed too, so a temporary file or folder left behind
        // makes the comparison fail.
        QCOMPARE(work.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 expected);
    }

    // "Auto-rename" of an archive whose name is 253 bytes long (83 CJK
    // characters): the copy's name is shortened to fit instead of searched
    // for without end on the GUI thread; where no name is free, the user is
    // told and nothing starts.
    void autoRenameOfALongArchiveName_data()
    {
        QTest::addColumn<bool>("allTaken");
        QTest::newRow("shortened to fit") << false;
        QTest::newRow("every name taken") << true;
    }

    void autoRenameOfALongArchiveName()
    {
        QFETCH(bool, allTaken);
        // Each character takes 3 bytes in UTF-8: 83 * 3 = 249, and ".zip" makes 253. Adding " -
        // Copy" would give 260, more than the 255 that are checked below. The longest stem that
        // fits has 81 characters: 243 + 11 = 254 bytes.
        const QString stem = allTaken ? QStringLiteral("a") : QString(83, QChar(0x6587));
        QVERIFY(m_dir->makeDir("work"));
        QVERIFY(m_dir->makeFile("new.txt", "new"));
        makeZip("work/" + stem + ".zip", "old.txt", "old");
        if (allTaken) {
            // The first copy name has no number and the numbered ones begin at 2, so this file and
            // the loop together take exactly maxTries names. The message expected below speaks of
            // 10000 and has to agree with that constant.
            QVERIFY(m_dir->makeFile("work/a - Copy.zip"));
            for (int n = 2; n <= OB::ClonedPaths::maxTries; ++n)
                QVERIFY(m_dir->makeFile(QStringLiteral("work/a - Copy (%1).zip").arg(n)));
        }
        // Taken when the preparation is complete and before the request, so an equal hash later
        // means that nothing in the folder was added, removed or changed.
        const QByteArray before = OB::Test::TempTree::treeHash(file("work"));
        const Path archive = Path::fromString(file("work/" + stem + ".zip"), false);

        RealTasks tasks;
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("Auto-rename")));
            // When all names are taken a second box follows the question, to say that the archive
            // was not started.
            if (allTaken)
                answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            Operations::doCompressItems({infoOf("new.txt")}, archive, OB::CompressOptions(), m_widget.get());
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            if (allTaken) {
                // The count is checked first because at(1) below needs a second entry.
                QCOMPARE(answerer.seen().size(), 2);
                QVERIFY(answerer.seen().at(1).text.startsWith(
                    QStringLiteral("No free name was found for the copy. The first 10000 names are all taken.\n")
                    + file("work/a.zip")));
            }
        }
        // Returns at once when every name is taken, as no task was started then.
        QVERIFY(tasks.waitUntilDone());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (allTaken) {
            QCOMPARE(OB::Test::TempTree::treeHash(file("work")), before);
            return;
        }
        QStringList names = QDir(file("work")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(names.size(), 2);
        // Taking out the original leaves the copy as the only name, so its shortened form need not
        // be known beforehand.
        QVERIFY(names.removeOne(stem + ".zip"));
        const QString copy = names.first();
        QVERIFY2(copy.endsWith(QStringLiteral(" - Copy.zip")), qPrintable(copy));
        // The limit is on encoded bytes, not on characters: a stem of 81 such characters with its
        // ending has only 92 characters but 254 bytes.
        QVERIFY(OB::FileNameCodec::encode(copy).size() <= 255);
        // What remains without the ending must be the beginning of the old stem, so characters may
        // be cut only from its end.
        QVERIFY(stem.startsWith(copy.chopped(QStringLiteral(" - Copy.zip").size())));
        QCOMPARE(archiveEntries(file("work/" + copy)), QStringList{"new.txt"});
    }

    // The existing file has tags in its name. They must appear in the question letter by letter,
    // and the box must not be in rich text mode, where they would turn into a line break and a
    // rule. The file is no archive at all; its presence is enough to raise the question.
    void namesInTheArchiveQuestionAreNotMarkup()
    {
        QVERIFY(m_dir->makeFile("<br>x<hr>.txt", "x"));
        QVERIFY(m_dir->makeFile("new.txt", "new"));
        catchTasks();
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("Cancel"));
        Operations::doCompressItems({infoOf("new.txt")}, Path::fromString(file("<br>x<hr>.txt"), false),
                                    OB::CompressOptions(), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(answerer.seen().value(0).text.contains(QStringLiteral("Archive \"<br>x<hr>.txt\" already exists.")));
        QVERIFY(!answerer.seen().value(0).richText);
        QVERIFY(m_started.empty());
    }

    // The old archive cannot be replaced (its volume is read-only): the task
    // says why, and the archive stays as it was.
    void archiveThatCannotBeReplacedStays()
    {
        OB::Test::SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        // makeZip() works in the temporary tree, so the archive is built there and then copied to
        // the volume.
        makeZip("old.zip", "old.txt", "old");
        const QString archivePath = volume.path(QStringLiteral("a.zip"));
        QVERIFY(QFile::copy(file("old.zip"), archivePath));
        const QByteArray oldBytes = fileContent(archivePath);
        // The copy must be on the volume before this, since nothing can be written there
        // afterwards.
        QVERIFY(volume.remountReadOnly());
        QVERIFY(m_dir->makeFile("new.txt", "new"));
        catchTasks();
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("Replace"));
        Operations::doCompressItems({infoOf("new.txt")}, Path::fromString(archivePath, false), OB::CompressOptions(),
                                    m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // The question is answered and the task started as usual; the read-only volume shows only
        // when the task runs.
        QVERIFY(onlyStartedTask());
        // The runner gets the task itself, released from the list that held it. What stays in the
        // list is an empty pointer, which is cleared away.
        OB::Test::TaskRunner runner(m_started.front().release());
        m_started.clear();
        QStringList failures;
        runner.answerer().answerAlways(OB::AbstractIssue::RunOrEnqueue, OB::Test::Answers::runNow());
        // Registered for failed-task issues alone, which is what makes the cast to that issue type
        // valid. The messages are collected so that their number and their text can be checked.
        runner.answerer().answerAlways(OB::AbstractIssue::TaskFailed, [&failures](OB::AbstractIssue* issue) {
            failures.append(static_cast<OB::TaskFailedIssue*>(issue)->message);
            return OB::Test::IssueAnswerer::Reply::Answered;
        });
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.constFirst().contains(QStringLiteral("A work folder cannot be made beside the archive")),
                 qPrintable(failures.constFirst()));
        QVERIFY(!runner.lastInfo().finishedCleanly());
        QCOMPARE(fileContent(archivePath), oldBytes);
    }

    // Neither archive is created by the test, so the decision rests on the name's format and not
    // on a file's content.
    void writingIntoAnArchiveNeedsAWritableFormat_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("started");
        QTest::newRow("zip") << "b.zip" << true;
        QTest::newRow("rar") << "b.rar" << false;
    }

    void writingIntoAnArchiveNeedsAWritableFormat()
    {
        QFETCH(QString, archive);
        QFETCH(bool, started);
        QVERIFY(m_dir->makeFile("a.txt", "a"));
        // The target is a folder inside the archive, not the archive's root.
        const Path target = Path::archiveRoot(Path::fromString(file(archive), false)).childDir("in");
        catchTasks();
        ModalAnswerer answerer;
        // Only the refused row expects a box. For the zip row nothing is queued and the task
        // starts without a question.
        if (!started)
            answerer.answer(ModalAnswer::button("OK"));
        Operations::doCopyMoveItems({infoOf("a.txt")}, QString(), target, TransferItemsTask::Copy, false, false,
                                    m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(m_started.size(), size_t(started ? 1 : 0));
        if (!started)
            QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Operation failed. Archive file is not writable."));
    }

    // ROOT in the typed and expected paths is replaced by the root of the temporary tree when the
    // test runs. An empty message means that the text of the last box is not checked, not that no
    // box appears: the row answered "No" has one.
    void targetFolderIsEnsured_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("expected");   // "" for null
        QTest::addColumn<QString>("message");    // the last box's text, "" for none
        QTest::addColumn<QString>("created");

        // The blanks around the path have to be ignored.
        QTest::newRow("existing") << "  ROOT/dst  " << QStringList() << "ROOT/dst" << "" << "";
        QTest::newRow("missing nested, yes") << "ROOT/new/deeper" << QStringList{"Yes"} << "ROOT/new/deeper"
                                             << "Target folder does not exist. Do you want to create it?"
                                             << "new/deeper";
        QTest::newRow("missing, no") << "ROOT/new" << QStringList{"No"} << "" << "" << "";
        // f.txt is a plain file, so no folder can be made below it. The user is told and is not
        // asked about creating one.
        QTest::newRow("inside a file") << "ROOT/f.txt/sub" << QStringList{"OK"} << ""
                                       << OB::Result(OB::Result::ExpectedFolder).errorMessage() << "";
        QTest::newRow("inside an archive") << "ROOT/b.zip/inner" << QStringList() << "ROOT/b.zip/inner" << ""
                                           << "";
    }

    void targetFolderIsEnsured()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, answers);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        QFETCH(QString, created);

        QVERIFY(m_dir->makeDir("dst"));
        QVERIFY(m_dir->makeFile("f.txt", "f"));
        QVERIFY(m_dir->makeFile("zipping/inner/x.txt", "x"));
        // The folder is handed to the archiver rather than the file in it, so "inner" is an entry
        // of the archive. That makes it an existing target, for which no question may come up.
        QCOMPARE(OB::Test::runArchiver({"a", "-tzip", file("b.zip"), "inner"}, file("zipping")), 0);

        ModalAnswerer answerer;
        for (const QString& answer : std::as_const(answers))
            answerer.answer(ModalAnswer::button(answer));
        const Path result = Operations::ensureTargetDirExists(typed.replace("ROOT", m_dir->root()), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (expected.isEmpty()) {
            QVERIFY(result.isNull());
        } else {
            QCOMPARE(result.toString(), expected.replace("ROOT", m_dir->root()));
            // The expected text has no closing slash, so that the result is a folder path is
            // checked on its own.
            QVERIFY(result.isDir());
        }
        if (!message.isEmpty())
            QVERIFY2(answerer.seen().constLast().text.contains(message), qPrintable(answerer.seen().constLast().text));
        if (!created.isEmpty())
            QVERIFY(OB::FileSystem::isDir(file(created)));
        // "new" may exist only in the row that says something was created. In particular,
        // answering "No" must leave nothing behind.
        QVERIFY(!OB::FileSystem::exists(file("new")) || !created.isEmpty());
    }

    // Two boxes in a row: the user agrees to create the folder, then is told that it failed. The
    // result is null, as it is after a refusal.
    void folderOnAReadOnlyVolumeCannotBeCreated()
    {
        OB::Test::SmallVolume volume;
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(volume.remountReadOnly());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("Yes"));
        answerer.answer(ModalAnswer::button("OK"));
        QVERIFY(Operations::ensureTargetDirExists(volume.path("x"), m_widget.get()).isNull());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(answerer.seen().constLast().text.contains(QStringLiteral("Folder cannot be created.")));
    }

    void canceledPasswordGivesNoFolder()
    {
        QVERIFY(m_dir->makeFile("zipping/inner/x.txt", "x"));
        // The archive's headers are encrypted too, so its entries cannot even be listed without
        // the password. The password must therefore be asked for before "inner" can be found.
        QCOMPARE(OB::Test::runArchiver({"a", "-pletmein", "-mhe=on", file("locked.7z"), "inner"}, file("zipping")), 0);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::reject());
        const Path result = Operations::ensureTargetDirExists(file("locked.7z/inner"), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // The password box is the only one: canceling it is not followed by an error message.
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(result.isNull());
    }

    void defaultArchiveNames_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // A single file gives its name without the extension, a single folder its whole name.
        // Several items take the name of the source folder, or "archive" when there is no such
        // folder.
        QTest::newRow("one file") << QStringList{"docs/report.txt"} << "docs" << "report";
        QTest::newRow("one folder") << QStringList{"docs/v1.2"} << "docs" << "v1.2";
        QTest::newRow("two items") << QStringList{"docs/report.txt", "docs/v1.2"} << "docs" << "docs";
        QTest::newRow("two items, no folder") << QStringList{"docs/report.txt", "docs/v1.2"} << "" << "archive";
    }

    void defaultArchiveNames()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // Both items must really exist, because the kind found on disk decides: "v1.2" read as a
        // file name would lose its ".2".
        QVERIFY(m_dir->makeFile("docs/report.txt"));
        QVERIFY(m_dir->makeDir("docs/v1.2"));
        PathInfos infos;
        for (const QString& item : std::as_const(items))
            infos.append(infoOf(item));
        QCOMPARE(Operations::defaultArchiveName(infos, source.isEmpty() ? Path() : dirPath(file(source))), expected);
    }
};

OB_GUI_TEST_MAIN(TestTransferRequests)

#include "tst_transferrequests.moc"
