/*
 * Drives a real find-items window over files made in a test tree and checks what its list, status
 * line and buttons show. A test makes its files through m_tree, opens the window on a location,
 * fills in fields looked up by object name, clicks the search button and runs the event loop until
 * the status text tells the outcome. The walk runs on a thread that is a child of the window, so
 * nothing may be compared before that wait. Hooks for the search step, the archiver program and
 * the desktop opener are shared by the whole process and have to be put back after use. Message
 * boxes are answered by an answerer set up before the action that raises them.
 */
#include "gui/tools/finditemswindow.h"

#include "core/paths/timeutils.h"
#include "core/services/corepreferences.h"
#include "core/tasks/archives/sevenziparchiver.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/clearablelineedit.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/filesizeedit.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/searchstatuswidget.h"
#include "gui/tools/searchmodel.h"
#include "gui/tools/searchthread.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "treeguitest.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>

#include <fcntl.h>
#include <unistd.h>

using OB::FindItemsWindow;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Finds a child at any depth by object name and type, so a widget that has the name but another
// class counts as missing too. The names are thus part of what the window has to keep.
template <class T>
T* field(const QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QLatin1String(name));
    // QVERIFY needs a function returning void, so a wrong name ends the whole run here with the
    // name in the message, instead of a null pointer crashing at the caller.
    if (!widget)
        qFatal("no field %s", name);
    return widget;
}

