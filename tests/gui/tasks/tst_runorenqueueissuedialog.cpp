/*
 * Exercises the question that offers to run a task, enqueue it or cancel it, with no task behind
 * it. One data-driven test clicks a button per row and compares the dialog's signals and the value
 * left in the issue; the other draws the dialog in several looks and measures its buttons. The
 * dialog writes its answer through the pointer it is given, so each test declares the issue before
 * the dialog and lets it outlive the dialog.
 */
#include "core/tasks/issues.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/runorenqueueissuedialog.h"
#include "gui/tasks/taskmanager.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QHBoxLayout>
#include <QSignalSpy>

using OB::RunOrEnqueueIssue;
using OB::RunOrEnqueueIssueDialog;

class TestRunOrEnqueueIssueDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        // The enqueue column is the value expected in the issue afterwards, not the button
        // clicked. Since answers() starts from true, false in the first two rows shows that
        // accepting wrote the field, and true in the last shows that cancelling did not.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("enqueue");
        QTest::newRow("Run now") << "Run now" << true << false;
        // No task runs any more when Enqueue is clicked: nothing to wait for.
        QTest::newRow("Enqueue with nothing running") << "Enqueue" << true << false;
        QTest::newRow("Cancel task") << "Cancel task" << false << true;
    }

    void answers()
    {
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        QFETCH(bool, enqueue);
        QWidget area;
        new QHBoxLayout(&area);
        OB::TaskManager manager(&area, nullptr);

        RunOrEnqueueIssue issue;
        // What the answer overwrites; a rejection leaves it.
        issue.enqueue = true;
        RunOrEnqueueIssueDialog dialog(&issue, nullptr);
        QCOMPARE(dialog.windowTitle(), QString());
        QVERIFY(dialog.runNowButton()->isDefault());
        QSignalSpy acceptedSpy(&dialog, &QDialog::accepted);
        QSignalSpy rejectedSpy(&dialog, &QDialog::rejected);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.focusWidget(), dialog.runNowButton());

        // A label that matches neither of the first two falls through to the cancel button. The
        // text comparison that follows fails such a row, so a mistyped label cannot test the wrong
        // button unnoticed.
        OB::PushButton* target = button == QLatin1String("Run now")   ? dialog.runNowButton()
                                 : button == QLatin1String("Enqueue") ? dialog.enqueueButton()
                                                                      : dialog.cancelTaskButton();
        QCOMPARE(target->text(), button);
        target->click();
        QCOMPARE(acceptedSpy.count(), accepted ? 1 : 0);
        QCOMPARE(rejectedSpy.count(), accepted ? 0 : 1);
        QCOMPARE(issue.enqueue, enqueue);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLargeFontLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        RunOrEnqueueIssue issue;
        RunOrEnqueueIssueDialog dialog(&issue, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Layout requests are posted events. Delivering them now settles the geometry before the
        // picture is taken and the buttons are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("runorenqueue"), look));

        // The buttons in one row at the right, of one width, inside the window
        // and wide enough for their texts.
        const QFontMetrics metrics(dialog.font());
        const QRect inside = dialog.rect();
        QList<OB::PushButton*> buttons{dialog.runNowButton(), dialog.enqueueButton(), dialog.cancelTaskButton()};
        for (OB::PushButton* button : buttons) {
            // A button's own position is relative to its parent widget, so it is mapped to the
            // dialog before it is compared with the dialog's rectangle or with the other buttons.
            const QRect area(button->mapTo(&dialog, QPoint()), button->size());
            QVERIFY(inside.contains(area));
            QVERIFY(button->width() >= metrics.horizontalAdvance(button->text()));
            QCOMPARE(button->width(), buttons.first()->width());
            QCOMPARE(area.top(), buttons.first()->mapTo(&dialog, QPoint()).y());
        }
        QVERIFY(buttons.first()->mapTo(&dialog, QPoint()).x() < buttons.last()->mapTo(&dialog, QPoint()).x());
    }
};

OB_GUI_TEST_MAIN(TestRunOrEnqueueIssueDialog)

#include "tst_runorenqueueissuedialog.moc"
