/*
 * Drives the task manager, its controllers and their progress and question dialogs from the GUI
 * thread while scripted tasks run on threads of their own. A typical test shapes a task's steps,
 * starts it, holds it at a checkpoint while it looks at the widgets, then lets go and waits until
 * the controller has been deleted. Steps often refer to locals of the test, so a scope guard that
 * stops the tasks is declared after those locals and runs before they are destroyed. Some tests
 * run real archive, copy and delete tasks on temporary trees instead.
 */
#include "core/paths/filesystem.h"
#include "core/paths/passwordmasking.h"
#include "core/paths/timeutils.h"
#include "core/services/broadcast.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/deleteitemstask.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/issuehandler.h"
#include "gui/tasks/runorenqueueissuedialog.h"
#include "gui/tasks/singleconflictdialog.h"
#include "gui/tasks/taskcontroller.h"
#include "gui/tasks/taskmanager.h"
#include "gui/tasks/taskprogressdialog.h"

#include "archivertesthelpers.h"
#include "fakemainwindow.h"
#include "guitestmain.h"
#include "messagelog.h"
#include "tasktesting.h"
#include "temptree.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using OB::AbstractIssue;
using OB::TaskController;
using OB::TaskManager;
using OB::TaskStatus;
using OB::Test::Checkpoint;
using OB::Test::ScriptedJob;

namespace {

// A scripted task the test shapes: trivial or not, holding back refreshing.
// Tells the test when it has ended, on its own thread.
class FakeTask : public OB::Test::ScriptedTask
{
    Q_OBJECT

public:
    FakeTask()
    {
        // The direct connection runs the lambda inside the emit, so the flag is set without a turn
        // of the GUI event loop. Tests read it straight after a blocking call returns, when a
        // queued slot might not have run yet.
        connect(this, &AbstractTask::finished, this, [this] { ended.store(true); }, Qt::DirectConnection);
    }

    bool isTrivial() const override { return trivial; }
    bool blocksRefreshing() const override { return blocks; }

    // Plain members without a lock: a test sets them between making the task and starting it,
    // while no other thread uses the task.
    bool trivial = false;
    bool blocks = false;
    // Tests copy this pointer before they start the task, because the task may already be deleted
    // when they ask whether it ended. The reference below names the same atomic and has to stay
    // declared after the pointer, as members are initialised in the order of declaration.
    std::shared_ptr<std::atomic<bool>> endedFlag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool>& ended = *endedFlag;
};

// Reports that it waits in the queue, stops at the checkpoint and only then
// announces its wait loop, as a task thread that is slow to get there would.
class LateWaitTask : public FakeTask
{
    Q_OBJECT

public:
    bool prepare() override
    {
        // The status goes out before any wait loop exists. Between here and the emit below the
        // controller shows an enqueued task that a resume cannot wake yet, which is the gap
        // resumeBeforeTheWaitIsAnnouncedIsKept() aims at.
        setStatus(TaskStatus::Enqueued);
        beforeWait.arriveAndWait();
        QEventLoop loop;
        // The receiver gets a pointer to a loop on this thread's stack, by which the wait can be
        // ended. The pointer is good only until prepare() returns.
        emit paused(&loop);
        loop.exec();
        // The end of the loop does not say why it ended, so the abort request is looked at before
        // the task reports that it runs.
        if (isAbortRequested())
            return false;
        setStatus(TaskStatus::Running);
        return true;
    }

    Checkpoint beforeWait;
};

// Its type matches no case in makeIssue() or answerOf(). The "unknown kind" row of
// issueRoundTrip() uses the same number, 42, and expects to find it in the warning, so the two
// have to change together.
class StrangeIssue : public AbstractIssue
{
public:
    StrangeIssue()
        : AbstractIssue(Type(42))
    {
    }
};

// What a task read from its question, recorded on its thread.
struct IssueOutcome
{
    // Guards the fields below, which the task's thread writes and the test reads. The asked flag
    // tells a question that really came back with false from one that was never reached; an answer
    // of -1 stands for a kind that has none.
    QMutex mutex;
    bool asked = false;
    bool goOn = false;
    QByteArray password;
    bool enqueue = false;
    int answer = -1;
};

// A file about to land on an existing one; nothing of it is on disk.
OB::TransferInfo fileConflict(const QString& name)
{
    // For the name "a" this gives /nonexistent/src/a as the source and /nonexistent/dst/a as the
    // target, with equal numbers for both files. The existing target is built from info.target, so
    // that has to be set first.
    OB::TransferInfo info;
    info.source = OB::PathInfo(OB::Path::fromString(QStringLiteral("/nonexistent/src/") + name, false), 1, 1700000000, 0100644);
    info.target = OB::Path::fromString(QStringLiteral("/nonexistent/dst/") + name, false);
    info.existingTarget = OB::PathInfo(info.target, 1, 1700000000, 0100644);
    return info;
}

// Builds the issue for one row of issueRoundTrip(), which calls this on the task's thread. The
// kind is a plain int so that a test data column can hold it, also for the value that is no known
// kind.
std::unique_ptr<AbstractIssue> makeIssue(int kind)
{
    switch (kind) {
    case AbstractIssue::Job: {
        auto issue = std::make_unique<OB::JobIssue>();
        issue->message = QStringLiteral("Cannot copy.");
        return issue;
    }
    case AbstractIssue::DeleteReadOnly: {
        auto issue = std::make_unique<OB::DeleteReadOnlyIssue>();
        issue->item = OB::Path::fromString(QStringLiteral("/nonexistent/locked.txt"), false);
        return issue;
    }
    case AbstractIssue::PasswordNeeded: {
        auto issue = std::make_unique<OB::PasswordNeededIssue>();
        issue->archive = OB::Path::fromString(QStringLiteral("/tmp/secret.7z"), false);
        return issue;
    }
    case AbstractIssue::TaskFailed: {
        auto issue = std::make_unique<OB::TaskFailedIssue>();
        // The tags are there on purpose: issueRoundTrip() checks that each label containing "<" is
        // plain text, and without such a message that check would have nothing to look at. The
        // yes/no question below carries tags for the same reason.
        issue->message = QStringLiteral("<b>bold.txt</b> failed");
        return issue;
    }
    case AbstractIssue::DirConflict:
        return std::make_unique<OB::DirConflictIssue>();
    case AbstractIssue::MultiConflict: {
        auto issue = std::make_unique<OB::MultiConflictIssue>();
        // Two files, so that the question really is about several conflicts. answerOf() reads the
        // mark of the first one only.
        issue->infos = {fileConflict(QStringLiteral("a")), fileConflict(QStringLiteral("b"))};
        return issue;
    }
    case AbstractIssue::SingleConflict: {
        auto issue = std::make_unique<OB::SingleConflictIssue>();
        issue->info = fileConflict(QStringLiteral("a"));
        return issue;
    }
    case AbstractIssue::YesNoQuestion: {
        auto issue = std::make_unique<OB::YesNoQuestionIssue>();
        issue->question = QStringLiteral("Delete <i>x</i> for good?");
        return issue;
    }
    case AbstractIssue::RunOrEnqueue:
        return std::make_unique<OB::RunOrEnqueueIssue>();
    default:
        return std::make_unique<StrangeIssue>();
    }
}

// The answer the dialog wrote, for the kinds that have one; the multiple
// conflicts by their first mark.
int answerOf(const AbstractIssue& issue)
{
    // The type decides which class the issue is cast to, without a check at run time, so each case
    // has to name the class that makeIssue() creates for it.
    switch (issue.type) {
    case AbstractIssue::Job:
        return static_cast<const OB::JobIssue&>(issue).result;
    case AbstractIssue::DeleteReadOnly:
        return static_cast<const OB::DeleteReadOnlyIssue&>(issue).answer;
    case AbstractIssue::DirConflict:
        return static_cast<const OB::DirConflictIssue&>(issue).solution;
    case AbstractIssue::MultiConflict: {
        const auto& infos = static_cast<const OB::MultiConflictIssue&>(issue).infos;
        // Several conflicts have no single answer field, so the skip mark is turned into a number:
        // "Keep existing" marks the first file and gives 1, "Cancel task" leaves it unmarked and
        // gives 0. An empty list gives -1.
        return infos.isEmpty() ? -1 : infos.constFirst().skip ? 1 : 0;
    }
    case AbstractIssue::SingleConflict:
        return static_cast<const OB::SingleConflictIssue&>(issue).solution;
    default:
        return -1;
    }
}

// The names an archive stores, sorted.
QStringList storedArchiveNames(const QString& archive)
{
    QByteArray output;
    // A failed listing comes back as a text that equals no expected list of names, so the caller's
    // comparison fails and shows the cause.
    if (OB::Test::runArchiver({QStringLiteral("l"), QStringLiteral("-slt"), archive}, QString(), &output) != 0)
        return {QStringLiteral("<listing failed>")};
    QStringList names;
    // The listing names the archive itself in a "Path = " line ahead of the dashes, so the search
    // begins at the dashes. From there "Path = a.txt" loses its first seven characters and gives
    // "a.txt".
    for (const QByteArray& line : output.mid(output.indexOf("\n----------\n")).split('\n')) {
        if (line.startsWith("Path = "))
            names << QString::fromUtf8(line.mid(7));
    }
    // Callers compare whole lists, and the order in which the archive stores its entries is not
    // what they test.
    names.sort();
    return names;
}

// The warnings of the task monitor, without those of the platform.
QStringList taskWarnings(const OB::Test::MessageLog& log)
{
    // The pattern is anchored at the start of the message, so a warning that merely mentions a
    // task further on is not counted. issueRoundTrip() depends on an exact count.
    return log.messages(QtWarningMsg).filter(QRegularExpression(QStringLiteral("^Task \"")));
}

QAbstractButton* buttonWithText(QWidget* window, const QString& text)
{
    // The whole text is compared, so a label with a mnemonic ampersand in it would not match the
    // bare word. The first match wins, and null is returned when there is none.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

}

// The fixture supplies what a task needs around it: a window that becomes the parent of its
// dialogs, an area that takes the minimised bars, and a manager. Tests that need a main window
// drop the fixture's manager first and use the one the window makes, which is why the shared
// helpers go through TaskManager::instance().
class TestTaskManager : public OB::Test::GuiTest
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_area;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TaskManager> m_manager;

protected:
    void initFunction() override
    {
        m_window = std::make_unique<QWidget>();
        m_area = std::make_unique<QWidget>();
        // The layout belongs to the widget it is made on, so the pointer need not be kept.
        new QHBoxLayout(m_area.get());
        m_manager = std::make_unique<TaskManager>(m_area.get(), nullptr);
    }

