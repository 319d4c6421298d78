/*
 * Drives the recent files window against a prepared history and checks what it lists, filters,
 * remembers, opens and clears. Before a test, a new temporary tree is filled with files and the
 * session is restarted with history entries that point at them. Most tests then build a shown and
 * loaded window, act on it through its buttons, keys or list signals, and compare the names read
 * back from its model, in row order. Viewer windows that a test leaves open are deleted before the
 * tree they show files from is removed.
 */
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/foundation/buttongroup.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/searchablebuttongroup.h"
#include "gui/foundation/searchlineedit.h"
#include "gui/operations/operations.h"
#include "gui/preferences/clearhistorydialog.h"
#include "gui/tools/historylistmodel.h"
#include "gui/tools/recentfileswindow.h"
#include "gui/viewers/fileviewerwindow.h"
#include "gui/viewers/imageviewerwindow.h"

#include "guitestmain.h"
#include "historytesting.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "openwindows.h"
#include "temptree.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>

using OB::History;
using OB::RecentFilesWindow;
using OB::Test::HistoryEntry;
using OB::Test::useTime;

namespace {

// Reads the model row by row, so a comparison with the result checks the filter and the order at
// once. Just the last path component is kept: a file listed for two kinds of use shows up as the
// same name twice.
QStringList names(const RecentFilesWindow& window)
{
    QStringList result;
    const OB::HistoryListModel* model = window.model();
    for (int row = 0; row < model->itemCount(); ++row)
        result.append(model->item(row).pathInfo.path.name());
    return result;
}

// The label must equal the button text exactly; null comes back when no button has it. The tests
// go by label here, while the settings and currentIndex() go by number.
QAbstractButton* filterButton(const RecentFilesWindow& window, const QString& label)
{
    for (auto* button : window.filterRow()->buttonGroup()->findChildren<QAbstractButton*>())
        if (button->text() == label)
            return button;
    return nullptr;
}

// Finds an action by its shortcut, so a test can trigger it without sending key events or
// depending on focus. Null means that no action of the window has that key as its primary
// shortcut.
QAction* keyAction(const RecentFilesWindow& window, Qt::Key key)
{
    for (QAction* action : window.actions())
        if (action->shortcut() == QKeySequence(key))
            return action;
    return nullptr;
}

}

class TestRecentFilesWindow : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Replaced before a test and dropped after it, so path() may be called only between
    // initFunction() and cleanupFunction().
    std::unique_ptr<OB::Test::TempTree> m_tree;

    QString path(const QString& name) const { return m_tree->path(name); }

    // The caller owns the window, which goes away with the returned pointer. The tests compare the
    // list right after this returns, without running the event loop, so they rely on load() having
    // filled the model by then.
    std::unique_ptr<RecentFilesWindow> loadedWindow()
    {
        auto window = std::make_unique<RecentFilesWindow>();
        window->show();
        window->load();
        return window;
    }

protected:
    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->isValid());
        for (const char* name : {"tool.sh", "notes.txt", "report.odt"})
            QVERIFY(m_tree->makeFile(QLatin1String(name), "text\n"));
        // A real picture is written, not text under an image name, because one test opens
        // photo.png in the image viewer.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path("photo.png")));
        // Seven entries give six rows, because the used folder is not listed. The rows run from
        // the highest useTime() argument to the lowest: 9, 8, 6, 5, 4, 3. The two entries of
        // report.odt stand here out of that order (3 before 6), so the expected order cannot come
        // from the order of entry. notes.txt and report.odt each appear under two kinds of use.
        QVERIFY(OB::Test::restartWithHistory(session(), {
            {History::DirsUsed, m_tree->root() + QLatin1Char('/'), useTime(10)},
            {History::ProgramsRun, path("tool.sh"), useTime(9)},
            {History::FilesOpened, path("notes.txt"), useTime(8)},
            {History::FilesOpened, path("report.odt"), useTime(3)},
            {History::FilesEdited, path("report.odt"), useTime(6)},
            {History::FilesViewed, path("photo.png"), useTime(5)},
            {History::FilesViewed, path("notes.txt"), useTime(4)},
        }));
    }

    void cleanupFunction() override
    {
        // Deleting one window can delete others of the list: hold them guarded.
        QList<QPointer<QWidget>> viewers;
        // Viewers are windows of their own, so destroying the recent files window at the end of a
        // test need not close them.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<OB::ImageViewerWindow*>(window) || qobject_cast<OB::FileViewerWindow*>(window))
                viewers.append(window);
        // A guard whose window has already gone gives null, and deleting null does nothing.
        for (const QPointer<QWidget>& viewer : viewers)
            delete viewer.data();
        // Comes last, so that no viewer outlives the file it shows.
        m_tree.reset();
    }

