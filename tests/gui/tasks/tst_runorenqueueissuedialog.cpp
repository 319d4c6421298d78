#include "core/tasks/issues.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/runorenqueueissuedialog.h"
#include "gui/tasks/taskmanager.h"

#include "guitestmain.h"
#include "scaledchild.h"

#include <QDir>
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
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("1") << 1.0 << 0;
        QTest::newRow("2, large font") << 2.0 << 24;
    }

    void looksRight()
    {
        QFETCH(double, scale);
        QFETCH(int, pointSize);
        if (scale != 1.0)
            OB_RUN_SCALED(scale);
        if (pointSize > 0) {
            QFont font = QApplication::font();
            font.setPointSize(pointSize);
            OB::Preferences::setApplicationFont(font);
        }
        RunOrEnqueueIssue issue;
        RunOrEnqueueIssueDialog dialog(&issue, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), scale);
        const QString dir = qEnvironmentVariable("OB_GRAB_DIR");
        if (!dir.isEmpty())
            QVERIFY(picture.save(QDir(dir).filePath(QStringLiteral("runorenqueue-%1-%2.png").arg(scale).arg(pointSize))));

        // The buttons in one row at the right, of one width, inside the window
        // and wide enough for their texts.
        const QFontMetrics metrics(dialog.font());
        const QRect inside = dialog.rect();
        QList<OB::PushButton*> buttons{dialog.runNowButton(), dialog.enqueueButton(), dialog.cancelTaskButton()};
        for (OB::PushButton* button : buttons) {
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