// A timestamp for a full hour of a day. QDateTime without a zone means local time, so the files
// lie on the intended calendar day in whatever zone the tests run.
qint64 localTime(int year, int month, int day, int hour)
{
    return OB::TimeUtils::dateTimeToTimestamp(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

}

// The fixture adds to the tree's tests the window, its rows and its status; the helpers look
// children up afresh on each call, so no pointer to one is kept between steps.
class FindItemsWindowTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    void cleanupFunction() override
    {
        // The step hook outlives a test, while the one set in escapeAbortsASearch refers to
        // semaphores on that test's stack. It is taken away here even when the test ended early on
        // a failed check.
        OB::SearchThread::setStepHook({});
        TreeGuiTest::cleanupFunction();
    }

    // The caller owns the window, and its end in the test also ends the search thread below it.
    // The path is set before the window is shown, so tests that leave the location alone search
    // this folder.
    std::unique_ptr<FindItemsWindow> openWindow(const QString& location)
    {
        auto window = std::make_unique<FindItemsWindow>();
        window->setSearchPath(Path::fromString(location, true));
        window->show();
        return window;
    }

    static OB::SearchModel* model(const FindItemsWindow& window) { return window.findChild<OB::SearchModel*>(); }
    static QString status(const FindItemsWindow& window)
    {
        return window.findChild<OB::SearchStatusWidget*>()->text();
    }

    // The names below the tree of every hit, in row order.
    QStringList rows(const FindItemsWindow& window) const
    {
        QStringList names;
        const OB::SearchModel* m = model(window);
        for (int row = 0; row < m->itemCount(); ++row)
            names << m->item(row).pathInfo.path.toString().mid(m_tree->root().size() + 1);
        return names;
    }

    // Starts a search and runs the event loop until it has finished; false means that it did not
    // within a minute. For a second search in the same window the click itself has to take the
    // former status away, as the wait would otherwise end at once.
    static bool searchToEnd(FindItemsWindow& window)
    {
        field<OB::PushButton>(window, "search")->click();
        // Only the start of the text is compared, because a count of folders that could not be
        // read may follow it.
        return QTest::qWaitFor([&] { return status(window).startsWith(QLatin1String("Search finished.")); }, 60000);
    }

private slots:
    // Four files tell the rules apart: one fails the pattern, one is hidden, and one has a line
    // break in its name, which must neither split the row nor stop the match.
    void findsByNameAndLocationsInTheirOrder()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("x/a.txt")));
        QVERIFY(m_tree->makeFile(QStringLiteral("x/b.png")));
        QVERIFY(m_tree->makeFile(QStringLiteral("y/line\nc.txt")));
        QVERIFY(m_tree->makeFile(QStringLiteral("y/.d.txt")));
        auto window = openWindow(m_tree->root());
        // A semicolon parts the locations. y is put before x, against the alphabet, so the
        // expected rows show that the order typed is the order searched.
        field<OB::PathLineEdit>(*window, "location")->setText(m_tree->path("y") + ";" + m_tree->path("x"));
        field<OB::NameFilterComboBox>(*window, "namePattern")->setEditText(QStringLiteral("*.txt"));
        // The hidden y/.d.txt matches *.txt as well; with this box off it has to be missing from
        // the rows below.
        QVERIFY(!field<OB::CheckBox>(*window, "hiddenItems")->isChecked());
        QVERIFY(searchToEnd(*window));
        QCOMPARE(rows(*window), (QStringList{"y/line\nc.txt", "x/a.txt"}));
        QVERIFY(field<OB::PushButton>(*window, "search")->isVisible());
        QVERIFY(!field<OB::PushButton>(*window, "abort")->isVisible());
        // A new search starts from an empty list.
        field<OB::NameFilterComboBox>(*window, "namePattern")->setEditText(QStringLiteral("*.png"));
        QVERIFY(searchToEnd(*window));
        QCOMPARE(rows(*window), QStringList{"x/b.png"});
    }

    // The rows rest on two files: small has 5 bytes and the time 15:00 on 5 March 2024, large has
    // 7 bytes and the first moment of 6 March. Both size bounds are optional and the maximum is
    // inclusive, since 5 still lets small through.
    void boundsFromTheFields_data()
    {
        QTest::addColumn<QString>("sizeFrom");
        QTest::addColumn<QString>("sizeTo");
        QTest::addColumn<QString>("modifiedFrom");
        QTest::addColumn<QString>("modifiedTo");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("only a maximum size") << "" << "5" << "" << "" << QStringList{"small"};
        QTest::newRow("only a minimum size") << "6" << "" << "" << "" << QStringList{"large"};
        // The end is a bare day, so it covers small at 15:00 but stops short of large, which lies
        // exactly at the next midnight.
        QTest::newRow("a day without time reaches to its end")
            << "" << "" << "2024-03-05" << "2024-03-05" << QStringList{"small"};
        QTest::newRow("midnight as the end means the whole day")
            << "" << "" << "" << "2024-03-05T00:00:00" << QStringList{"small"};
        // With an end of 14:00 small is an hour too late and large ten hours, so nothing is found.
        // Only midnight is widened to the whole day.
        QTest::newRow("another time is exact") << "" << "" << "" << "2024-03-05T14:00:00" << QStringList{};
    }

    void boundsFromTheFields()
    {
        QFETCH(QString, sizeFrom);
        QFETCH(QString, sizeTo);
        QFETCH(QString, modifiedFrom);
        QFETCH(QString, modifiedTo);
        QFETCH(QStringList, expected);
        QVERIFY(m_tree->makeFile(QStringLiteral("small"), "12345"));
        QVERIFY(m_tree->makeFile(QStringLiteral("large"), "1234567"));
        QVERIFY(m_tree->setTime(QStringLiteral("small"), localTime(2024, 3, 5, 15)));
        QVERIFY(m_tree->setTime(QStringLiteral("large"), localTime(2024, 3, 6, 0)));
        auto window = openWindow(m_tree->root());
        // The first unit makes the number a plain count of bytes, which the bounds 5 and 6 need to
        // fall between files of 5 and 7 bytes. It is set explicitly, so the result does not depend
        // on the unit a new window starts with.
        for (const char* name : {"sizeFrom", "sizeTo"})
            field<OB::FileSizeEdit>(*window, name)->unitField()->setCurrentIndex(0);
        field<OB::FileSizeEdit>(*window, "sizeFrom")->numberField()->setEditText(sizeFrom);
        field<OB::FileSizeEdit>(*window, "sizeTo")->numberField()->setEditText(sizeTo);
        field<OB::ClearableLineEdit>(*window, "modifiedFrom")->setText(modifiedFrom);
        field<OB::ClearableLineEdit>(*window, "modifiedTo")->setText(modifiedTo);
        QVERIFY(searchToEnd(*window));
        QCOMPARE(rows(*window), expected);
    }

    // A date typed with a two-digit year, in the short format of any
    // language, means the year nearest to today: 24 is 2024, 99 is 1999.
    void twoDigitYearsAreRecentYears_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("year");
        for (const QLocale::Language language :
             {QLocale::English, QLocale::German, QLocale::Dutch, QLocale::Italian, QLocale::Korean,
              QLocale::Japanese, QLocale::Polish}) {
            // Taken from Qt's own locale data, so the rows cover differing orders and separators.
            // Where a short format writes four digits, the row checks that the full year is read
            // as it stands.
            const QString format = QLocale(language).dateFormat(QLocale::ShortFormat);
            for (const int year : {2024, 1999})
                QTest::addRow("%s %s, %d", qPrintable(QLocale::languageToString(language)), qPrintable(format), year)
                    << format << year;
        }
    }

    // One file lies on the day meant and one on the same day in the wrong century, so a misread
    // year lists the other file instead of merely finding nothing.
    void twoDigitYearsAreRecentYears()
    {
        QFETCH(QString, format);
        QFETCH(int, year);
        QVERIFY(m_tree->makeFile(QStringLiteral("that day")));
        QVERIFY(m_tree->makeFile(QStringLiteral("a century off")));
        QVERIFY(m_tree->setTime(QStringLiteral("that day"), localTime(year, 3, 5, 15)));
        // The year with the same last two digits on the other side: 24 could be read as 1924, and
        // 99 as 2099.
        QVERIFY(m_tree->setTime(QStringLiteral("a century off"), localTime(year == 2024 ? 1924 : 2099, 3, 5, 15)));
        OB::CorePreferences::useCustomDateFormat.setValue(true);
        OB::CorePreferences::setCustomDateFormat(format);
        // The day is written as a user would type it in that format: with dd.MM.yy, 5 March 2024
        // becomes 05.03.24, and the century is lost in the text.
        const QString day = QDate(year, 3, 5).toString(OB::CorePreferences::effectiveDateFormat());
        auto window = openWindow(m_tree->root());
        field<OB::ClearableLineEdit>(*window, "modifiedFrom")->setText(day);
        field<OB::ClearableLineEdit>(*window, "modifiedTo")->setText(day);
        QVERIFY(searchToEnd(*window));
        QCOMPARE(rows(*window), QStringList{"that day"});
    }

    // Each row breaks one rule and leaves the other fields empty, so that the message can come
    // from that rule alone. An empty location keeps the folder the window was opened on.
    void refusals_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("sizeFrom");
        QTest::addColumn<QString>("sizeTo");
        QTest::addColumn<QString>("modifiedFrom");
        QTest::addColumn<QString>("modifiedTo");
        QTest::addColumn<QString>("message");
        QTest::newRow("archive root") << "arc.zip/" << "" << "" << "" << ""
                                      << "Searching in archives is not yet supported.";
        QTest::newRow("inside an archive") << "arc.zip/in" << "" << "" << "" << ""
                                           << "Searching in archives is not yet supported.";
        // The %1 stands for the full path, which is known only once the test has its tree;
        // refusals() fills it in.
        QTest::newRow("missing location") << "nothing" << "" << "" << "" << ""
                                          << QStringLiteral("Path \"%1\" does not exist.");
        QTest::newRow("sizes") << "" << "10" << "5" << "" << ""
                               << "Invalid filter parameters. Minimum size is greater than the maximum size.";
        QTest::newRow("minimum date") << "" << "" << "" << "soon" << "" << "Invalid minimum date.";
        QTest::newRow("maximum date") << "" << "" << "" << "" << "later" << "Invalid maximum date.";
        QTest::newRow("dates") << "" << "" << "" << "2024-03-06" << "2024-03-05"
                               << "Invalid parameters. Minimum date is greater than maximum date.";
    }

    // A refused search must leave the window as it was: the message is shown, and no thread, row
    // or status comes of it.
    void refusals()
    {
        QFETCH(QString, location);
        QFETCH(QString, sizeFrom);
        QFETCH(QString, sizeTo);
        QFETCH(QString, modifiedFrom);
        QFETCH(QString, modifiedTo);
        QFETCH(QString, message);
        QVERIFY(m_tree->makeFile(QStringLiteral("src/in/a.txt"), "a"));
        // The archive is packed from within src, so its entry is called in and arc.zip/in names
        // something that does exist. The refusal is therefore about archives and not about a
        // missing path.
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", m_tree->path(QStringLiteral("arc.zip")), "in"},
                                       m_tree->path(QStringLiteral("src"))),
                 0);
        auto window = openWindow(m_tree->root());
        const QString path = m_tree->path(location);
        if (!location.isEmpty())
            field<OB::PathLineEdit>(*window, "location")->setText(path);
        field<OB::FileSizeEdit>(*window, "sizeFrom")->numberField()->setEditText(sizeFrom);
        field<OB::FileSizeEdit>(*window, "sizeTo")->numberField()->setEditText(sizeTo);
        field<OB::ClearableLineEdit>(*window, "modifiedFrom")->setText(modifiedFrom);
        field<OB::ClearableLineEdit>(*window, "modifiedTo")->setText(modifiedTo);
        // Even with archives searched during the walk, the root must not lie in one.
        field<OB::CheckBox>(*window, "archives")->setChecked(true);
        // Prepared before the click, since a modal box can hold the click's call until it is
        // answered.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        field<OB::PushButton>(*window, "search")->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text, message.contains("%1") ? message.arg(path) : message);
        QCOMPARE(model(*window)->itemCount(), 0);
        QVERIFY(status(*window).isEmpty());
        QVERIFY(field<OB::PushButton>(*window, "search")->isVisible());
        // Checked last: a search that had been started and then stopped could leave the list empty
        // as well, but not do without a thread.
        QVERIFY(!window->findChild<OB::SearchThread*>());
    }

    // Escape aborts while searching; the list then keeps what was found and
    // the status says so after the thread's last report too.
    void escapeAbortsASearch()
    {
        for (const char* name : {"1", "2", "3"})
            QVERIFY(m_tree->makeFile(QString::fromUtf8(name)));
        // One semaphore tells the test that the walk has reached the file 2, the other holds the
        // walk there. They stand before the window, so the window is destroyed first, while the
        // hook can still use them.
        QSemaphore entered;
        QSemaphore release;
        OB::SearchThread::setStepHook([&](const Path& path) {
            if (path.name() == QLatin1String("2")) {
                entered.release();
                // Blocks the search thread, not the window's, so the test can press keys
                // meanwhile. The limit of a minute keeps a failed check from leaving the thread
                // held for good.
                release.tryAcquire(1, 60000);
            }
        });
        auto window = openWindow(m_tree->root());
        field<OB::PushButton>(*window, "search")->click();
        // The event loop has to run during this wait; from here on the search is surely under way
        // and has not gone past 2.
        QVERIFY(QTest::qWaitFor([&] { return entered.available() > 0; }, 60000));
        QVERIFY(field<OB::PushButton>(*window, "abort")->isVisible());
        QVERIFY(!field<OB::PushButton>(*window, "search")->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Escape);
        auto* thread = window->findChild<OB::SearchThread*>();
        QVERIFY(thread);
        // The request is made while the walk is still held in the hook, so it is in place before
        // the thread can take its next step.
        QTRY_VERIFY(thread->isInterruptionRequested());
        // The controls wait for the thread.
        QVERIFY(field<OB::PushButton>(*window, "abort")->isVisible());
        QVERIFY(window->isVisible());
        release.release();
        QTRY_VERIFY(field<OB::PushButton>(*window, "search")->isVisible());
        QCOMPARE(status(*window), QStringLiteral("Search aborted."));
        // 1 was walked before the stop and stays listed. 2 was held in the hook when the
        // interruption came, so neither it nor 3 is added.
        QCOMPARE(rows(*window), QStringList{"1"});
    }

    // Archives found on the way never hold the search: a FIFO named like
    // one is never handed to the archiver, and an archiver that takes its
    // time listing one is stopped by Abort and by closing the window.
    void archivesNeverHoldTheSearch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("FIFO named like an archive") << "fifo";
        QTest::newRow("abort while an archive is listed") << "abort";
        QTest::newRow("close while an archive is listed") << "close";
    }

    // Each row puts something slow in the way of the archive search and checks that the window
    // gets free of it. The two files the script touches tell whether it was started and whether it
    // ran to its end.
    void archivesNeverHoldTheSearch()
    {
        QFETCH(QString, how);
        QVERIFY(m_tree->makeFile(QStringLiteral("in/a.txt")));
        const QString started = m_tree->path(QStringLiteral("archiver-started"));
        const QString ended = m_tree->path(QStringLiteral("archiver-ended"));
        // Puts the default archiver back on every way out, a failed check included. It stands
        // before the window and so acts after the window is gone.
        struct ProgramOverride
        {
            ~ProgramOverride() { OB::SevenZipArchiver::setDefaultProgram(QString()); }
        } programOverride;
        if (how == QLatin1String("fifo")) {
            QVERIFY(m_tree->makeFifo(QStringLiteral("in/x.zip")));
        } else {
            // The content is never read here: the script that takes the archiver's place ignores
            // its arguments and only touches, sleeps and touches again.
            QVERIFY(m_tree->makeFile(QStringLiteral("in/slow.zip"), "PK"));
            // An archiver that lists for a long while, unless it is stopped.
            OB::SevenZipArchiver::setDefaultProgram(OB::Test::writeScript(
                m_tree->path(QStringLiteral("slow7z")),
                QStringLiteral("touch '%1'\nsleep 30\ntouch '%2'\n").arg(started, ended).toUtf8()));
        }
        auto window = openWindow(m_tree->path(QStringLiteral("in")));
        // Should the archiver still wait on the FIFO, a writer that comes and
        // goes lets it end, so that the window can be destroyed.
        struct FifoRelease
        {
            QString fifo;
            // Runs before the window's destructor, as it is declared after it. Opening a FIFO for
            // writing without blocking fails at once if nobody reads; if the archiver waits on it,
            // the open succeeds and the close gives it the end of its input. In the other rows
            // there is no such file and the open just fails.
            ~FifoRelease()
            {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        } fifoRelease{m_tree->path(QStringLiteral("in/x.zip"))};
        field<OB::CheckBox>(*window, "archives")->setChecked(true);

        if (how == QLatin1String("fifo")) {
            QVERIFY(searchToEnd(*window));
            // The FIFO is still a hit by its own name; it is only not searched as an archive.
            QCOMPARE(rows(*window), (QStringList{"in/a.txt", "in/x.zip"}));
            return;
        }
        field<OB::PushButton>(*window, "search")->click();
        // The script touches this file first, so the abort or close below meets an archiver that
        // is really running.
        QTRY_VERIFY(QFile::exists(started));
        if (how == QLatin1String("abort")) {
            field<OB::PushButton>(*window, "abort")->click();
            QTRY_COMPARE(status(*window), QStringLiteral("Search aborted."));
            QTRY_VERIFY(field<OB::PushButton>(*window, "search")->isVisible());
        } else {
            // The pointer turns null when the thread object is destroyed. The check after the
            // reset therefore demands that the window takes its thread down with it and does not
            // leave it running.
            QPointer<OB::SearchThread> thread = window->findChild<OB::SearchThread*>();
            QVERIFY(thread);
            window->close();
            window.reset();
            QVERIFY(!thread);
        }
        // Stopped, not run to its end.
        QVERIFY(!QFile::exists(ended));
    }

    // With rows in the list Escape asks first. No must keep the window and Yes must close it, both
    // on the same window.
    void escapeClosesAskingWhileRowsAreShown()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a")));
        auto window = openWindow(m_tree->root());
        QVERIFY(searchToEnd(*window));
        {
            // The inner block ends this answerer before the next one is made, so each box is met
            // by the answer meant for it.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QDialogButtonBox::No));
            QTest::keyClick(window.get(), Qt::Key_Escape);
            QVERIFY(answerer.waitUntilDone());
            QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Close the window?"));
            QVERIFY(window->isVisible());
        }
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QDialogButtonBox::Yes));
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(!window->isVisible());
    }

    // Without rows there is nothing to lose, so no question comes. The answerer is given no answer
    // and serves to show that no box was seen.
    void escapeClosesAnEmptyWindowAtOnce()
    {
        auto window = openWindow(m_tree->root());
        ModalAnswerer answerer;
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QVERIFY(answerer.seen().isEmpty());
    }

    // A hit activated in the list opens, as in a panel.
    void activatedHitOpens()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt")));
        auto window = openWindow(m_tree->root());
        QVERIFY(searchToEnd(*window));
        QCOMPARE(rows(*window), QStringList{"a.txt"});
        QList<QUrl> opened;
        // Takes the place of the desktop's opener, so no program is started, and returning true
        // reports success. It refers to a local list, which is why the guard below removes it on
        // every way out.
        OB::Operations::setDesktopOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        const auto restore = qScopeGuard([] { OB::Operations::setDesktopOpener({}); });
        auto* view = window->findChild<OB::BaseDirListView*>();
        QVERIFY(view);
        view->setCurrentIndex(0);
        // The signal is sent directly, so the check does not depend on which click or double click
        // the desktop counts as activation.
        emit view->itemActivated(0);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(m_tree->path(QStringLiteral("a.txt")))});
    }

    // The key goes to the window and not to the search button, so Return has to work as the
    // window's default action.
    void returnStartsASearch()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a")));
        auto window = openWindow(m_tree->root());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_COMPARE(status(*window), QStringLiteral("Search finished."));
        QCOMPARE(rows(*window), QStringList{"a"});
    }

    void downOpensTheCalendarOnTheFieldsDate()
    {
        auto window = openWindow(m_tree->root());
        auto* edit = field<OB::ClearableLineEdit>(*window, "modifiedFrom");
        edit->setText(QStringLiteral("2024-03-05"));
        QTest::keyClick(edit, Qt::Key_Down);
        QCalendarWidget* calendar = nullptr;
        // The assignment stands inside the condition because the macro evaluates it again and
        // again until a calendar is the active popup.
        QTRY_VERIFY((calendar = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget())));
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 5));
        QPointer<QCalendarWidget> guard = calendar;
        // Tab has to do more than hide the calendar: the guarded pointer becomes null only when
        // the object is deleted.
        QTest::keyClick(calendar, Qt::Key_Tab);
        QTRY_VERIFY(guard.isNull());
    }

    // A folder the search cannot read (here: its path passes the limit) is
    // not taken for an empty one: the end of the search counts it, and the
    // status's tool tip names it with the system's reason.
    void unreadFoldersAreTold()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a/hit.txt")));
        // Each level adds the two characters /d. With 40 characters for the path of deep this
        // gives (4096 - 40) / 2 + 2 = 2030 levels and a path of 4100, so the innermost folders
        // pass the limit of 4096 whether the start is odd or even.
        const int levels = (4096 - int(m_tree->path(QStringLiteral("deep")).size())) / 2 + 2;
        QVERIFY(m_tree->makeDeepDirs(QStringLiteral("deep"), levels));
        auto window = openWindow(m_tree->root());
        field<OB::NameFilterComboBox>(*window, "namePattern")->setEditText(QStringLiteral("*.txt"));
        QVERIFY(searchToEnd(*window));
        QCOMPARE(rows(*window), QStringList{"a/hit.txt"});
        // One folder is counted although several lie beyond the limit, because the walk cannot get
        // below the first one it fails to read.
        QCOMPARE(status(*window), QStringLiteral("Search finished. 1 folder(s) could not be read."));
        const QString toolTip = window->findChild<OB::SearchStatusWidget*>()->toolTip();
        QVERIFY2(toolTip.endsWith(QStringLiteral("/d: File name too long.")), qPrintable(toolTip));
        QVERIFY(toolTip.contains(m_tree->path(QStringLiteral("deep/d/d/d"))));
        // A search that reads everything says no more than that it ended.
        field<OB::PathLineEdit>(*window, "location")->setText(m_tree->path(QStringLiteral("a")));
        QVERIFY(searchToEnd(*window));
        QCOMPARE(status(*window), QStringLiteral("Search finished."));
    }

    void look_data() { OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}); }

    // Takes a picture of the window after a search, in several looks, and checks that no widget
    // sticks out of it.
    void look()
    {
        OB_TAKE_LOOK();
        QVERIFY(m_tree->makeFile(QStringLiteral("found.txt"), "12345"));
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/other.txt"), "1"));
        // With a folder that cannot be read, whose count ends the status.
        QVERIFY(m_tree->makeDeepDirs(QStringLiteral("zdeep"), (4096 - int(m_tree->path(QStringLiteral("zdeep")).size())) / 2 + 2));
        auto window = openWindow(m_tree->root());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(searchToEnd(*window));
        // The search has just changed the status text; delivering the pending layout requests now
        // makes the picture show the final places.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(window->grab(), QStringLiteral("finditemswindow"), look));
        // Compared with an empty list instead of a count, so a failure prints what was found
        // outside.
        QCOMPARE(OB::Test::widgetsOutside(*window), QStringList());
    }
};

// The class with Q_OBJECT lives in this source file, so the output of moc has to be included after
// it for the program to link.
OB_GUI_TEST_MAIN(FindItemsWindowTest)

#include "tst_finditemswindow.moc"