private slots:
    void filterRowNarrowsTheList()
    {
        auto window = loadedWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Recent files - %1").arg(QCoreApplication::applicationName()));
        QCOMPARE(names(*window), QStringList({"tool.sh", "notes.txt", "report.odt", "photo.png", "notes.txt",
                                              "report.odt"}));
        QCOMPARE(window->listView()->currentIndex(), 0);

        filterButton(*window, QStringLiteral("Opened"))->click();
        QCOMPARE(names(*window), QStringList({"notes.txt", "report.odt"}));
        QCOMPARE(window->listView()->currentIndex(), 0);
        // Moves the current row away from 0, so that the later check for row 0 proves that
        // filtering by text sets it again.
        window->listView()->setCurrentIndex(1);

        // Typing anywhere in the window reaches the search line and unchecks the buttons.
        QTest::keyClicks(window->listView(), QStringLiteral("NOTES"));
        QCOMPARE(window->filterRow()->searchLineEdit()->text(), QStringLiteral("NOTES"));
        // An index of -1 means that no button is checked. The search then covers all kinds:
        // notes.txt is found as opened and as viewed, and upper-case text finds the lower-case
        // name.
        QCOMPARE(window->filterRow()->buttonGroup()->currentIndex(), -1);
        QCOMPARE(names(*window), QStringList({"notes.txt", "notes.txt"}));
        QCOMPARE(window->listView()->currentIndex(), 0);

        window->filterRow()->searchLineEdit()->clear();
        // Emptying the search line checks the button that was active before the typing, here
        // "Opened" with index 2, and its two rows return.
        QCOMPARE(window->filterRow()->buttonGroup()->currentIndex(), 2);
        QCOMPARE(names(*window), QStringList({"notes.txt", "report.odt"}));

        filterButton(*window, QStringLiteral("Viewed"))->click();
        QCOMPARE(names(*window), QStringList({"photo.png", "notes.txt"}));
        filterButton(*window, QStringLiteral("All"))->click();
        QCOMPARE(window->model()->itemCount(), 6);
    }

    // An invalid QVariant stands for a key that was never written. The stored number is a button
    // index: 1 is Run, 3 is Edited, and -1 falls back to All.
    void checkedButtonIsRememberedAcrossStarts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("nothing stored") << QVariant() << "All" << QStringList{"tool.sh", "notes.txt", "report.odt",
                                                                              "photo.png", "notes.txt", "report.odt"};
        QTest::newRow("negative") << QVariant(-1) << "All" << QStringList{"tool.sh", "notes.txt", "report.odt",
                                                                          "photo.png", "notes.txt", "report.odt"};
        QTest::newRow("edited") << QVariant(3) << "Edited" << QStringList{"report.odt"};
        QTest::newRow("run") << QVariant(1) << "Run" << QStringList{"tool.sh"};
    }

    void checkedButtonIsRememberedAcrossStarts()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, checked);
        QFETCH(QStringList, listed);
        const QString key = QStringLiteral("RecentFilesWindow/ActivePage");
        // The value has to be stored before the window is created, since it decides which button
        // starts out checked.
        if (stored.isValid())
            OB::CoreObjects::settings()->setValue(key, stored);
        auto window = loadedWindow();
        QVERIFY(filterButton(*window, checked)->isChecked());
        QCOMPARE(names(*window), listed);

        filterButton(*window, QStringLiteral("Viewed"))->click();
        // The window is destroyed before the restart, so the index read afterwards comes from the
        // settings and not from a living window. "Viewed" is stored as 4.
        window.reset();
        session().restart();
        QCOMPARE(OB::CoreObjects::settings()->value(key).toInt(), 4);
        window = loadedWindow();
        QVERIFY(filterButton(*window, QStringLiteral("Viewed"))->isChecked());
        QCOMPARE(names(*window), QStringList({"photo.png", "notes.txt"}));
    }

    void clearingReloadsOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void clearingReloadsOnlyWhenConfirmed()
    {
        QFETCH(bool, confirm);
        auto window = loadedWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->clearButton()->text(), QStringLiteral("Clear history"));
        // A use after the load shows only when the list is read again.
        OB::CoreObjects::history()->addPath(OB::Path(path("tool.sh")), History::FilesEdited);
        // The answer is lined up before the click, because the click is what brings up the dialog.
        OB::Test::ModalAnswerer answerer;
        answerer.answer(confirm ? OB::Test::ModalAnswer::button(QStringLiteral("OK"))
                                : OB::Test::ModalAnswer::button(QStringLiteral("Cancel")));
        window->clearButton()->click();
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).className, QStringLiteral("OB::ClearHistoryDialog"));
        // The dialog is still found as a child of the window after it was answered, so its parent
        // and modality can be checked here.
        auto* dialog = window->findChild<OB::ClearHistoryDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(window.get()));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        if (confirm) {
            QCOMPARE(names(*window), QStringList());
            QVERIFY(OB::CoreObjects::history()->items(History::FilesEdited).isEmpty());
        } else {
            // After Cancel the history holds two edited files, report.odt and the added tool.sh,
            // yet the window still shows its six rows. A reload would have made them seven.
            QCOMPARE(window->model()->itemCount(), 6);
            QCOMPARE(OB::Test::historyPaths(History::FilesEdited).size(), 2);
        }
    }

    void viewKeyOpensTheViewerOfTheKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("image");
        QTest::newRow("image") << "photo.png" << true;
        QTest::newRow("text") << "notes.txt" << false;
    }

    void viewKeyOpensTheViewerOfTheKind()
    {
        QFETCH(QString, name);
        QFETCH(bool, image);
        auto window = loadedWindow();
        QAction* view = keyAction(*window, Qt::Key_F3);
        QVERIFY(view);
        QVERIFY(keyAction(*window, Qt::Key_Space));
        QCOMPARE(keyAction(*window, Qt::Key_Space)->text(), QStringLiteral("Go to"));
        // indexOf() gives the first match: row 3 for photo.png and row 1 for notes.txt, which is
        // its "opened" entry.
        window->listView()->setCurrentIndex(int(names(*window).indexOf(name)));
        QCOMPARE(window->currentPath().name(), name);
        view->trigger();
        // Waits for either kind of viewer, so a wrong choice fails in the comparisons below and
        // not by a timeout here.
        QTRY_VERIFY(OB::Test::openWindowWith<OB::ImageViewerWindow>() || OB::Test::openWindowWith<OB::FileViewerWindow>());
        QCOMPARE(OB::Test::openWindowWith<OB::ImageViewerWindow>() != nullptr, image);
        QCOMPARE(OB::Test::openWindowWith<OB::FileViewerWindow>() != nullptr, !image);
    }

    void emptyListIgnoresTheKeys()
    {
        auto window = loadedWindow();
        window->filterRow()->searchLineEdit()->setText(QStringLiteral("nothing like it"));
        QCOMPARE(window->model()->itemCount(), 0);
        QVERIFY(window->currentPath().isNull());
        keyAction(*window, Qt::Key_F3)->trigger();
        keyAction(*window, Qt::Key_Space)->trigger();
        // Lets an opening that was merely queued take place before the checks that no viewer
        // exists.
        QCoreApplication::processEvents();
        QVERIFY(!OB::Test::openWindowWith<OB::ImageViewerWindow>());
        QVERIFY(!OB::Test::openWindowWith<OB::FileViewerWindow>());
    }

    // A file activated in the list opens, as in a panel.
    void activatedFileOpens()
    {
        auto window = loadedWindow();
        QList<QUrl> opened;
        OB::Operations::setDesktopOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        // Runs also when a failing check returns early. It is declared after the list that the
        // opener captures by reference, so the opener is taken out before that list is destroyed.
        const auto restore = qScopeGuard([] { OB::Operations::setDesktopOpener({}); });
        // Row 2, the "edited" entry of report.odt, which comes before its "opened" one.
        const int row = int(names(*window).indexOf(QStringLiteral("report.odt")));
        window->listView()->setCurrentIndex(row);
        emit window->listView()->itemActivated(row);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("report.odt")))});
    }

    void escapeClosesAndEndsTheSingleInstance()
    {
        // Created with new because closing deletes it. The guarded pointer turns null at that
        // moment, which is what the wait below looks for.
        QPointer<RecentFilesWindow> window = new RecentFilesWindow();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QCOMPARE(RecentFilesWindow::instance(), window.data());
        QTest::keyClick(window->listView(), Qt::Key_Escape);
        QTRY_VERIFY(!window);
        QCOMPARE(RecentFilesWindow::instance(), nullptr);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        RecentFilesWindow window;
        window.resize(760, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.load();
        // Delivers pending layout requests now, so the picture shows the final positions and not
        // those from before load().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = window.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("recentfileswindow"), look));
        // The list names widgets that reach outside, so an empty one means that everything fits at
        // this size in the tested look.
        QCOMPARE(OB::Test::widgetsOutside(window), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestRecentFilesWindow)

#include "tst_recentfileswindow.moc"
