/*
 * Feeds a task progress dialog with hand-made status reports and checks the line, buttons,
 * progress bar and signals that come out. The dialog takes its time from m_now, which a test moves
 * forward between reports, so the pace of the remaining-time text can be checked to the
 * millisecond without waiting. The abort tests go through the confirmation box that stands between
 * a click, Escape or a close and the abort signal. The last test draws the window in several looks
 * and checks where its parts lie.
 */
#include "core/paths/timeutils.h"
#include "core/tasks/taskinfo.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/taskprogressdialog.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>

using OB::TaskInfo;
using OB::TaskProgressDialog;
using OB::TaskStatus;

namespace {

// The defaults describe a task at 0 percent, with no time elapsed, that may be paused, so a test
// names only the values it depends on.
TaskInfo report(TaskStatus status, const QString& message = QString(), double percent = 0, qint64 elapsed = 0,
                bool pauseAllowed = true)
{
    TaskInfo info;
    info.status = status;
    info.message = message;
    info.percent = percent;
    info.elapsed = elapsed;
    info.pauseAllowed = pauseAllowed;
    return info;
}

// Compares the whole text, a mnemonic ampersand included, and gives null when no button carries
// it.
QAbstractButton* buttonOf(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

}

class TestTaskProgressDialog : public OB::Test::GuiTest
{
    Q_OBJECT

    qint64 m_now = 0;

    // The clock lambda reads m_now at each call, so a later change to m_now reaches a dialog
    // already made. It refers to this object, and every dialog starts again at 1000, whatever an
    // earlier test left there.
    std::unique_ptr<TaskProgressDialog> makeDialog()
    {
        auto dialog = std::make_unique<TaskProgressDialog>(nullptr);
        dialog->setWindowTitle(QStringLiteral("Copy"));
        m_now = 1000;
        dialog->setClock([this] { return m_now; });
        return dialog;
    }

private slots:
    void statusDecidesLineAndButtons_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("pauseAllowed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("pauseShown");
        QTest::addColumn<bool>("resumeShown");
        QTest::addColumn<QString>("resumeText");

        // Each row follows a running report "Copying a" that left no resume text.
        const QString before = QStringLiteral("Copying a");
        // The message "x" must be ignored: a report of status none leaves the earlier line
        // standing, yet hides the pause button that the running report had shown.
        QTest::newRow("none") << 0 << "x" << true << before << false << false << "";
        QTest::newRow("preparing") << 1 << "Counting" << true << "Counting" << false << false << "";
        QTest::newRow("preparing, no message") << 1 << "" << true << "Preparing" << false << false << "";
        QTest::newRow("enqueued") << 2 << "" << true << "Task enqueued" << false << true << "Start";
        // A waiting task can be started even when it may not be paused; a paused one in the same
        // position loses its resume button.
        QTest::newRow("enqueued, no pause") << 2 << "" << false << "Task enqueued" << false << true << "Start";
        QTest::newRow("running") << 3 << "Copying b" << true << "Copying b" << true << false << "";
        // Running has no standard text to fall back on, so an empty message clears the line, while
        // preparing falls back to "Preparing".
        QTest::newRow("running, no message") << 3 << "" << true << "" << true << false << "";
        QTest::newRow("running, no pause") << 3 << "Copying b" << false << "Copying b" << false << false << "";
        QTest::newRow("paused") << 4 << "" << true << "Task paused" << false << true << "Resume";
        QTest::newRow("paused, no pause") << 4 << "" << false << "Task paused" << false << false << "Resume";
        QTest::newRow("aborted") << 5 << "" << true << "Task aborted" << false << false << "";
        QTest::newRow("finished") << 6 << "" << true << "Task finished" << false << false << "";
    }

    void statusDecidesLineAndButtons()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, pauseAllowed);
        QFETCH(QString, line);
        QFETCH(bool, pauseShown);
        QFETCH(bool, resumeShown);
        QFETCH(QString, resumeText);

        auto dialog = makeDialog();
        QVERIFY(dialog->pauseButton()->isHidden());
        QVERIFY(dialog->resumeButton()->isHidden());
        dialog->setTaskStatus(report(TaskStatus::Running, QStringLiteral("Copying a")));
        // A full second lies between the reports, so the second one cannot fall into the 500 ms
        // interval that holds back the remaining time.
        m_now += 1000;
        dialog->setTaskStatus(report(TaskStatus(status), message, 0, 0, pauseAllowed));

