/*
 * Drives a MainWindow through its title, start, closing, tab row, size, new-drive prompt and look.
 * Most slots have a _data partner that fills a table, and each row builds a window of its own.
 * State that lives outside the window, such as settings, preferences and the first-run flag, is
 * set before the step that depends on it. Boxes that would block are answered by a ModalAnswerer,
 * which has to be given its answer before the action that raises the box. Tests that need the real
 * workspace call start(), while title() and newDrive() plug in two bare panels through
 * addPanels().
 */
#include "core/tasks/coreobjects.h"
#include "core/services/driveinfo.h"
#include "core/services/driveswatcher.h"
#include "core/services/history.h"
#include "gui/app/introductiondialog.h"
#include "gui/app/mainactions.h"
#include "gui/app/mainwindow.h"
#include "gui/app/newdrivedialog.h"
#include "gui/foundation/action.h"
#include "gui/foundation/preferences.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/taskmanager.h"

#include "fakeapplication.h"
#include "fakemainwindow.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "tasktesting.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

using OB::MainWindow;
using OB::Path;
using OB::TaskManager;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// A tool window that will not close, as one with unsaved input would.
class StubbornWindow : public QWidget
{
protected:
    // QWidget::close() returns false for an ignored close event and leaves the widget shown, so
    // one such window can hold up the closing of all of them.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

}

class tst_MainWindow : public OB::Test::GuiTest
{
    Q_OBJECT

    // Two panels of the window's own, standing in for its workspace's.
    static void addPanels(MainWindow& window)
    {
        // The window has to be built before this call, since both panels are made with its
        // mainActions().
        OB::Test::FakeMainWindow::setPanels(new OB::DirListPanel(window.mainActions(), &window),
                                            new OB::DirListPanel(window.mainActions(), &window));
    }

private slots:
    void title_data()
    {
        // The expected title is the program name alone, or the name, " - " and the folder. The
        // hyphen row has that separator inside the folder, so "/srv/a - b" must come out uncut as
        // "Ombrix - /srv/a - b".
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");

        QTest::newRow("no active panel") << false << "/srv/data" << "Ombrix";
        QTest::newRow("folder") << true << "/srv/data" << "Ombrix - /srv/data";
        QTest::newRow("root") << true << "/" << "Ombrix - /";
        QTest::newRow("blank and hyphen") << true << "/srv/a - b" << "Ombrix - /srv/a - b";
        QTest::newRow("no folder yet") << true << "" << "Ombrix";
    }

    // The title follows the active panel's folder, which joins the history.
    void title()
    {
        QFETCH(bool, active);
        QFETCH(QString, folder);
        QFETCH(QString, title);

        MainWindow window;
        // The empty folder of the last row becomes a null Path, for which the title stays bare and
        // nothing may join the history.
        const Path dir = folder.isEmpty() ? Path() : Path::fromString(folder, true);
        addPanels(window);
        // Done after addPanels(), so that nothing set there can undo the null.
        if (!active)
            OB::Test::FakeMainWindow::setActivePanel(nullptr);
        OB::Test::FakeMainWindow::setCurrentDir(dir);

        window.onCurrentDirChanged(dir);

        QCOMPARE(window.windowTitle(), title);
        const QList<OB::HistoryItem> used = OB::CoreObjects::history()->items(OB::History::DirsUsed);
        // Both sides are truth values: the first used folder must be dir exactly when dir is not
        // null. In the "no active panel" row dir is still "/srv/data", so the folder is expected
        // in the history although the title does not name it.
        QCOMPARE(!used.isEmpty() && used.first().path == dir, !dir.isNull());
    }

    // The start names the folder of the panel that is to be active, though
    // no window system has given the window the focus yet.
    void titleFromTheStart_data()
    {
        QTest::addColumn<QString>("activePanel");
        QTest::newRow("left") << QStringLiteral("Left");
        QTest::newRow("right") << QStringLiteral("Right");
    }