    void cleanupFunction() override
    {
        // The manager goes first because it was given the area, where the bars live, and because
        // its tasks' dialogs are children of the window. A test may have reset the manager
        // already; resetting an empty pointer does nothing.
        m_manager.reset();
        m_area.reset();
        m_window.reset();
    }

    // Starts the task and gives its controller.
    TaskController* start(FakeTask* task)
    {
        // The new controller is taken to be the last in the manager's list, so nothing may start
        // another task between these two lines. The task is handed over here; the tests never
        // delete it themselves.
        TaskManager::startTask(task, m_window.get());
        return TaskManager::instance()->controllers().last();
    }

    // A task whose first job has reached the checkpoint, running.
    TaskController* startRunning(Checkpoint& checkpoint)
    {
        // The arrival comes straight from the task's thread, while the status reaches the
        // controller by its own way, so one does not imply the other and both are waited for. The
        // guarded pointer is needed because the controller can be deleted while events are
        // processed. A timeout gives null, which callers check.
        QPointer<TaskController> controller = start(waitingTask(checkpoint));
        if (!checkpoint.waitForArrival() || !waitForStatus(controller, TaskStatus::Running))
            return nullptr;
        return controller;
    }

    // A task whose first job waits at the checkpoint.
    FakeTask* waitingTask(Checkpoint& checkpoint, bool queueable = false)
    {
        auto* task = new FakeTask();
        task->setQueueable(queueable);
        // The step keeps a reference to the caller's checkpoint, which therefore has to outlive
        // the task. That is what the guard from stopTasksOnReturn() is for, when it is declared
        // after the checkpoint.
        task->addStep([&checkpoint](ScriptedJob&) { checkpoint.arriveAndWait(); });
        return task;
    }

    static bool waitForStatus(const QPointer<TaskController>& controller, TaskStatus status)
    {
        // Waiting processes events, so status changes can arrive and the controller can vanish
        // meanwhile; the pointer is therefore tested on each poll. If it has vanished, the wait
        // runs out its 20 seconds and gives false.
        return QTest::qWaitFor([&] { return controller && controller->taskInfo().status == status; }, 20000);
    }

    static QDialog* waitForIssueDialog(const QPointer<TaskController>& controller)
    {
        // The handler and its dialog are asked for separately, as a handler may be there without a
        // dialog. Null is returned when no dialog has come within 20 seconds.
        const bool shown = QTest::qWaitFor([&] {
            return controller && controller->pendingIssueHandler() && controller->pendingIssueHandler()->dialog();
        }, 20000);
        if (!shown || !controller || !controller->pendingIssueHandler())
            return nullptr;
        return controller->pendingIssueHandler()->dialog();
    }

    // Starts a queueable task while another runs and answers Enqueue.
    TaskController* startEnqueued(FakeTask* task)
    {
        // Another task has to be running already. With none running the question is answered
        // without a dialog, as the row "run or enqueue, alone" shows, and this would return null
        // after the wait. Returning only once the status is Enqueued lets a caller start several
        // tasks in a known queue order.
        QPointer<TaskController> controller = start(task);
        auto* dialog = qobject_cast<OB::RunOrEnqueueIssueDialog*>(waitForIssueDialog(controller));
        if (!dialog)
            return nullptr;
        dialog->enqueueButton()->click();
        return waitForStatus(controller, TaskStatus::Enqueued) ? controller.data() : nullptr;
    }

    static bool waitUntilGone(const QPointer<TaskController>& controller)
    {
        // The controller's deletion is what the tests take as the end of a task's life in the GUI.
        // A pointer that was null from the start passes at once, so callers verify it before they
        // get here.
        return QTest::qWaitFor([&] { return controller.isNull(); }, 20000);
    }

    // Stops the tasks before the locals they use go, also when a check failed.
    static auto stopTasksOnReturn()
    {
        // The result has to be kept in a named variable, since a discarded guard would stop the
        // tasks at once. Locals are destroyed in reverse order, so the guard protects only what is
        // declared before it.
        return qScopeGuard([] { TaskManager::stopTasks(); });
    }