        QCOMPARE(dialog->statusText(), line);
        // The dialog is not shown in this test, so isVisible() would be false for every button;
        // isHidden() tells what was set on the button itself.
        QCOMPARE(!dialog->pauseButton()->isHidden(), pauseShown);
        QCOMPARE(!dialog->resumeButton()->isHidden(), resumeShown);
        // The text is checked on a hidden button too: "paused, no pause" expects "Resume" on a
        // button that is not shown.
        QCOMPARE(dialog->resumeButton()->text(), resumeText);
        QVERIFY(!dialog->minimizeButton()->isHidden());
        QVERIFY(!dialog->abortButton()->isHidden());
    }

    // The test plays the part of the task: after a click it sends the report a task would answer
    // with, and checks the buttons after that report.
    void pauseAndResumeShowTheRightButton()
    {
        auto dialog = makeDialog();
        QSignalSpy pause(dialog.get(), &TaskProgressDialog::pauseRequested);
        QSignalSpy resume(dialog.get(), &TaskProgressDialog::resumeRequested);
        // Needed for the isVisible() checks below, which are false for any child of a window that
        // is not shown.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->setTaskStatus(report(TaskStatus::Running, QStringLiteral("Copying a")));
        QCOMPARE(dialog->focusWidget(), dialog->minimizeButton());
        dialog->pauseButton()->click();
        QCOMPARE(pause.count(), 1);

        dialog->setTaskStatus(report(TaskStatus::Paused));
        QVERIFY(dialog->pauseButton()->isHidden());
        QVERIFY(dialog->resumeButton()->isVisible());
        QCOMPARE(dialog->resumeButton()->text(), QStringLiteral("Resume"));
        // The focus has to move from Minimize to the resume button once the task is paused.
        QCOMPARE(dialog->focusWidget(), dialog->resumeButton());
        dialog->resumeButton()->click();
        QCOMPARE(resume.count(), 1);

        dialog->setTaskStatus(report(TaskStatus::Running, QStringLiteral("Copying b")));
        QVERIFY(dialog->pauseButton()->isVisible());
        QVERIFY(dialog->resumeButton()->isHidden());
    }

    void minimizeIsReported()
    {
        auto dialog = makeDialog();
        QSignalSpy minimize(dialog.get(), &TaskProgressDialog::minimizeButtonClicked);
        dialog->minimizeButton()->click();
        QCOMPARE(minimize.count(), 1);
    }

    // The clock runs 1000, 1100, 1500, 1501, 1601, 2002, 3002. The report at 1000 starts the
    // interval, 1100 and 1500 come too early, 1501 writes the first estimate, 1601 is held back
    // and 2002, 501 ms after the last change, writes the next. The bar's value follows every
    // report regardless.
    void remainingTimeAtMostTwiceASecond()
    {
        auto dialog = makeDialog();
        QProgressBar* bar = dialog->progressBar();
        const QString plain = bar->format();

        // Nothing done: no estimate, the default format stays, the interval starts.
        dialog->setTaskStatus(report(TaskStatus::Running, QString(), 0, 1000));
        QCOMPARE(bar->format(), plain);
        QCOMPARE(bar->value(), 0);

        m_now += 100;
        dialog->setTaskStatus(report(TaskStatus::Running, QString(), 10, 1000));
        QCOMPARE(bar->format(), plain);
        QCOMPARE(bar->value(), 10);

        // Exactly 500 ms is not enough.
        m_now += 400;
        // 10.4 percent rounds down to 10 here, and 60.6 further on rounds up to 61.
        dialog->setTaskStatus(report(TaskStatus::Running, QString(), 10.4, 1100));
        QCOMPARE(bar->format(), plain);
        QCOMPARE(bar->value(), 10);

        m_now += 1;
        dialog->setTaskStatus(report(TaskStatus::Running, QString(), 20, 2000));
        // arg() fills in only %1; %p stays in the format for the progress bar to replace with the
        // percentage.
        const QString first = QStringLiteral("%p% (%1)").arg(OB::TimeUtils::getTimeRemaining(20, 2000));
        QCOMPARE(bar->format(), first);
        QCOMPARE(bar->value(), 20);

        // Two reports 100 ms apart: the value follows both, the estimate once.
        m_now += 100;
        dialog->setTaskStatus(report(TaskStatus::Running, QString(), 60.6, 3000));
        QCOMPARE(bar->value(), 61);
        QCOMPARE(bar->format(), first);
        m_now += 401;
        dialog->setTaskStatus(report(TaskStatus::Running, QString(), 80, 4000));
        QCOMPARE(bar->format(), QStringLiteral("%p% (%1)").arg(OB::TimeUtils::getTimeRemaining(80, 4000)));
        // Without this check the comparison above would also pass if both estimates happened to
        // read the same.
        QVERIFY(bar->format() != first);

        // A later report at 0 percent keeps the last estimate.
        m_now += 1000;
        const QString last = bar->format();
        // 1000 ms have passed, so it is not the interval that keeps the old text here; the value
        // still drops to 0.
        dialog->setTaskStatus(report(TaskStatus::Paused, QString(), 0, 4000));
        QCOMPARE(bar->format(), last);
        QCOMPARE(bar->value(), 0);
    }

    void abortAsksFirst_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Abort button") << false;
        QTest::newRow("Escape") << true;
    }

    // Asks three times in one dialog and answers No, Escape and Yes in turn; the abort signal may
    // come only after Yes.
    void abortAsksFirst()
    {
        QFETCH(bool, byEscape);
        auto dialog = makeDialog();
        QSignalSpy abort(dialog.get(), &TaskProgressDialog::abortRequested);
        dialog->show();
        dialog->activateWindow();
        // Active rather than merely exposed, because the Escape row sends its key to the widget
        // that has the focus.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

        // Looks up the focus widget at each call, since the focus may have moved while a
        // confirmation was open.
        const auto ask = [&] {
            if (byEscape)
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            else
                dialog->abortButton()->click();
        };

        ask();
        // The box exists as soon as ask() returns, so the dialog opens it without blocking in a
        // loop of its own. The QPointer turns null when the box is deleted, which is how the test
        // sees it go.
        QPointer<QMessageBox> box = dialog->abortConfirmation();
        QVERIFY(box);
        QVERIFY(dialog->isVisible());
        // The box takes over the title that makeDialog() gave the dialog.
        QCOMPARE(box->windowTitle(), QStringLiteral("Copy"));
        QCOMPARE(box->text(), QStringLiteral("Abort the task?"));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->defaultButton(), buttonOf(box, QStringLiteral("Yes")));
        QVERIFY(buttonOf(box, QStringLiteral("No")));
        buttonOf(box, QStringLiteral("No"))->click();
        // The deletion may wait for the event loop, so this keeps the loop running until the
        // pointer is null.
        QTRY_VERIFY(!box);
        QCOMPARE(abort.count(), 0);
        QVERIFY(dialog->isVisible());

        // Escape in the confirmation only closes it.
        ask();
        box = dialog->abortConfirmation();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(!box);
        QCOMPARE(abort.count(), 0);

        ask();
        box = dialog->abortConfirmation();
        QVERIFY(box);
        buttonOf(box, QStringLiteral("Yes"))->click();
        QCOMPARE(abort.count(), 1);
        // Yes only sends the request; the dialog stays open.
        QVERIFY(dialog->isVisible());
    }

    void closingAsksToAbort()
    {
        auto dialog = makeDialog();
        QSignalSpy abort(dialog.get(), &TaskProgressDialog::abortRequested);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The close is refused: the window stays and the confirmation opens, with no abort signal
        // until it is answered.
        dialog->close();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->abortConfirmation());
        QCOMPARE(abort.count(), 0);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLook, OB::Test::largeFontLook,
                               OB::Test::scaledLargeFontLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        auto dialog = makeDialog();
        dialog->setWindowTitle(QStringLiteral("Copy items"));
        // The report comes before show(), so the window is first laid out with the long path and
        // the pause button already in place.
        dialog->setTaskStatus(report(TaskStatus::Running,
                                     QStringLiteral("/home/user/Pictures/holiday/2026/a rather long name.jpg"), 42,
                                     60000));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QPixmap picture = dialog->grab();
        // Makes sure the picture was really drawn at the scale of this look.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("taskprogress"), look));

        // Everything inside the window, nothing cut, the buttons of one width
        // at the right, the bar as wide as the text.
        const QRect inside = dialog->rect();
        const QFontMetrics metrics(dialog->font());
        QVERIFY(dialog->progressBar()->height() >= metrics.height());
        // Collects the rightmost edge of the three buttons, which must turn out to be that of the
        // abort button.
        int right = 0;
        for (QWidget* button : {static_cast<QWidget*>(dialog->minimizeButton()), static_cast<QWidget*>(dialog->pauseButton()),
                                static_cast<QWidget*>(dialog->abortButton())}) {
            // A button's own position is relative to its parent, so it is mapped to the dialog
            // before it is held against the dialog's rectangle.
            const QRect area(button->mapTo(dialog.get(), QPoint()), button->size());
            QVERIFY2(inside.contains(area), qPrintable(button->objectName()));
            QVERIFY(button->width() >= metrics.horizontalAdvance(static_cast<QPushButton*>(button)->text()));
            QVERIFY(button->height() >= metrics.height());
            QCOMPARE(button->width(), dialog->abortButton()->width());
            right = std::max(right, area.right());
        }
        // QRect::right() is x + width - 1, so a button at 300 that is 90 wide ends at 389; the
        // same subtraction is needed here.
        QCOMPARE(dialog->abortButton()->mapTo(dialog.get(), QPoint()).x() + dialog->abortButton()->width() - 1, right);
        const QRect bar(dialog->progressBar()->mapTo(dialog.get(), QPoint()), dialog->progressBar()->size());
        QVERIFY(inside.contains(bar));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it, or its meta-object is missing at link time.
OB_GUI_TEST_MAIN(TestTaskProgressDialog)

#include "tst_taskprogressdialog.moc"