    void titleFromTheStart()
    {
        QFETCH(QString, activePanel);
        QTemporaryDir left;
        QTemporaryDir right;
        // Written before the window is built, so that neither its constructor nor start() can miss
        // them. The two folders differ, so the title shows which side was taken.
        QSettings* settings = OB::CoreObjects::settings();
        settings->setValue(QStringLiteral("LeftPath"), left.path());
        settings->setValue(QStringLiteral("RightPath"), right.path());
        settings->setValue(QStringLiteral("ActivePanel"), activePanel);
        MainWindow window;
        window.start();
        // The window was never shown and has no active panel, so the title checked below can only
        // rest on the stored value: "Right" must give the path of the right folder.
        QCOMPARE(window.activePanel(), nullptr);
        const QString folder = activePanel == QLatin1String("Left") ? left.path() : right.path();
        QCOMPARE(window.windowTitle(), QStringLiteral("Ombrix - ") + folder);
    }

    // Started by an update, the window tells the run that started it, once
    // it is up, by removing the marker that run named.
    void startTellsTheRunThatUpdated()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("update-started-654321"));
        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the file's existence counts. It is closed at once because some platforms refuse to
        // remove a file that is still open.
        file.close();
        qputenv("OMBRIX_UPDATE_STARTED", QFile::encodeName(marker));
        // Clears the variable even when a failed check returns early, so that the marker's name
        // does not leak into later tests.
        const auto unset = qScopeGuard([] { qunsetenv("OMBRIX_UPDATE_STARTED"); });
        MainWindow window;
        // Building the window must leave the marker alone; its removal belongs to start().
        QVERIFY(QFileInfo::exists(marker));
        window.start();
        QVERIFY(!QFileInfo::exists(marker));
        // The variable has to go along with the file, as processes started later would inherit it.
        QVERIFY(!qEnvironmentVariableIsSet("OMBRIX_UPDATE_STARTED"));
    }

    // The first start shows the introduction with its setup page and waits
    // for it; later starts do not.
    void introductionAtTheFirstRun_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("first run") << true;
        QTest::newRow("later run") << false;
    }

    void introductionAtTheFirstRun()
    {
        QFETCH(bool, firstRun);
        OB::Test::FakeApplication::setFirstRun(firstRun);
        MainWindow window;
        // The answer is queued before start(), which does not return while the introduction is
        // open. A later run queues none, so isDone() holds at once and an empty seen() proves that
        // no box came up.
        ModalAnswerer answerer;
        if (firstRun)
            answerer.answer(ModalAnswer::reject());
        window.start();
        QVERIFY(answerer.isDone());
        QCOMPARE(answerer.seen().size(), firstRun ? 1 : 0);
        if (firstRun) {
            QCOMPARE(answerer.seen().first().className, QStringLiteral("OB::IntroductionDialog"));
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Ombrix - Introduction - Page 1 of 5"));
        }
        // The dialog may be deleted only after start() has returned, by way of the event loop, so
        // its absence is polled for.
        QTRY_VERIFY(!OB::IntroductionDialog::instance());
    }

    void close_data()
    {
        // The column "closed" tells whether the main window ends up hidden, which also decides the
        // task count expected at the end: 0 when closed, otherwise 1. The column "byQuitAction"
        // picks the quit action instead of window.close().
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stubbornWindow");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("byQuitAction");

        QTest::newRow("No keeps the task") << "No" << false << false << false;
        QTest::newRow("Yes stops it") << "Yes" << false << true << false;
        // Another window stays open: so do the program and its tasks.
        QTest::newRow("Yes, another window stays") << "Yes" << true << false << false;
        // Quit asks the same question.
        QTest::newRow("Quit, No") << "No" << false << false << true;
        QTest::newRow("Quit, Yes") << "Yes" << false << true << true;
    }

    void close()
    {
        QFETCH(QString, answer);
        QFETCH(bool, stubbornWindow);
        QFETCH(bool, closed);
        QFETCH(bool, byQuitAction);

        MainWindow window;
        window.show();
        StubbornWindow other;
        if (stubbornWindow)
            other.show();
        OB::Test::Checkpoint checkpoint;
        auto* task = new OB::Test::ScriptedTask();
        // The step stays at the checkpoint, so the task cannot finish by itself while the question
        // is open. Waiting for the arrival then makes sure that the task is running before the
        // window is asked to close.
        task->addStep([&](OB::Test::ScriptedJob&) { checkpoint.arriveAndWait(); });
        // Declared after the checkpoint, the guard runs before that is destroyed, also when a
        // check returns early. The step is let go first, so that stopTasks() does not meet one
        // still held there.
        const auto stop = qScopeGuard([&] {
            checkpoint.letGo();
            TaskManager::stopTasks();
        });
        TaskManager::startTask(task, &window);
        QVERIFY(checkpoint.waitForArrival());
        QCOMPARE(TaskManager::taskCount(), 1);

        ModalAnswerer answerer;
        // Queued before the close, since a modal question would otherwise stop the test with
        // nobody to press the button.
        answerer.answer(ModalAnswer::button(answer));
        if (byQuitAction)
            window.mainActions()->m_quitAction->trigger();
        else
            window.close();
        // The question may be answered only after close() or trigger() has returned, hence the
        // wait. A timeout prints what the answerer met instead.
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(QLatin1Char('\n'))));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Do you want to abort the active tasks and close the application?"));

        QCOMPARE(window.isVisible(), !closed);
        // A stopped task leaves the count once its end has been delivered.
        QTRY_COMPARE(TaskManager::taskCount(), closed ? 0 : 1);
        // Closing all windows closes the task's progress window too, whose
        // question whether to abort goes with the task; nothing else may show.
        for (const QString& failure : answerer.takeFailures())
            QVERIFY2(closed && failure == QLatin1String("unexpected QMessageBox \"Scripted task\""), qPrintable(failure));
    }

    void closeWithoutTasksAsksNothing()
    {
        MainWindow window;
        window.show();
        // It is given no answer and merely watches: a question that came up would be listed in
        // seen().
        ModalAnswerer answerer;
        QVERIFY(window.close());
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(!window.isVisible());
    }

    void tabRowFollowsTheTabsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shown");

        QTest::newRow("no tabs") << 0 << false;
        QTest::newRow("restore tabs") << 1 << true;
        QTest::newRow("fresh tabs") << 2 << true;
    }

    void tabRowFollowsTheTabsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, shown);

        MainWindow window;
        // isVisible() is true only while all parents up to the window are shown too, so without
        // this the two rows that expect the tab row would fail.
        window.show();
        auto* newTab = window.findChild<QWidget*>(QStringLiteral("tabRow"));
        QVERIFY(newTab);
        OB::Preferences::tabsMode.setValue(OB::TabsMode(mode));
        // The window is already up when the mode changes, so the row has to follow the signal and
        // not just the value read at construction.
        emit OB::Preferences::instance()->changed();
        QCOMPARE(newTab->isVisible(), shown);
    }

    // Without a stored geometry, three quarters of the screen each way.
    void firstGeometry()
    {
        MainWindow window;
        // availableGeometry() leaves out space reserved for task bars and the like. Each side is
        // rounded on its own: an area of 1366 by 768 gives 1024.5 and 576, so 1025 by 576.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QSize expected(qRound(screen.width() * 0.75), qRound(screen.height() * 0.75));
        QCOMPARE(window.size(), expected);
    }

    // At a large font the lists cut off the columns that do not fit instead
    // of widening the window past the size it was given.
    void keepsItsSizeAtALargeFont()
    {
        // The font is applied before the window is built, so that its widgets work out their sizes
        // with it from the start.
        OB::Test::applyLookFont(OB::Test::twentyPointLook);
        // With the flag set, start() would wait in the introduction, which nothing here answers.
        OB::Test::FakeApplication::setFirstRun(false);
        MainWindow window;
        window.resize(1400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.start();
        // Delivers the pending layout passes and then whatever they caused. A window that grows
        // only in a queued layout would otherwise still have its old size when compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        QCOMPARE(window.size(), QSize(1400, 700));
        QCOMPARE(OB::Test::widgetsOutside(window), QStringList());
    }

    void newDrive_data()
    {
        // The column "panel" is an index into the array built in newDrive(): 0 for left, 1 for
        // right, and -1 when neither panel may move.
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("panel");

        QTest::newRow("off") << false << QString() << -1;
        QTest::newRow("left") << true << "left" << 0;
        QTest::newRow("right") << true << "right" << 1;
        QTest::newRow("closed") << true << QString() << -1;
    }

    void newDrive()
    {
        QFETCH(bool, prompt);
        QFETCH(QString, button);
        QFETCH(int, panel);

        QTemporaryDir drive;
        QVERIFY(drive.isValid());
        OB::Preferences::openNewDriveDialog.setValue(prompt);
        MainWindow window;
        addPanels(window);
        window.show();
        OB::DriveInfo info;
        info.path = Path::fromString(drive.path(), true);

        // Stands in for plugging in a drive. The dialog is looked up right afterwards without a
        // wait, so it has to be created while the signal is being handled.
        emit OB::CoreObjects::drivesWatcher()->driveAdded(info);

        auto* dialog = window.findChild<OB::NewDriveDialog*>();
        QCOMPARE(dialog != nullptr, prompt);
        if (!dialog)
            return;
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // The dialog's signals are emitted directly, which leaves its buttons to the dialog's own
        // test. An empty button emits neither and covers a dialog that is just closed.
        if (button == QLatin1String("left"))
            emit dialog->leftButtonClicked();
        else if (button == QLatin1String("right"))
            emit dialog->rightButtonClicked();
        dialog->close();

        OB::DirListPanel* panels[] = {window.leftPanel(), window.rightPanel()};
        // Only the chosen panel is waited for, as changing folder may take a while. For "right",
        // panel 0 must differ from the drive at once and panel 1 is polled until it shows it.
        for (int i = 0; i < 2; ++i) {
            if (i == panel)
                QTRY_COMPARE(panels[i]->currentDir(), info.path);
            else
                QVERIFY(panels[i]->currentDir() != info.path);
        }
        if (panel >= 0) {
            // The focus may rest on the panel itself or on a widget inside it, such as its list,
            // so both count.
            QWidget* focus = window.focusWidget();
            QVERIFY(focus == panels[panel] || panels[panel]->isAncestorOf(focus));
        }
    }

    void look_data() { OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}); }

    // With its workspace started: the bars above, the two panels side by
    // side below them, each of half the width, and nothing cut off.
    void look()
    {
        // This macro brings "look" into scope, which the checks below use.
        OB_TAKE_LOOK();
        OB::Test::FakeApplication::setFirstRun(false);
        MainWindow window;
        window.resize(900, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        const QPixmap picture = window.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("mainwindow"), look));

        QCOMPARE(OB::Test::widgetsOutside(window), QStringList());
        OB::DirListPanel* left = window.leftPanel();
        OB::DirListPanel* right = window.rightPanel();
        QVERIFY(left && right && left->isVisible() && right->isVisible());
        // Both areas are expressed in window coordinates, since a widget's own position is
        // relative to its parent and the two panels need not share one.
        const QRect leftArea(left->mapTo(&window, QPoint()), left->size());
        const QRect rightArea(right->mapTo(&window, QPoint()), right->size());
        // QRect::right() is left + width - 1, the last column inside. Panels at columns 0 to 449
        // and from 450 on therefore pass: they may touch but not share a column.
        QVERIFY2(leftArea.right() < rightArea.left(), "the panels overlap");
        QCOMPARE(leftArea.top(), rightArea.top());
        // An odd width cannot be halved evenly: 899 splits into 449 and 450.
        QVERIFY(std::abs(leftArea.width() - rightArea.width()) <= 1);
        // The bars take no more than their own height: the panels get the rest.
        QVERIFY(leftArea.top() >= window.menuBar()->geometry().bottom());
        // At a window height of 560 each panel must be taller than 280.
        QVERIFY(leftArea.height() > window.height() / 2);
        // Each panel shows its path bar and list whole.
        for (OB::DirListPanel* panel : {left, right}) {
            QCOMPARE(OB::Test::widgetsOutside(*panel), QStringList());
            QVERIFY(panel->pathBar()->height() >= panel->pathBar()->minimumSizeHint().height());
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below for its
// meta-object to be built.
OB_GUI_TEST_MAIN(tst_MainWindow)

#include "tst_mainwindow.moc"