    // For a look at what the user sees.
    static void grab(QWidget* widget, const QString& name)
    {
        // Without OB_GRAB_DIR in the environment nothing is drawn or saved. With it, the name
        // "taskarea" becomes taskarea.png in that folder.
        const QString dir = qEnvironmentVariable("OB_GRAB_DIR");
        if (dir.isEmpty())
            return;
        // The task area is never shown by the fixture, so it is given a size and shown here before
        // it can be grabbed. Widgets that are visible already keep their size.
        if (!widget->isVisible()) {
            widget->resize(480, widget->sizeHint().height() + 8);
            widget->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(widget->window()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    // Every zero-delay timer set before now has fired.
    static void settle()
    {
        // Tests call this before they check that something did not happen. Without it, a reaction
        // that is still waiting in the event loop would go unnoticed and the check would pass too
        // early.
        bool done = false;
        QTimer::singleShot(0, [&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 20000));
    }

private slots:
    void presentation_data()
    {
        // The first two columns set up the task. The last two are the expected outcome: whether a
        // progress window exists, and whether the bar in the task area is showing.
        QTest::addColumn<bool>("trivial");
        QTest::addColumn<bool>("autoMinimize");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("bar");
        QTest::newRow("dialog") << false << false << true << false;
        QTest::newRow("auto-minimised") << false << true << false << true;
        QTest::newRow("trivial: nothing") << true << false << false << false;
        QTest::newRow("trivial, auto-minimised") << true << true << false << true;
    }

    void presentation()
    {
        QFETCH(bool, trivial);
        QFETCH(bool, autoMinimize);
        QFETCH(bool, dialog);
        QFETCH(bool, bar);
        // Set before the task starts, because the checks below expect the choice between window
        // and bar to be in effect from the start.
        OB::Preferences::autoMinimizeTasks.setValue(autoMinimize);

        Checkpoint checkpoint;
        const auto stop = stopTasksOnReturn();
        FakeTask* task = waitingTask(checkpoint);
        task->trivial = trivial;
        QPointer<TaskController> controller = start(task);
        QCOMPARE(TaskManager::taskCount(), 1);
        QVERIFY(checkpoint.waitForArrival());
        QVERIFY(waitForStatus(controller, TaskStatus::Running));
        QVERIFY(TaskManager::anyTaskRunning());

        // Both widgets are watched through guarded pointers, as the end of the test checks that
        // they are deleted. The bar exists in every row and is merely hidden when it is not
        // wanted, whereas the progress window exists only where the row expects one.
        QPointer<OB::TaskProgressDialog> progress = controller->progressDialog();
        QPointer<QProgressBar> minimized = controller->minimizedProgressBar();
        QVERIFY(minimized);
        QCOMPARE(minimized->parentWidget(), m_area.get());
        QCOMPARE(bool(progress), dialog);
        if (progress) {
            QVERIFY(progress->isVisible());
            QCOMPARE(progress->parentWidget(), m_window.get());
            QCOMPARE(progress->windowTitle(), QStringLiteral("Scripted task"));
        }
        QCOMPARE(!minimized->isHidden(), bar);

        if (bar) {
            // In the "auto-minimised" row the press swaps the bar for a progress window. In the
            // "trivial, auto-minimised" row it changes nothing, and the bar stays.
            QTest::mousePress(minimized, Qt::LeftButton);
            // A trivial task never gets a dialog.
            QCOMPARE(bool(controller->progressDialog()), !trivial);
            QCOMPARE(minimized->isHidden(), !trivial);
            if (!trivial)
                QVERIFY(controller->progressDialog()->isVisible());
        }

        checkpoint.letGo();
        QVERIFY(waitUntilGone(controller));
        QCOMPARE(TaskManager::taskCount(), 0);
        QVERIFY(!TaskManager::anyTaskRunning());
        // The widgets may outlive the controller by some turns of the event loop, so their end is
        // polled for and not checked at once.
        QTRY_VERIFY(!minimized);
        QTRY_VERIFY(!progress);
    }

    void minimizeButtonShowsTheBar()
    {
        Checkpoint checkpoint;
        const auto stop = stopTasksOnReturn();
        QPointer<TaskController> controller = startRunning(checkpoint);
        QVERIFY(controller);
        QPointer<OB::TaskProgressDialog> progress = controller->progressDialog();
        QVERIFY(progress);
        progress->minimizeButton()->click();
        QVERIFY(controller->isMinimizedByUser());
        // The controller lets go of the dialog within the click, while the widget itself may be
        // deleted a little later. Hence the plain check here and the polled one below.
        QVERIFY(!controller->progressDialog());
        QTRY_VERIFY(!progress);
        QProgressBar* bar = controller->minimizedProgressBar();
        QVERIFY(!bar->isHidden());
        // Nothing done yet: one line.
        QCOMPARE(bar->toolTip(), QStringLiteral("Scripted task (Running)"));

        // The status is fed in by hand while the task is held at its checkpoint. Starting from the
        // current info keeps the title and state, and only the progress changes: 49.6 percent
        // shows as 50 on the bar, and the tip gains a second line with the remaining time.
        OB::TaskInfo info = controller->taskInfo();
        info.percent = 49.6;
        info.elapsed = 10000;
        controller->onStatusChanged(info);
        QCOMPARE(bar->value(), 50);
        QCOMPARE(bar->toolTip(), QStringLiteral("Scripted task (Running)\n")
                                     + OB::TimeUtils::getTimeRemaining(49.6, 10000));
        grab(m_area.get(), QStringLiteral("taskarea"));
        checkpoint.letGo();
        QVERIFY(waitUntilGone(controller));
    }

    void enqueuedTaskWaitsMinimisedAndStartRunsIt()
    {
        Checkpoint a;
        Checkpoint b;
        const auto stop = stopTasksOnReturn();
        QPointer<TaskController> first = startRunning(a);
        QVERIFY(first);

        QPointer<TaskController> second = startEnqueued(waitingTask(b, true));
        QVERIFY(second);
        QVERIFY(!second->progressDialog());
        QProgressBar* bar = second->minimizedProgressBar();
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->toolTip(), QStringLiteral("Scripted task (Enqueued)"));
        // Waiting in the queue shows the bar but does not count as minimised by the user. The
        // difference matters in targetIsMadeCurrentOnSuccess(), where a task from the queue still
        // makes its target current and one sent away with the Minimize button does not.
        QVERIFY(!second->isMinimizedByUser());

        // Start, from the dialog that a click on the bar opens, runs it beside the other.
        QTest::mousePress(bar, Qt::LeftButton);
        OB::TaskProgressDialog* progress = second->progressDialog();
        QVERIFY(progress);
        QVERIFY(bar->isHidden());
        QCOMPARE(progress->statusText(), QStringLiteral("Task enqueued"));
        QVERIFY(progress->resumeButton()->isVisible());
        QCOMPARE(progress->resumeButton()->text(), QStringLiteral("Start"));
        progress->resumeButton()->click();
        QVERIFY(b.waitForArrival());
        QVERIFY(waitForStatus(second, TaskStatus::Running));
        // Start lets the second task run next to the first one; it neither waits for the first nor
        // displaces it.
        QCOMPARE(first->taskInfo().status, TaskStatus::Running);

        a.letGo();
        b.letGo();
        QVERIFY(waitUntilGone(first));
        QVERIFY(waitUntilGone(second));
    }

    void queueResumesInStartOrder()
    {
        Checkpoint a;
        Checkpoint b;
        Checkpoint c;
        const auto stop = stopTasksOnReturn();
        QPointer<TaskController> first = startRunning(a);
        QVERIFY(first);
        QPointer<TaskController> second = startEnqueued(waitingTask(b, true));
        QVERIFY(second);
        QPointer<TaskController> third = startEnqueued(waitingTask(c, true));
        QVERIFY(third);
        QCOMPARE(TaskManager::taskCount(), 3);

        a.letGo();
        QVERIFY(waitUntilGone(first));
        QVERIFY(b.waitForArrival());
        QVERIFY(waitForStatus(second, TaskStatus::Running));
        // The end of the first task wakes one waiting task, not the whole queue. The third has to
        // stay enqueued while the second is held at its checkpoint.
        QCOMPARE(third->taskInfo().status, TaskStatus::Enqueued);

        b.letGo();
        QVERIFY(waitUntilGone(second));
        QVERIFY(c.waitForArrival());
        QVERIFY(waitForStatus(third, TaskStatus::Running));
        c.letGo();
        QVERIFY(waitUntilGone(third));
        QCOMPARE(TaskManager::taskCount(), 0);
    }

    void taskEndingBesideARunningOneResumesNothing()
    {
        Checkpoint a;
        Checkpoint b;
        Checkpoint c;
        const auto stop = stopTasksOnReturn();
        // Neither of these two is queueable, so they start side by side without a question. Both
        // have to be running before the third is started, so that the end of the first leaves one
        // running task behind.
        QPointer<TaskController> first = start(waitingTask(a));
        QVERIFY(a.waitForArrival());
        QPointer<TaskController> second = start(waitingTask(b));
        QVERIFY(b.waitForArrival());
        QVERIFY(waitForStatus(first, TaskStatus::Running));
        QVERIFY(waitForStatus(second, TaskStatus::Running));
        QPointer<TaskController> third = startEnqueued(waitingTask(c, true));
        QVERIFY(third);

        a.letGo();
        QVERIFY(waitUntilGone(first));
        // Gives a resume that was wrongly scheduled the chance to act before the third task is
        // checked for still being enqueued. Only the end of the second task, the last one running,
        // may wake it.
        settle();
        QCOMPARE(third->taskInfo().status, TaskStatus::Enqueued);
        b.letGo();
        QVERIFY(waitUntilGone(second));
        QVERIFY(c.waitForArrival());
        c.letGo();
        QVERIFY(waitUntilGone(third));
    }

    void pausedTaskDoesNotCountAsRunning()
    {
        Checkpoint a;
        Checkpoint b;
        Checkpoint c;
        FakeTask* pausing = waitingTask(a);
        std::atomic<bool> secondStep = false;
        const auto stop = stopTasksOnReturn();
        pausing->addStep([&](ScriptedJob&) { secondStep.store(true); });
        QPointer<TaskController> first = start(pausing);
        QVERIFY(a.waitForArrival());
        QVERIFY(waitForStatus(first, TaskStatus::Running));
        // The pause is asked for while the first step is held at the checkpoint. It takes effect
        // between steps, so the step has to be let go before the status can become Paused, and the
        // second step must not have run by then.
        first->pauseTask();
        a.letGo();
        QVERIFY(waitForStatus(first, TaskStatus::Paused));
        QVERIFY(!TaskManager::anyTaskRunning());

        QPointer<TaskController> second = startRunning(b);
        QVERIFY(second);
        QPointer<TaskController> third = startEnqueued(waitingTask(c, true));
        QVERIFY(third);

        // When the second task ends, only the paused one is left beside the queue. As a paused
        // task does not count as running, the third is resumed; the paused one stays as it is,
        // because the queue wakes only tasks that wait in it.
        b.letGo();
        QVERIFY(waitUntilGone(second));
        QVERIFY(c.waitForArrival());
        QVERIFY(waitForStatus(third, TaskStatus::Running));
        QCOMPARE(first->taskInfo().status, TaskStatus::Paused);
        QVERIFY(!secondStep.load());

        first->resumeTask();
        QVERIFY(waitUntilGone(first));
        QVERIFY(secondStep.load());
        c.letGo();
        QVERIFY(waitUntilGone(third));
    }

    void resumeBeforeTheWaitIsAnnouncedIsKept_data()
    {
        QTest::addColumn<bool>("byUser");
        // The user's Start while another task runs; the queue rule when none runs.
        QTest::newRow("Start") << true;
        QTest::newRow("queue rule") << false;
    }

    void resumeBeforeTheWaitIsAnnouncedIsKept()
    {
        QFETCH(bool, byUser);
        Checkpoint a;
        QPointer<TaskController> first;
        // In the "Start" row a running task keeps the queue rule from acting, so only the call of
        // resumeTask() can wake the waiting task. In the other row nothing runs, and the rule has
        // to do it alone.
        if (byUser) {
            first = startRunning(a);
            QVERIFY(first);
        }
        auto* late = new LateWaitTask();
        std::atomic<bool> ran = false;
        const auto stop = stopTasksOnReturn();
        late->addStep([&](ScriptedJob&) { ran.store(true); });
        QPointer<TaskController> controller = start(late);
        // The task has now reported Enqueued but is held before it announces its loop. A resume
        // that comes here has to be remembered; if it were lost, the loop would never end and the
        // wait for the controller below would time out.
        QVERIFY(late->beforeWait.waitForArrival());
        QVERIFY(waitForStatus(controller, TaskStatus::Enqueued));
        if (byUser)
            controller->resumeTask();
        late->beforeWait.letGo();
        QVERIFY(waitUntilGone(controller));
        QVERIFY(ran.load());
        if (byUser) {
            a.letGo();
            QVERIFY(waitUntilGone(first));
        }
    }

    void pauseAndResumeFromTheDialog()
    {
        Checkpoint checkpoint;
        FakeTask* task = waitingTask(checkpoint);
        std::atomic<bool> secondStep = false;
        const auto stop = stopTasksOnReturn();
        task->addStep([&](ScriptedJob&) { secondStep.store(true); });
        QPointer<TaskController> controller = start(task);
        QVERIFY(checkpoint.waitForArrival());
        QVERIFY(waitForStatus(controller, TaskStatus::Running));
        OB::TaskProgressDialog* progress = controller->progressDialog();
        QVERIFY(progress->pauseButton()->isVisible());
        // Pause is clicked before the checkpoint is let go. The other way round, the task could
        // run through its second step and end before the request reached it.
        progress->pauseButton()->click();
        checkpoint.letGo();
        QVERIFY(waitForStatus(controller, TaskStatus::Paused));
        QCOMPARE(progress->statusText(), QStringLiteral("Task paused"));
        QVERIFY(progress->resumeButton()->isVisible());
        QVERIFY(!secondStep.load());
        progress->resumeButton()->click();
        QVERIFY(waitUntilGone(controller));
        QVERIFY(secondStep.load());
    }

    void confirmedAbortWaitsForTheThread_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("running") << "running";
        QTest::newRow("paused") << "paused";
        QTest::newRow("enqueued") << "enqueued";
        QTest::newRow("question open") << "question";
    }

    void confirmedAbortWaitsForTheThread()
    {
        QFETCH(QString, state);
        Checkpoint a;
        Checkpoint checkpoint;
        QPointer<TaskController> other;
        if (state == QLatin1String("enqueued")) {
            other = startRunning(a);
            QVERIFY(other);
        }
        auto* task = waitingTask(checkpoint, state == QLatin1String("enqueued"));
        // Copied before the start, because the flag is read after the task may have been deleted.
        std::shared_ptr<std::atomic<bool>> ended = task->endedFlag;
        std::atomic<int> laterSteps = 0;
        std::atomic<int> answer = -1;
        const auto stop = stopTasksOnReturn();
        // Any work done after the first step raises the counter, which has to be 0 at the end in
        // every row. In the "question" row the step asks first and returns when it is refused, so
        // it adds nothing either; the answer stays -1 if the question never came back to the task.
        task->addStep([&](ScriptedJob& job) {
            if (state == QLatin1String("question")) {
                OB::YesNoQuestionIssue issue;
                issue.question = QStringLiteral("Go on?");
                answer.store(job.task()->resolveIssue(&issue) ? 1 : 0);
                if (answer.load() == 0)
                    return;
            }
            ++laterSteps;
        });
        task->addStep([&](ScriptedJob&) { ++laterSteps; });

        QPointer<TaskController> controller;
        if (state == QLatin1String("enqueued")) {
            controller = startEnqueued(task);
            QVERIFY(controller);
            // An enqueued task shows only its bar, so the progress window with the Abort button
            // has to be opened by a press on it.
            QTest::mousePress(controller->minimizedProgressBar(), Qt::LeftButton);
        } else {
            controller = start(task);
            QVERIFY(checkpoint.waitForArrival());
            QVERIFY(waitForStatus(controller, TaskStatus::Running));
        }
        QPointer<OB::TaskProgressDialog> progress = controller->progressDialog();
        QVERIFY(progress);

        QPointer<QDialog> issueDialog;
        if (state == QLatin1String("paused")) {
            progress->pauseButton()->click();
            checkpoint.letGo();
            QVERIFY(waitForStatus(controller, TaskStatus::Paused));
        }
        progress->abortButton()->click();
        // The click returns while the confirmation is still open, so the test can act in between.
        // The "question" row uses this to let the task ask its question behind the open box.
        QPointer<QMessageBox> box = progress->abortConfirmation();
        QVERIFY(box);
        if (state == QLatin1String("question")) {
            // The question comes while the confirmation is open.
            checkpoint.letGo();
            issueDialog = waitForIssueDialog(controller);
            QVERIFY(issueDialog);
            QVERIFY(progress->isHidden());
        }
        QVERIFY(!ended->load());
        buttonWithText(box, QStringLiteral("Yes"))->click();
        // Back from the click only once the task's thread has ended.
        QVERIFY(ended->load());
        QVERIFY(!controller->pendingIssueHandler());
        // The question went with the task: a late answer reaches nothing.
        if (issueDialog) {
            QVERIFY(issueDialog->isHidden());
            // The answer given after the abort is Yes, the opposite of what the task was told. The
            // value recorded in the step is still expected to be 0, so the late click must not
            // change it.
            buttonWithText(issueDialog, QStringLiteral("Yes"))->click();
        }
        QTRY_VERIFY(!issueDialog);
        QVERIFY(waitUntilGone(controller));
        QTRY_VERIFY(!progress);
        QCOMPARE(laterSteps.load(), 0);
        if (state == QLatin1String("question"))
            QCOMPARE(answer.load(), 0);
        if (other) {
            a.letGo();
            QVERIFY(waitUntilGone(other));
        }
    }

    // A task held where it does not look for an abort (a call that does not
    // return) does not hold the user interface: the confirmed Abort comes
    // back while the task still runs, and the task's end, when it comes, is
    // taken as any other; so does the closing of all tasks.
    void abortOfAHeldTaskComesBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("abort in the progress window") << "abort";
        QTest::newRow("all tasks stopped") << "stop all";
        QTest::newRow("the task manager goes") << "manager";
    }

