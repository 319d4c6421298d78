/*
 * Tests the dialog that asks in which panel to open a new drive: its texts, its answers, its
 * closing when the drive goes away, and its layout. Two folders of a temporary tree play the
 * drives, and root() turns their names into the paths that dialogs and signals carry. Most tests
 * go through openDialog(), whose QPointer turns null once the dialog is deleted, so they can tell
 * a closed dialog from one that is still there. A drive is removed by emitting the watcher's
 * signal, with no real device involved.
 */
#include "gui/app/newdrivedialog.h"

#include "core/services/driveswatcher.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tasks/iteminfowidget.h"

#include "guitestmain.h"
#include "looktest.h"
#include "temptree.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

using OB::NewDriveDialog;
using OB::Path;

class TestNewDriveDialog : public OB::Test::GuiTest
{
    Q_OBJECT

    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        for (const char* dir : {"drive one", "drive two"})
            QVERIFY(m_tree->makeDir(QLatin1String(dir)));
        QVERIFY(m_tree->makeFile(QStringLiteral("drive one/file.txt"), "x"));
    }

    void cleanupFunction() override
    {
        m_tree.reset();
    }

    // The folder need not exist: "elsewhere" and "drive one/inner" are used purely as paths and
    // are not created by initFunction().
    Path root(const QString& name) const
    {
        return Path::fromString(m_tree->path(name), true);
    }

    // Opened the way the main window opens it: delete-on-close, not waited for.
    QPointer<NewDriveDialog> openDialog(const QString& name)
    {
        auto* dialog = new NewDriveDialog(root(name), nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, so the test goes on while the dialog is up. Closing only
        // schedules the deletion, so the returned pointer turns null after the event loop has
        // handled it, not within close().
        dialog->open();
        return dialog;
    }

    static void emitDriveRemoved(const Path& path)
    {
        emit OB::CoreObjects::drivesWatcher()->driveRemoved(path);
    }

    // Null before initFunction() and again after cleanupFunction(), so root() may be called only
    // between the two.
    std::unique_ptr<OB::Test::TempTree> m_tree;

private slots:
    void content()
    {
        const QPointer<NewDriveDialog> dialog = openDialog(QStringLiteral("drive one"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New drive connected"));
        QCOMPARE(dialog->driveRoot(), root(QStringLiteral("drive one")));
        // findChildren() searches all levels, so labels nested inside the item info widget are
        // collected too. The texts are joined for the drive's name, which may be only part of one
        // label.
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("A new drive has been connected.")));
        QVERIFY(texts.contains(QStringLiteral("In which panel do you want to open it?")));
        // The drive's details, its name among them.
        QVERIFY(dialog->findChild<OB::ItemInfoWidget*>());
        QVERIFY(texts.join(QLatin1Char('\n')).contains(QStringLiteral("drive one")));
        QCOMPARE(dialog->leftButton()->text(), QStringLiteral("Left panel"));
        QCOMPARE(dialog->rightButton()->text(), QStringLiteral("Right panel"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void answers_data()
    {
        // The numbers say how often each button's signal must fire. Cancel, closing the window and
        // Escape must fire neither, so a caller opens a panel only on a real choice.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("left panel") << "left" << 1 << 0;
        QTest::newRow("right panel") << "right" << 0 << 1;
        QTest::newRow("cancel") << "cancel" << 0 << 0;
        QTest::newRow("window closed") << "close" << 0 << 0;
        QTest::newRow("escape") << "escape" << 0 << 0;
    }

    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(int, left);
        QFETCH(int, right);
        const QPointer<NewDriveDialog> dialog = openDialog(QStringLiteral("drive one"));
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        // The spies are attached before the answer is given, since they do not record earlier
        // signals.
        QSignalSpy leftSpy(dialog.data(), &NewDriveDialog::leftButtonClicked);
        QSignalSpy rightSpy(dialog.data(), &NewDriveDialog::rightButtonClicked);
        if (answer == QLatin1String("left"))
            dialog->leftButton()->click();
        else if (answer == QLatin1String("right"))
            dialog->rightButton()->click();
        else if (answer == QLatin1String("cancel"))
            dialog->cancelButton()->click();
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            dialog->close();
        // click() emits before it returns, so the counts can be read at once, while the deletion
        // has to be waited for.
        QCOMPARE(leftSpy.count(), left);
        QCOMPARE(rightSpy.count(), right);
        QTRY_VERIFY(dialog.isNull());
    }

    void closesWhenItsDriveGoesAway_data()
    {
        // The first two rows mirror each other: a dialog that closed on any removal, or one that
        // never closed, would fail in both.
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("oneOpen");
        QTest::addColumn<bool>("twoOpen");
        QTest::newRow("first drive") << "drive one" << false << true;
        QTest::newRow("second drive") << "drive two" << true << false;
        QTest::newRow("another drive") << "elsewhere" << true << true;
        // A folder inside the drive is not the drive.
        QTest::newRow("folder of the drive") << "drive one/inner" << true << true;
    }

    void closesWhenItsDriveGoesAway()
    {
        QFETCH(QString, removed);
        QFETCH(bool, oneOpen);
        QFETCH(bool, twoOpen);
        // Each drive has a dialog of its own.
        const QPointer<NewDriveDialog> one = openDialog(QStringLiteral("drive one"));
        const QPointer<NewDriveDialog> two = openDialog(QStringLiteral("drive two"));
        QVERIFY(QTest::qWaitForWindowExposed(one.data()));
        QVERIFY(QTest::qWaitForWindowExposed(two.data()));
        QSignalSpy leftSpy(one.data(), &NewDriveDialog::leftButtonClicked);
        QSignalSpy rightSpy(one.data(), &NewDriveDialog::rightButtonClicked);

        emitDriveRemoved(root(removed));
        // Carries out a deletion that closing has scheduled, without running a full event loop.
        // The checks accept a dialog that is gone as well as one that is merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The null test comes first, so that a deleted dialog is not called.
        QCOMPARE(!one.isNull() && one->isVisible(), oneOpen);
        QCOMPARE(!two.isNull() && two->isVisible(), twoOpen);
        // Going away opens no panel.
        QCOMPARE(leftSpy.count(), 0);
        QCOMPARE(rightSpy.count(), 0);
        // Removes the dialogs that stayed open. For one already gone data() is null, and deleting
        // null does nothing.
        delete one.data();
        delete two.data();
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // This dialog lives on the stack, so it must not get the delete-on-close attribute that
        // openDialog() sets.
        NewDriveDialog dialog(root(QStringLiteral("drive one")), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Lets pending layout passes finish, so that the picture and the measurements below show
        // the final places.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("newdrive"), look));

        // The three buttons of one width in one row, inside the window and
        // wide enough for their texts.
        const QFontMetrics metrics(dialog.font());
        const QList<OB::PushButton*> buttons{dialog.leftButton(), dialog.rightButton(), dialog.cancelButton()};
        for (OB::PushButton* button : buttons) {
            // Mapped into the dialog, since a button's own position is relative to its parent.
            // Width and top are compared with those of the first button, so one that wrapped into
            // a second row or was sized to its own text fails.
            const QRect area(button->mapTo(&dialog, QPoint()), button->size());
            QVERIFY(dialog.rect().contains(area));
            QVERIFY(button->width() >= metrics.horizontalAdvance(button->text()));
            QCOMPARE(button->width(), buttons.first()->width());
            QCOMPARE(area.top(), buttons.first()->mapTo(&dialog, QPoint()).y());
        }
    }
};

OB_GUI_TEST_MAIN(TestNewDriveDialog)

#include "tst_newdrivedialog.moc"
