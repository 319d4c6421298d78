#include "core/services/reportthrottle.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/panel/finddirdialog.h"
#include "gui/panel/pathsmodel.h"

#include "guitestmain.h"
#include "looktest.h"
#include "temptree.h"
#include "treeguitest.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

using OB::FindDirDialog;
using OB::Path;

class TestFindDirDialog : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    void initFunction() override
    {
        TreeGuiTest::initFunction();
        for (const char* rel : {"marked/target-a", "other/target-b", "other/deep/target-c", "other/plain"})
            QVERIFY(m_tree->makeDir(QLatin1String(rel)));
    }

    // The search over the temporary tree, the bookmark on "marked" first.
    void startOverTree(FindDirDialog& dialog)
    {
        dialog.setRoots({treeDir(QStringLiteral("marked"))}, {treeDir(QString())});
        dialog.doStartSearch();
    }

    static bool searchEnded(FindDirDialog& dialog)
    {
        return dialog.progressLabel()->text().endsWith(QLatin1String("finished."));
    }

private slots:
    // The hits stream in; the first becomes current; accepting sends the
    // current row's folder and closes the dialog.
    void hitsAndChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("row");
        QTest::newRow("Go to") << "button" << 0;
        QTest::newRow("Go to after moving down") << "button" << 2;
        QTest::newRow("row activated") << "activated" << 1;
    }

    void hitsAndChoice()
    {
        QFETCH(QString, how);
        QFETCH(int, row);
        FindDirDialog dialog(QStringLiteral("TARGET"), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Find folder"));
        QVERIFY(!dialog.goToButton()->isEnabled());
        QSignalSpy activated(&dialog, &FindDirDialog::dirActivated);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        dialog.show();
        startOverTree(dialog);
        QCOMPARE(dialog.focusWidget(), dialog.view());
        QTRY_VERIFY(searchEnded(dialog));
        QTRY_VERIFY(dialog.searchThread()->isFinished());

        OB::PathsModel* model = dialog.model();
        QCOMPARE(model->itemCount(), 3);
        // The bookmark's hit comes before those found from the top.
        QCOMPARE(model->path(0), treeDir(QStringLiteral("marked/target-a")));
        QCOMPARE(dialog.view()->currentIndex(), 0);
        QVERIFY(dialog.goToButton()->isEnabled());
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Found 3 folder(s)"));
        QCOMPARE(dialog.progressLabel()->text(), QStringLiteral("Searching for \"TARGET\" finished."));

        dialog.view()->setCurrentIndex(row);
        if (how == QLatin1String("button"))
            dialog.goToButton()->click();
        else
            emit dialog.view()->itemActivated(row);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).value<Path>(), model->path(row));
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog.isVisible());
    }

    // A later batch of hits leaves the row the user moved to.
    void laterHitsKeepCurrentRow()
    {
        QVERIFY(m_tree->makeDir(QStringLiteral("later/target-d")));
        FindDirDialog dialog(QStringLiteral("target"), nullptr);
        std::atomic<int> phase{0};
        // Both bookmarks hold three hits; the pause at the top forces a
        // report at "later", the one folder the top pass enters, and the walk
        // is held there until the user has moved.
        const Path top = treeDir(QString());
        dialog.setListingHook([&phase, top](const Path& path) {
            if (path == top)
                QThread::msleep(OB::ReportThrottle::delayMilliseconds() + 20);
            if (path.name() != QLatin1String("later"))
                return;
            phase = 1;
            const QDeadlineTimer deadline(OB::Test::waitTimeoutMs);
            while (phase == 1 && !QThread::currentThread()->isInterruptionRequested() && !deadline.hasExpired())
                QThread::msleep(5);
        });
        dialog.setRoots({treeDir(QStringLiteral("marked")), treeDir(QStringLiteral("other"))}, {top});
        dialog.show();
        dialog.doStartSearch();
        QTRY_COMPARE(phase.load(), 1);
        QTRY_COMPARE(dialog.model()->itemCount(), 3);
        QCOMPARE(dialog.view()->currentIndex(), 0);
        dialog.view()->setCurrentIndex(2);
        phase = 2;
        QTRY_VERIFY(searchEnded(dialog));
        QCOMPARE(dialog.model()->itemCount(), 4);
        QCOMPARE(dialog.view()->currentIndex(), 2);
    }

    // Nothing found: an empty list, "Go to" stays off, the count reads zero.
    void nothingFound()
    {
        FindDirDialog dialog(QStringLiteral("no-such-folder"), nullptr);
        QSignalSpy activated(&dialog, &FindDirDialog::dirActivated);
        startOverTree(dialog);
        QTRY_VERIFY(searchEnded(dialog));
        QCOMPARE(dialog.model()->itemCount(), 0);
        QVERIFY(!dialog.goToButton()->isEnabled());
        QCOMPARE(dialog.countLabel()->text(), QStringLiteral("Found 0 folder(s)"));
        dialog.accept();
        QCOMPARE(activated.count(), 1);
        QVERIFY(activated.at(0).at(0).value<Path>().isNull());
    }

    // Closing during a long walk ends the thread at the next folder, not at
    // the end of the walk. The walk is held in its second folder until the
    // close asks it to stop.
    void closingStopsTheWalk()
    {
        for (int i = 0; i < 40; ++i)
            QVERIFY(m_tree->makeDir(QStringLiteral("slow/d%1").arg(i)));
        auto* dialog = new FindDirDialog(QStringLiteral("target"), nullptr);
        std::atomic<int> listed{0};
        std::atomic<bool> held{false};
        dialog->setListingHook([&listed, &held](const Path&) {
            if (++listed != 2)
                return;
            held = true;
            const QDeadlineTimer deadline(OB::Test::waitTimeoutMs);
            while (!QThread::currentThread()->isInterruptionRequested() && !deadline.hasExpired())
                QThread::msleep(1);
        });
        dialog->setRoots({}, {treeDir(QStringLiteral("slow"))});
        dialog->doStartSearch();
        QTRY_VERIFY(held);
        QVERIFY(dialog->searchThread()->isRunning());
        delete dialog;
        QCOMPARE(listed.load(), 2);
    }

    // Opened for the panel: window-modal, deletes itself when closed, and the
    // walk of the whole disk stops with it.
    void startSearchDeletesOnClose()
    {
        QPointer<FindDirDialog> dialog = FindDirDialog::startSearch(QStringLiteral("no-such-folder-anywhere"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLargeFontLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        FindDirDialog dialog(QStringLiteral("target"), nullptr);
        dialog.resize(dialog.fontMetrics().averageCharWidth() * 70, dialog.fontMetrics().height() * 18);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        startOverTree(dialog);
        QTRY_VERIFY(searchEnded(dialog));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("finddir"), look));

        // The count at the left of the buttons, all inside, the buttons of one
        // width and wide enough for their texts.
        const QRect inside = dialog.rect();
        const QFontMetrics metrics(dialog.font());
        auto area = [&dialog](QWidget* widget) { return QRect(widget->mapTo(&dialog, QPoint()), widget->size()); };
        QList<OB::PushButton*> buttons = dialog.findChildren<OB::PushButton*>();
        QCOMPARE(buttons.size(), 2);
        for (OB::PushButton* button : buttons) {
            QVERIFY(inside.contains(area(button)));
            QVERIFY(button->width() >= metrics.horizontalAdvance(button->text()));
            QCOMPARE(button->width(), buttons.first()->width());
            QVERIFY(area(dialog.countLabel()).right() < area(button).left());
        }
        QVERIFY(inside.contains(area(dialog.countLabel())));
        QVERIFY(dialog.countLabel()->width() >= metrics.horizontalAdvance(dialog.countLabel()->text()));
        QVERIFY(area(dialog.progressLabel()).bottom() < area(dialog.view()).top());
        QVERIFY(area(dialog.view()).bottom() < area(dialog.goToButton()).top());
    }
};

OB_GUI_TEST_MAIN(TestFindDirDialog)
#include "tst_finddirdialog.moc"