    void abortOfAHeldTaskComesBack()
    {
        QFETCH(QString, how);
        auto* task = new FakeTask();
        // The task itself is watched too, since here its thread can outlast the controller. The
        // controller goes first, and the task follows once its held step returns.
        QPointer<FakeTask> taskAlive = task;
        std::shared_ptr<std::atomic<bool>> ended = task->endedFlag;
        Checkpoint arrived;
        // Let go by the test, or after the common wait when the user
        // interface never came back.
        auto release = std::make_shared<QSemaphore>();
        std::atomic<bool> heldWhenBack = false;
        std::atomic<int> laterSteps = 0;
        // The semaphore is captured as a shared pointer by value, because the step may still be
        // waiting on it after the test function has left. The checkpoint is captured by reference
        // and is no longer needed once it has been let go.
        task->addStep([&arrived, release](ScriptedJob&) {
            arrived.arriveAndWait();
            release->tryAcquire(1, OB::Test::waitTimeoutMs);
        });
        task->addStep([&laterSteps](ScriptedJob&) { ++laterSteps; });
        const auto stop = stopTasksOnReturn();
        QPointer<TaskController> controller = start(task);
        QVERIFY(arrived.waitForArrival());
        arrived.letGo();
        QVERIFY(waitForStatus(controller, TaskStatus::Running));
        if (how == QLatin1String("stop all")) {
            TaskManager::stopTasks();
        } else if (how == QLatin1String("manager")) {
            // Destroying the manager is one more way to end all tasks. The reset in
            // cleanupFunction() then finds an empty pointer.
            m_manager.reset();
        } else {
            QPointer<OB::TaskProgressDialog> progress = controller->progressDialog();
            QVERIFY(progress);
            progress->abortButton()->click();
            QPointer<QMessageBox> box = progress->abortConfirmation();
            QVERIFY(box);
            buttonWithText(box, QStringLiteral("Yes"))->click();
        }
        // Whether the task was still held is recorded before the release and checked only after
        // it. A check made before the release would return early on failure and leave the step
        // waiting for its timeout.
        heldWhenBack.store(!ended->load());
        release->release();
        QVERIFY(heldWhenBack.load());
        QVERIFY(waitUntilGone(controller));
        // The thread left behind goes with its task once it has ended (its
        // end was told before the task went).
        QTRY_VERIFY(!taskAlive);
        QVERIFY(ended->load());
        settle();
        // Pending timers and deferred deletions are run through before the last check, so that
        // anything still reacting to the late end of the task does so within this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(laterSteps.load(), 0);
    }

    // A pause asked for while a question is open turns into a wait once the
    // question is answered; when the answer aborts the task, nothing would
    // ever end that wait.
    void pauseDuringARejectedQuestionDoesNotHoldTheTask()
    {
        auto* task = new FakeTask();
        std::shared_ptr<std::atomic<bool>> ended = task->endedFlag;
        std::atomic<int> laterSteps = 0;
        task->addStep([](ScriptedJob& job) {
            OB::YesNoQuestionIssue issue;
            job.task()->resolveIssue(&issue);
        });
        task->addStep([&](ScriptedJob&) { ++laterSteps; });
        const auto stop = stopTasksOnReturn();
        QPointer<TaskController> controller = start(task);
        QPointer<QDialog> issueDialog = waitForIssueDialog(controller);
        QVERIFY(issueDialog);
        // The task's thread is inside resolveIssue() at this point, so the pause can only be
        // noted. It has to be asked for before No is clicked; if the noted pause were then turned
        // into a wait, the controller would never go and the wait below would time out.
        controller->pauseTask();
        buttonWithText(issueDialog, QStringLiteral("No"))->click();
        QVERIFY(waitUntilGone(controller));
        QVERIFY(ended->load());
        QCOMPARE(laterSteps.load(), 0);
    }

    // A failure that a task being aborted can no longer ask about is shown
    // once it has ended, whichever way it was aborted.
    void failureOfAnAbortedTaskIsToldAtTheEnd_data()
    {
        QTest::addColumn<bool>("fromProgressWindow");
        QTest::newRow("question answered No") << false;
        QTest::newRow("aborted from the progress window") << true;
    }

    void failureOfAnAbortedTaskIsToldAtTheEnd()
    {
        QFETCH(bool, fromProgressWindow);
        Checkpoint checkpoint;
        auto* task = new FakeTask();
        std::shared_ptr<std::atomic<bool>> ended = task->endedFlag;
        const auto stop = stopTasksOnReturn();
        // Both variants reach tellFailure() after the abort: one comes from the refused question,
        // the other from the checkpoint it was held at when the abort was confirmed. At that point
        // the task cannot ask the user any more, so the message has to be kept until its end.
        task->addStep([&](ScriptedJob& job) {
            if (fromProgressWindow) {
                checkpoint.arriveAndWait();
            } else {
                OB::YesNoQuestionIssue issue;
                job.task()->resolveIssue(&issue);
            }
            OB::TaskFailedIssue failure;
            failure.message = QStringLiteral("Item cannot be renamed. Both its names are taken.");
            failure.detailLabel = QStringLiteral("Item");
            failure.detailPath = OB::Path::fromString(QStringLiteral("/nonexistent/1.txt"), false);
            job.task()->tellFailure(failure);
        });
        QPointer<TaskController> controller = start(task);
        if (fromProgressWindow) {
            QVERIFY(checkpoint.waitForArrival());
            QVERIFY(waitForStatus(controller, TaskStatus::Running));
            QPointer<OB::TaskProgressDialog> progress = controller->progressDialog();
            QVERIFY(progress);
            progress->abortButton()->click();
            QVERIFY(progress->abortConfirmation());
            buttonWithText(progress->abortConfirmation(), QStringLiteral("Yes"))->click();
        } else {
            QPointer<QDialog> issueDialog = waitForIssueDialog(controller);
            QVERIFY(issueDialog);
            buttonWithText(issueDialog, QStringLiteral("No"))->click();
        }
        QVERIFY(waitUntilGone(controller));
        QVERIFY(ended->load());

        // The controller is gone, so the box is looked for among the top-level windows of the
        // application. Hidden boxes are passed over, and exactly one visible box is expected, so a
        // failure told twice fails the test as well.
        QList<OB::WarningMessageBox*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<OB::WarningMessageBox*>(widget); box && box->isVisible())
                shown.append(box);
        }
        QCOMPARE(shown.size(), 1);
        QStringList texts;
        for (const QLabel* label : shown.first()->findChildren<QLabel*>()) {
            // QLabel::text() is not virtual, so the type of the pointer decides whose text is
            // read. The cast makes an elided label answer through its own class.
            const auto* elided = qobject_cast<const OB::ElidedLabel*>(label);
            texts.append(elided ? elided->text() : label->text());
        }
        QVERIFY2(texts.contains(QStringLiteral("Item cannot be renamed. Both its names are taken.")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.join(QLatin1Char('|')).contains(QStringLiteral("/nonexistent/1.txt")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        grab(shown.first(), QStringLiteral("untold-failure"));
        shown.first()->close();
        // The pointer is only compared here and never followed, as the box may already have been
        // deleted after closing.
        QTRY_VERIFY(QApplication::topLevelWidgets().indexOf(shown.first()) < 0);
    }

    void barClickDuringAQuestionRaisesTheQuestion()
    {
        OB::Preferences::autoMinimizeTasks.setValue(true);
        // The window makes the one task manager.
        m_manager.reset();
        OB::MainWindow mainWindow;
        Checkpoint checkpoint;
        auto* task = new FakeTask();
        std::atomic<int> answer = -1;
        const auto stop = stopTasksOnReturn();
        task->addStep([&](ScriptedJob& job) {
            OB::YesNoQuestionIssue issue;
            issue.question = QStringLiteral("Go on?");
            answer.store(job.task()->resolveIssue(&issue) ? 1 : 0);
        });
        QPointer<TaskController> controller = start(task);
        // start() passes the fixture's window, yet the main window is expected as the parent of
        // the controller here, and the question below follows it.
        QCOMPARE(controller->parentWidget(), &mainWindow);
        QPointer<QDialog> issueDialog = waitForIssueDialog(controller);
        QVERIFY(issueDialog);
        QCOMPARE(issueDialog->parentWidget(), &mainWindow);
        QProgressBar* bar = controller->minimizedProgressBar();
        QVERIFY(!bar->isHidden());

        // With a question open, a press on the bar must not bring up a progress window over it.
        // The question stays visible, and so does the bar, since the task remains minimised.
        QTest::mousePress(bar, Qt::LeftButton);
        QVERIFY(!controller->progressDialog());
        QVERIFY(issueDialog->isVisible());
        QVERIFY(!bar->isHidden());

        buttonWithText(issueDialog, QStringLiteral("Yes"))->click();
        QVERIFY(waitUntilGone(controller));
        QCOMPARE(answer.load(), 1);
    }

    void mainWindowClosingDuringAQuestion()
    {
        m_manager.reset();
        OB::Preferences::autoMinimizeTasks.setValue(true);
        // The window makes the task manager, its child.
        auto* mainWindow = new OB::MainWindow();
        QCOMPARE(TaskManager::instance()->parent(), mainWindow);

        auto* task = new FakeTask();
        std::shared_ptr<std::atomic<bool>> ended = task->endedFlag;
        std::atomic<int> answer = -1;
        const auto stop = stopTasksOnReturn();
        task->addStep([&](ScriptedJob& job) {
            OB::PasswordNeededIssue issue;
            // The four values tell the outcomes apart: -1 when the question never returned, 0 when
            // it was refused, 1 when it was accepted, and 2 when a password came through, whatever
            // the return value was. Only 0 is expected at the end.
            answer.store(job.task()->resolveIssue(&issue) ? 1 : 0);
            if (!issue.password.isEmpty())
                answer.store(2);
        });
        TaskManager::startTask(task, nullptr);
        QPointer<TaskController> controller = TaskManager::instance()->controllers().last();
        auto* input = qobject_cast<QInputDialog*>(waitForIssueDialog(controller));
        QVERIFY(input);
        input->setTextValue(QStringLiteral("typed, never sent"));
        QPointer<QInputDialog> guarded = input;

        // The tasks are stopped while the password dialog still holds typed text. When the call
        // returns, the thread has ended with a refusal, so accepting the dialog afterwards must
        // neither reach the issue, which lived on that thread's stack, nor change the recorded
        // answer.
        TaskManager::stopTasks();
        QVERIFY(ended->load());
        // The question went with the task: a late answer reaches nothing.
        QVERIFY(!guarded || guarded->isHidden());
        if (guarded)
            guarded->accept();
        // The window owns the manager, so deleting it clears TaskManager::instance(). The dialog
        // must be gone as well by then.
        delete mainWindow;
        QVERIFY(!TaskManager::instance());
        QVERIFY(!guarded);
        QCOMPARE(answer.load(), 0);
    }

    void issueRoundTrip_data()
    {
        // The kind is the numeric value of the issue type that makeIssue() switches on, such as 3
        // for a password and 8 for a yes/no question. An action of "password" or "reject" is
        // handled specially, any other is the text of the button to click, and it is empty where
        // no dialog comes up. The answer is what answerOf() reads afterwards, -1 for kinds without
        // one.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("otherRuns");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("answer");

        QTest::newRow("password, OK") << 3 << "password" << false << true << true << -1;
        QTest::newRow("password, cancel") << 3 << "reject" << false << true << false << -1;
        QTest::newRow("failure, OK") << 4 << "OK" << false << true << true << -1;
        QTest::newRow("failure, Escape") << 4 << "reject" << false << true << false << -1;
        QTest::newRow("question, Yes") << 8 << "Yes" << false << true << true << -1;
        QTest::newRow("question, No") << 8 << "No" << false << true << false << -1;
        // With no other task running there is nothing to wait for, so the task goes on without a
        // dialog and without being enqueued.
        QTest::newRow("run or enqueue, alone") << 9 << "" << false << false << true << -1;
        QTest::newRow("run or enqueue, Run now") << 9 << "Run now" << true << true << true << -1;
        QTest::newRow("run or enqueue, Enqueue") << 9 << "Enqueue" << true << true << true << -1;
        QTest::newRow("run or enqueue, Cancel task") << 9 << "Cancel task" << true << true << false << -1;
        QTest::newRow("job, Retry") << 1 << "Retry" << false << true << true << 0;
        QTest::newRow("job, Cancel task") << 1 << "Cancel task" << false << true << false << 3;
        QTest::newRow("read-only, Delete all") << 2 << "Delete all" << false << true << true << 4;
        QTest::newRow("read-only, Cancel") << 2 << "Cancel" << false << true << false << 1;
        QTest::newRow("folders, Replace") << 5 << "Replace" << false << true << true << 1;
        QTest::newRow("folders, Escape") << 5 << "reject" << false << true << false << 0;
        QTest::newRow("conflicts, Keep existing") << 6 << "Keep existing" << false << true << true << 1;
        QTest::newRow("conflicts, Cancel task") << 6 << "Cancel task" << false << true << false << 0;
        QTest::newRow("conflict, Auto-rename") << 7 << "Auto-rename" << false << true << true << 32;
        QTest::newRow("conflict, Cancel task") << 7 << "Cancel task" << false << true << false << 4;
        // No dialog answers it: the task is aborted, never left waiting.
        QTest::newRow("unknown kind") << 42 << "" << false << false << false << -1;
    }

    void issueRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(bool, otherRuns);
        QFETCH(bool, dialog);
        QFETCH(bool, goOn);

        Checkpoint a;
        const auto stop = stopTasksOnReturn();
        QPointer<TaskController> other;
        if (otherRuns) {
            other = startRunning(a);
            QVERIFY(other);
        }

        OB::Test::MessageLog log;
        auto outcome = std::make_shared<IssueOutcome>();
        // Asked while preparing, where a task that runs beside others asks
        // whether to wait for them.
        auto* task = new FakeTask();
        task->setPrepare([outcome, kind](OB::Test::ScriptedTask& self) {
            std::unique_ptr<AbstractIssue> issue = makeIssue(kind);
            // This blocks the task's thread until the user has answered. The mutex is taken only
            // afterwards, so it is never held while the question is open.
            const bool goOn = self.resolveIssue(issue.get());
            QMutexLocker lock(&outcome->mutex);
            outcome->asked = true;
            outcome->goOn = goOn;
            if (kind == AbstractIssue::PasswordNeeded)
                outcome->password = static_cast<OB::PasswordNeededIssue*>(issue.get())->password;
            if (kind == AbstractIssue::RunOrEnqueue)
                outcome->enqueue = static_cast<OB::RunOrEnqueueIssue*>(issue.get())->enqueue;
            outcome->answer = answerOf(*issue);
            return goOn;
        });
        QPointer<TaskController> controller = start(task);
        QPointer<OB::TaskProgressDialog> progress = controller->progressDialog();
        QVERIFY(progress);

        if (dialog) {
            QPointer<QDialog> issueDialog = waitForIssueDialog(controller);
            QVERIFY(issueDialog);
            QVERIFY(issueDialog->isVisible());
            // The progress window makes room for the question while it is open, as
            // confirmedAbortWaitsForTheThread() also expects.
            QVERIFY(progress->isHidden());
            QCOMPARE(issueDialog->parentWidget(), m_window.get());
            QVERIFY(issueDialog->testAttribute(Qt::WA_DeleteOnClose));
            const Qt::WindowFlags flags = issueDialog->windowFlags();
            // The customised frame has no close button, so the user has to pick one of the offered
            // answers or press Escape where the dialog takes it.
            QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
            // Only conflicts name the task.
            const bool conflict = kind == AbstractIssue::DirConflict || kind == AbstractIssue::MultiConflict
                || kind == AbstractIssue::SingleConflict;
            QCOMPARE(issueDialog->windowTitle() == QStringLiteral("Scripted task"), conflict);
            // Names and messages from outside are never read as markup.
            for (QLabel* label : issueDialog->findChildren<QLabel*>()) {
                if (label->text().contains(QLatin1Char('<')))
                    QCOMPARE(label->textFormat(), Qt::PlainText);
            }

            grab(issueDialog, QStringLiteral("issue-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
            if (action == QLatin1String("password")) {
                auto* input = qobject_cast<QInputDialog*>(issueDialog.data());
                QVERIFY(input);
                QCOMPARE(input->textEchoMode(), QLineEdit::Password);
                input->setTextValue(QStringLiteral("sesame"));
                input->accept();
            } else if (action == QLatin1String("reject")) {
                issueDialog->reject();
            } else {
                QAbstractButton* button = buttonWithText(issueDialog, action);
                QVERIFY2(button, qPrintable(action));
                button->click();
            }
            // The dialog deletes itself when it closes, which happens once it has been answered.
            // The guarded pointer turning null shows that no question is left behind.
            QTRY_VERIFY(!issueDialog);
        }

        QVERIFY(waitUntilGone(controller));
        {
            QMutexLocker lock(&outcome->mutex);
            QVERIFY(outcome->asked);
            QCOMPARE(outcome->goOn, goOn);
            if (kind == AbstractIssue::PasswordNeeded) {
                // Only the masked form reaches the task.
                if (goOn) {
                    // The expected value is computed with the same masking function, and the
                    // second check makes sure that the typed text does not appear inside the
                    // masked one.
                    QCOMPARE(outcome->password, OB::PasswordMasking::obfuscatePassword("sesame"));
                    QVERIFY(!outcome->password.contains("sesame"));
                } else {
                    QVERIFY(outcome->password.isEmpty());
                }
            }
            if (kind == AbstractIssue::RunOrEnqueue)
                QCOMPARE(outcome->enqueue, action == QLatin1String("Enqueue"));
            // QTEST compares with the column named "answer" by itself, which is why that column is
            // not fetched with the others above.
            QTEST(outcome->answer, "answer");
        }
        const QStringList warnings = taskWarnings(log);
        // The condition covers every row with a dialog and the row that is settled without one.
        // That leaves the unknown kind, which has to give exactly one warning that names "kind
        // 42".
        QCOMPARE(warnings.size(), dialog || kind == AbstractIssue::RunOrEnqueue ? 0 : 1);
        if (!warnings.isEmpty())
            QVERIFY(warnings.constFirst().contains(QStringLiteral("kind %1").arg(kind)));

        if (other) {
            a.letGo();
            QVERIFY(waitUntilGone(other));
        }
    }

    // A question whose safe answer is No offers No as the default: Return
    // answers it.
    void yesNoQuestionDefault_data()
    {
        QTest::addColumn<bool>("yesIsDefault");
        QTest::newRow("Yes by default") << true;
        QTest::newRow("No by default") << false;
    }

    void yesNoQuestionDefault()
    {
        QFETCH(bool, yesIsDefault);
        const auto stop = stopTasksOnReturn();
        auto outcome = std::make_shared<IssueOutcome>();
        auto* task = new FakeTask();
        // The outcome is captured by value as a shared pointer, so the order in which it and the
        // guard are declared does not matter here. The flag for the default is captured by value
        // as well.
        task->setPrepare([outcome, yesIsDefault](OB::Test::ScriptedTask& self) {
            OB::YesNoQuestionIssue issue;
            issue.question = QStringLiteral("Change it anyway?");
            issue.yesIsDefault = yesIsDefault;
            const bool goOn = self.resolveIssue(&issue);
            QMutexLocker lock(&outcome->mutex);
            outcome->asked = true;
            outcome->goOn = goOn;
            return goOn;
        });
        QPointer<TaskController> controller = start(task);
        QPointer<QDialog> question = waitForIssueDialog(controller);
        QVERIFY(question);
        QAbstractButton* yes = buttonWithText(question, QStringLiteral("Yes"));
        QAbstractButton* no = buttonWithText(question, QStringLiteral("No"));
        QVERIFY(yes && no);
        // Only QPushButton knows about being the default button, while the helper returns the more
        // general QAbstractButton, hence the casts.
        auto* yesButton = qobject_cast<QPushButton*>(yes);
        auto* noButton = qobject_cast<QPushButton*>(no);
        QVERIFY(yesButton && noButton);
        QCOMPARE(yesButton->isDefault(), yesIsDefault);
        QCOMPARE(noButton->isDefault(), !yesIsDefault);
        // Return is sent to the dialog and not to a button. It therefore takes the default: the
        // task goes on in the "Yes by default" row and is refused in the other.
        QTest::keyClick(question, Qt::Key_Return);
        QVERIFY(waitUntilGone(controller));
        QMutexLocker lock(&outcome->mutex);
        QVERIFY(outcome->asked);
        QCOMPARE(outcome->goOn, yesIsDefault);
    }

    // A change of an archive that waits for another change of it says so in
    // the task monitor: in the progress window, also for a rename, which
    // shows none while it does not wait, or in the minimised bar's tip.
    void waitingArchiveChangeSaysSo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("autoMinimize");
        QTest::newRow("delete") << "delete" << false;
        QTest::newRow("rename") << "rename" << false;
        QTest::newRow("delete, minimised") << "delete" << true;
        QTest::newRow("rename, minimised") << "rename" << true;
    }

    void waitingArchiveChangeSaysSo()
    {
        QFETCH(QString, change);
        QFETCH(bool, autoMinimize);
        OB::Preferences::autoMinimizeTasks.setValue(autoMinimize);
        OB::Test::TempTree tree;
        const QString archive = tree.path(QStringLiteral("s.7z"));
        QVERIFY(OB::Test::makeTwoEntryArchive(tree.path(QStringLiteral("pack")), archive));
        const OB::Path file = OB::Path::fromString(archive, false);
        const OB::Path root = OB::Path::archiveRoot(file);

        // Another change of the archive holds it until the test lets go.
        QSemaphore begun;
        QSemaphore finish;
        // The thread begins a change of the archive, tells the test and then waits. The change is
        // an object local to the lambda, so it lasts until the test lets the thread run to its
        // end.
        std::thread holder([&] {
            OB::SevenZipArchiver archiver(nullptr);
            OB::ArchiveChange other(archiver, file, OB::ArchiveChange::Kind::Update);
            other.begin();
            begun.release();
            finish.acquire();
        });
        // When a check below fails, the thread has to be let go and joined before its object is
        // destroyed, since destroying a std::thread that is still joinable ends the whole program.
        auto release = qScopeGuard([&] {
            finish.release();
            holder.join();
        });
        // The task may start only after the other change has begun. Otherwise the task could get
        // the archive first and never report that it waits.
        QVERIFY(begun.tryAcquire(1, OB::Test::waitTimeoutMs));
        const auto stop = stopTasksOnReturn();

        OB::AbstractTask* task = nullptr;
        if (change == u"delete") {
            task = new OB::DeleteItemsTask({root.childFile(QStringLiteral("b.txt"))}, false);
        } else {
            const OB::PathInfo member(root.childFile(QStringLiteral("a.txt")), 5, 1700000000, 0x8000 | 0644);
            task = new OB::TransferItemsTask(OB::TransferItemsTask::Rename, OB::Path(), {member},
                                             QStringLiteral("c.txt"), OB::Path(), false);
        }
        TaskManager::startTask(task, m_window.get());
        QPointer<TaskController> controller = TaskManager::instance()->controllers().last();
        // The wait also ends when the controller has gone, so a task that did not wait at all
        // fails the check on the next line at once and does not use up the 20 seconds.
        QVERIFY(QTest::qWaitFor([&] { return !controller || controller->taskInfo().waiting; }, 20000));
        QVERIFY(controller);
        const QString waits = QStringLiteral("Waiting for another change of archive s.7z to end");
        if (autoMinimize) {
            QPointer<QProgressBar> bar = controller->minimizedProgressBar();
            QVERIFY(bar && !bar->isHidden());
            // The tip's first line describes the task, so the reason for the wait is looked for as
            // a line of its own at the end.
            QVERIFY2(bar->toolTip().endsWith(QLatin1Char('\n') + waits), qPrintable(bar->toolTip()));
            QVERIFY(!controller->progressDialog());
        } else {
            QPointer<OB::TaskProgressDialog> progress = controller->progressDialog();
            QVERIFY(progress);
            QVERIFY(progress->isVisible());
            QCOMPARE(progress->statusText(), waits);
            grab(progress, QStringLiteral("waiting-%1").arg(change));
        }

        // The guard is dismissed first because the thread is now joined by hand, and joining it a
        // second time would throw.
        release.dismiss();
        finish.release();
        holder.join();
        QVERIFY(waitUntilGone(controller));
        // Of the entries a.txt and b.txt, the delete removes b.txt and leaves a.txt. The rename
        // turns a.txt into c.txt and leaves b.txt beside it. This shows that the task did its work
        // after the wait.
        QCOMPARE(storedArchiveNames(archive),
                 change == u"delete" ? QStringList{"a.txt"} : (QStringList{"b.txt", "c.txt"}));
    }

    void refreshIsHeldBackExceptDuringQuestions_data()
    {
        QTest::addColumn<bool>("blocks");
        QTest::newRow("blocking task") << true;
        QTest::newRow("other task") << false;
    }

    void refreshIsHeldBackExceptDuringQuestions()
    {
        QFETCH(bool, blocks);
        OB::Broadcast* broadcast = OB::CoreObjects::broadcast();
        QSignalSpy resumed(broadcast, &OB::Broadcast::refreshingResumed);
        Checkpoint checkpoint;
        const auto stop = stopTasksOnReturn();
        FakeTask* task = waitingTask(checkpoint);
        task->blocks = blocks;
        task->addStep([](ScriptedJob& job) {
            OB::YesNoQuestionIssue issue;
            job.task()->resolveIssue(&issue);
        });
        QPointer<TaskController> controller = start(task);
        // The block has to be in force as soon as the task is started, before any of its steps has
        // been let go.
        QCOMPARE(broadcast->isRefreshingBlocked(), blocks);
        QVERIFY(checkpoint.waitForArrival());
        checkpoint.letGo();
        QPointer<QDialog> issueDialog = waitForIssueDialog(controller);
        QVERIFY(issueDialog);
        QVERIFY(!broadcast->isRefreshingBlocked());
        // For a blocking task the signal comes once when the question lifts the block and a second
        // time when the task ends, which makes the 2 at the end. The answer puts the block back in
        // between without a signal. A task that does not block gives 0 throughout.
        QCOMPARE(resumed.count(), blocks ? 1 : 0);
        buttonWithText(issueDialog, QStringLiteral("Yes"))->click();
        // Checked right after the click, without waiting: the block has to be back before the task
        // goes on changing files.
        QCOMPARE(broadcast->isRefreshingBlocked(), blocks);
        QVERIFY(waitUntilGone(controller));
        QVERIFY(!broadcast->isRefreshingBlocked());
        QCOMPARE(resumed.count(), blocks ? 2 : 0);
    }

    void targetIsMadeCurrentOnSuccess_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("activated");
        QTest::newRow("dialog") << "dialog" << true;
        QTest::newRow("auto-minimised") << "auto" << true;
        QTest::newRow("enqueued") << "enqueued" << true;
        QTest::newRow("Minimize button") << "minimize" << false;
        QTest::newRow("not asked for") << "off" << false;
    }

    void targetIsMadeCurrentOnSuccess()
    {
        QFETCH(QString, how);
        QFETCH(bool, activated);
        OB::Preferences::autoMinimizeTasks.setValue(how == QLatin1String("auto"));
        // The active panel shows the folder of the made item, another item current.
        OB::Test::TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("aaa.txt")));
        QVERIFY(tree.makeFile(QStringLiteral("made.txt")));
        const OB::Path target = OB::Path::fromString(tree.path(QStringLiteral("made.txt")), false);
        const OB::Path before = OB::Path::fromString(tree.path(QStringLiteral("aaa.txt")), false);
        // The window makes the task manager the tasks run in.
        m_manager.reset();
        OB::MainWindow mainWindow;
        OB::DirListPanel panel(nullptr, nullptr);
        OB::Test::FakeMainWindow::setPanels(&panel, nullptr);
        // The panel is a local, so the fake window has to forget it first. The guard is declared
        // after the panel and therefore runs before the panel is destroyed.
        const auto forgetPanel = qScopeGuard([] { OB::Test::FakeMainWindow::setPanels(nullptr, nullptr); });
        // Another item is made current first, so that a jump to the made item can be told from no
        // change at all.
        QVERIFY(panel.listView()->goToItem(before, OB::ListView::ScrollToCenter));
        QCOMPARE(panel.currentPath(), before);

        Checkpoint a;
        QPointer<TaskController> other;
        if (how == QLatin1String("enqueued")) {
            other = startRunning(a);
            QVERIFY(other);
        }
        Checkpoint checkpoint;
        const auto stop = stopTasksOnReturn();
        FakeTask* task = waitingTask(checkpoint, how == QLatin1String("enqueued"));
        task->setActiveTargetOnSuccess(how != QLatin1String("off"));
        task->addStep([target](ScriptedJob& job) { job.task()->setSuccessfullTarget(target); });
        QPointer<TaskController> controller;
        if (how == QLatin1String("enqueued")) {
            controller = startEnqueued(task);
            QVERIFY(controller);
            // The queued task starts only when the running one has ended, so that one is let go
            // before the arrival at the checkpoint is waited for.
            a.letGo();
        } else {
            controller = start(task);
        }
        QVERIFY(checkpoint.waitForArrival());
        // The click comes while the task is held, so the task counts as minimised by the user
        // before it reports its target and succeeds.
        if (how == QLatin1String("minimize"))
            controller->progressDialog()->minimizeButton()->click();
        checkpoint.letGo();
        QVERIFY(waitUntilGone(controller));
        // The target may be made current only after the controller has gone. Waiting here matters
        // most for the rows that expect no change, which would otherwise pass too early.
        settle();
        QCOMPARE(panel.currentPath(), activated ? target : before);
        if (other)
            QVERIFY(waitUntilGone(other));
    }

    void realCopyThatOverwrites()
    {
        OB::Test::TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("src")));
        QVERIFY(tree.makeDir(QStringLiteral("dst")));
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("src/b.txt"), "b"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/a.txt"), "old"));
        const OB::Path source = OB::Path::fromString(tree.path(QStringLiteral("src")), true);
        const OB::Path target = OB::Path::fromString(tree.path(QStringLiteral("dst")), true);
        OB::PathInfos items;
        for (const QString& name : {QStringLiteral("src/a.txt"), QStringLiteral("src/b.txt")})
            items.append(OB::FileSystem::getPathInfo(OB::Path::fromString(tree.path(name), false)));
        auto* task = new OB::TransferItemsTask(OB::TransferItemsTask::Copy, source, items, QString(), target, false);
        // Set before the start, so that the existing dst/a.txt raises no question. No one would
        // answer it here, and the wait for the controller would time out.
        task->setAlwaysOverwrite(true);
        TaskManager::startTask(task, m_window.get());
        QPointer<TaskController> controller = m_manager->controllers().last();
        QVERIFY(waitUntilGone(controller));
        QCOMPARE(tree.read(QStringLiteral("dst/a.txt")), QByteArray("new"));
        QCOMPARE(tree.read(QStringLiteral("dst/b.txt")), QByteArray("b"));
    }

    void realCopyAnsweredInTheConflictDialog_data()
    {
        // A positive age makes the source the newer file. "Overwrite" is tried with an older
        // source and "Skip" with a newer one, so neither can pass by comparing times. "Keep newer"
        // is tried both ways: 10 leaves "new" in the target, -10 leaves "old".
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("age");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QByteArray>("copy");
        QTest::newRow("Overwrite") << "Overwrite" << -10 << QByteArray("new") << QByteArray();
        QTest::newRow("Skip") << "Skip" << 10 << QByteArray("old") << QByteArray();
        QTest::newRow("Keep newer, source newer") << "Keep newer" << 10 << QByteArray("new") << QByteArray();
        QTest::newRow("Keep newer, source older") << "Keep newer" << -10 << QByteArray("old") << QByteArray();
        QTest::newRow("Auto-rename") << "Auto-rename" << 10 << QByteArray("old") << QByteArray("new");
        QTest::newRow("Cancel task") << "Cancel task" << 10 << QByteArray("old") << QByteArray();
    }

    // One file onto an existing one of the same size, the source `age`
    // seconds newer; `copy` is what lands under the cloned name.
    void realCopyAnsweredInTheConflictDialog()
    {
        QFETCH(QString, button);
        QFETCH(int, age);
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, copy);
        OB::Test::TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("src")));
        QVERIFY(tree.makeDir(QStringLiteral("dst")));
        QVERIFY(tree.makeFile(QStringLiteral("src/a.txt"), "new"));
        QVERIFY(tree.makeFile(QStringLiteral("dst/a.txt"), "old"));
        // Both times are set explicitly, so the outcome does not depend on how fast the files were
        // written. An age of 10 gives the source 1700000010 against 1700000000 for the target.
        QVERIFY(tree.setTime(QStringLiteral("dst/a.txt"), 1700000000));
        QVERIFY(tree.setTime(QStringLiteral("src/a.txt"), 1700000000 + age));
        const OB::Path source = OB::Path::fromString(tree.path(QStringLiteral("src")), true);
        const OB::Path target = OB::Path::fromString(tree.path(QStringLiteral("dst")), true);
        OB::PathInfos items{OB::FileSystem::getPathInfo(OB::Path::fromString(tree.path(QStringLiteral("src/a.txt")), false))};
        const auto stop = stopTasksOnReturn();
        TaskManager::startTask(
            new OB::TransferItemsTask(OB::TransferItemsTask::Copy, source, items, QString(), target, false),
            m_window.get());
        QPointer<TaskController> controller = m_manager->controllers().last();
        QPointer<QDialog> dialog = waitForIssueDialog(controller);
        QVERIFY(qobject_cast<OB::SingleConflictDialog*>(dialog));
        QAbstractButton* answer = buttonWithText(dialog, button);
        QVERIFY(answer);
        answer->click();
        QVERIFY(waitUntilGone(controller));
        QCOMPARE(tree.read(QStringLiteral("dst/a.txt")), kept);
        // The number of files catches a stray copy that the comparison of contents would miss: one
        // file is left in every row but "Auto-rename", where the copy makes it two.
        QCOMPARE(QDir(tree.path(QStringLiteral("dst"))).entryList(QDir::Files).size(), copy.isEmpty() ? 1 : 2);
        if (!copy.isEmpty())
            QCOMPARE(tree.read(QStringLiteral("dst/a - Copy.txt")), copy);
        QCOMPARE(tree.read(QStringLiteral("src/a.txt")), QByteArray("new"));
    }

    void abortedDeleteLeavesTheRest()
    {
        OB::Test::TempTree tree;
        OB::Paths paths;
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("f%1").arg(i);
            QVERIFY(tree.makeFile(name, "x"));
            paths.append(OB::Path::fromString(tree.path(name), false));
        }
        // Every removal goes out at once, on the task's thread, where the
        // first one holds the task until the user has aborted it.
        OB::Broadcast broadcast;
        Checkpoint removed;
        std::atomic<bool> held = false;
        OB::Paths announced;
        const auto stop = stopTasksOnReturn();
        // With a direct connection the slot runs on the deleting thread, inside the announcement,
        // and can therefore hold the task there. A queued one would run on the test's thread and
        // let the task go on deleting.
        connect(&broadcast, &OB::Broadcast::itemsRemoved, &broadcast, [&](const OB::Paths& paths) {
            // Only the first announcement is recorded and held; any later one passes straight
            // through. If the task went on to remove more files after that, the comparison with
            // the recorded list below would fail.
            if (held.exchange(true))
                return;
            announced = paths;
            removed.arriveAndWait();
        }, Qt::DirectConnection);
        // A clock made for the test: each reading is 1000 later than the one before, giving 0,
        // 1000, 2000 and so on. Announcements then do not depend on how fast the files are really
        // deleted. The task's function shares ownership of the counter.
        auto ticks = std::make_shared<std::atomic<qint64>>(0);
        auto* task = new OB::DeleteItemsTask(paths, false, &broadcast, [ticks] { return ticks->fetch_add(1000); });
        OB::Preferences::autoMinimizeTasks.setValue(true);
        TaskManager::startTask(task, m_window.get());
        QPointer<TaskController> controller = m_manager->controllers().last();
        QVERIFY(removed.waitForArrival());
        controller->stopTask();
        QVERIFY(waitUntilGone(controller));
        // What went out as removed is gone; the rest is left.
        QVERIFY(!announced.isEmpty());
        int left = 0;
        for (const OB::Path& path : std::as_const(paths)) {
            const bool exists = QFileInfo::exists(path.toNativePath());
            // Works in both directions: a file that was announced has to be gone, and a file that
            // was not announced has to be there still.
            QCOMPARE(exists, !announced.contains(path));
            left += exists ? 1 : 0;
        }
        // At least one of the six files has to survive. Otherwise the task would have finished its
        // work and the abort would have tested nothing.
        QVERIFY(left > 0);
    }
};

OB_GUI_TEST_MAIN(TestTaskManager)

#include "tst_taskmanager.moc"
