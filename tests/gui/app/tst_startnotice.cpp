/*
 * Checks the message box that tells the user, after a start, what the previous run left behind.
 * Findings are noted first, through StartNotice::noteCrash and StartNotice::noteCleanUp, and
 * StartNotice::show then turns them into one box and is expected to use them up. ModalAnswerer
 * presses OK and keeps the title and text it saw, while NoticeBoxWatcher, an event filter on the
 * application, keeps the icon. One test feeds the notes by hand, one lets the real clean-up, crash
 * check and main window produce them, and one measures the box's layout. The notes outlive a
 * single call, so a test that notes something must also show it.
 */
#include "core/paths/leftoverjournal.h"
#include "core/paths/pathutils.h"
#include "core/paths/serviceaddresses.h"
#include "core/services/corepreferences.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/app/crashreporting.h"
#include "gui/app/mainwindow.h"
#include "gui/app/startnotice.h"
#include "gui/panel/dirlistpanel.h"

#include "fakeapplication.h"
#include "guitestmain.h"
#include "lockholder.h"
#include "looktest.h"
#include "modalanswerer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

using OB::Path;
using OB::StartNotice;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Runs `seen` for every message box as it shows; notes its icon.
class NoticeBoxWatcher : public QObject
{
public:
    explicit NoticeBoxWatcher(std::function<void()> seen = {})
        : m_seen(std::move(seen))
    {
        // On the application object the filter sees the events of other objects too, so the box
        // need not be known beforehand. QObject removes the filter when the watcher is destroyed,
        // which limits the recording to the watcher's scope.
        qApp->installEventFilter(this);
    }

    QList<QMessageBox::Icon> icons;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter runs before the widget handles the event, so the callback sees the program as
        // it is at the moment the box appears. Each Show adds one icon, so comparing with a list
        // of one also catches a box shown twice.
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                icons.append(box->icon());
                if (m_seen)
                    m_seen();
            }
        }
        // Returning true would swallow the event, and the box would not get its own Show handling.
        return false;
    }

private:
    std::function<void()> m_seen;
};

// False when the file cannot be opened as well as when the byte is not taken. The file is closed
// on return, so the caller finds it on the disk.
bool writeOneByte(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// The tests compare these sentences with the box's text as a whole or as a joined piece, so a
// change of wording in the program has to be repeated here.
const QString leftoverSentence =
    QStringLiteral("The previous run ended before it had finished writing these items. They may be incomplete:");
const QString keptAsideSentence = QStringLiteral("The previous run ended while it replaced items, and their names could "
                                                 "not be given back. The old items are kept under these names:");
const QString restoredSentence =
    QStringLiteral("The previous run ended while it replaced these items. They are as they were before:");
const QString keptSentence = QStringLiteral("The previous run ended before these changed files extracted from archives "
                                        "were written back into them. They have been kept:");

// Builds a paragraph as the box is expected to hold it. Escaping makes "/data/<b>c</b>" appear as
// typed instead of turning bold, and pre-wrap keeps the two spaces of "/data/a  b.txt" and the
// line breaks between joined paths, which rich text would otherwise fold into one space.
QString preWrapped(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}

class TestStartNotice : public OB::Test::GuiTest
{
    Q_OBJECT

    std::unique_ptr<QNetworkAccessManager> m_manager;

protected:
    void initFunction() override
    {
        m_manager = std::make_unique<QNetworkAccessManager>();
        OB::Test::FakeApplication::setNetworkAccessManager(m_manager.get());
    }

    void cleanupFunction() override
    {
        OB::CrashReporting::removeCrashLogFile();
        // The pointer is withdrawn before the manager is destroyed, so the fake application is not
        // left holding a dangling one.
        OB::Test::FakeApplication::setNetworkAccessManager(nullptr);
        m_manager.reset();
    }

private slots:
    // Whatever the start found, one box says all of it, in this order: the
    // abnormal end, the items left that may be incomplete, the old items of
    // replacements kept under other names, the items being replaced that are
    // as they were, the items removed, the changed archive members kept. A
    // warning when the user's work is at stake. Shown once.
    void oneBoxSaysWhatWasFound_data()
    {
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QStringList>("leftovers");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("keptCopy");
        QTest::addColumn<QStringList>("restored");
        QTest::addColumn<QStringList>("keptAside");
        const QStringList none;
        // Nothing found means an empty expected text, and the test then demands that no box
        // appears at all.
        QTest::newRow("nothing") << false << none << 0 << false << none << none;
        QTest::newRow("an abnormal end") << true << none << 0 << false << none << none;
        QTest::newRow("items left") << false << QStringList{"/data/a  b.txt", "/data/<b>c</b>"} << 0 << false << none
                                    << none;
        QTest::newRow("items removed") << false << none << 3 << false << none << none;
        QTest::newRow("a kept copy") << false << none << 0 << true << none << none;
        // An item put back comes with a removed count of 1, and the box stays an information: the
        // user's item is as it was.
        QTest::newRow("replaced items put back") << false << none << 1 << false << QStringList{"/data/report"} << none;
        QTest::newRow("replaced items kept aside")
            << false << none << 0 << false << none << QStringList{"/data/.ombrix-replaced-abcd1234-000001"};
        QTest::newRow("all of it") << true << QStringList{"/data/part"} << 1 << true << QStringList{"/data/report"}
                                   << QStringList{"/data/.ombrix-replaced-abcd1234-000002"};
    }

    // Builds the expected text from the row, piece by piece in the order the box must use, then
    // compares title, text and icon. The pieces are joined without a separator, so a missing,
    // extra or misplaced paragraph fails the comparison.
    void oneBoxSaysWhatWasFound()
    {
        QFETCH(bool, crashed);
        QFETCH(QStringList, leftovers);
        QFETCH(int, removed);
        QFETCH(bool, keptCopy);
        QFETCH(QStringList, restored);
        QFETCH(QStringList, keptAside);
        if (crashed)
            StartNotice::noteCrash();
        OB::ArchiveUpdater::KeptCopies kept;
        if (keptCopy)
            kept.append({QStringLiteral("pack.zip"), QStringLiteral("docs/a.txt"),
                         Path::fromString(QStringLiteral("/kept/docs/a.txt"), false)});
        // Called in each row, even with empty lists and a zero count, which must not bring up a
        // box by themselves.
        StartNotice::noteCleanUp(leftovers, removed, kept, restored, keptAside);

        QString expected;
        if (crashed)
            expected += OB::CrashReporting::messageText(OB::ServiceAddresses::reportIssuesUrl());
        if (!leftovers.isEmpty())
            expected += preWrapped(leftoverSentence) + preWrapped(leftovers.join(QLatin1Char('\n')));
        if (!keptAside.isEmpty())
            expected += preWrapped(keptAsideSentence) + preWrapped(keptAside.join(QLatin1Char('\n')));
        if (!restored.isEmpty())
            expected += preWrapped(restoredSentence) + preWrapped(restored.join(QLatin1Char('\n')));
        if (removed > 0)
            expected += preWrapped(QStringLiteral("%1 unfinished item(s) that the previous run left beside your files "
                                             "have been removed.")
                                  .arg(removed));
        // A kept copy takes two lines: archive and member joined by a colon, then the path where
        // the copy lies.
        if (keptCopy)
            expected += preWrapped(keptSentence) + preWrapped(QStringLiteral("pack.zip: docs/a.txt\n/kept/docs/a.txt"));
        // A crash, removed items or restored items alone give an information. The row "all of it"
        // is a warning because it also has leftovers, a kept copy and an item kept aside.
        const bool warning = !leftovers.isEmpty() || keptCopy || !keptAside.isEmpty();

        NoticeBoxWatcher watcher;
        ModalAnswerer answerer;
        // An answer is registered only when a box is due, because waitUntilDone would otherwise
        // wait for one that never comes.
        if (!expected.isEmpty())
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        StartNotice::show(nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Ombrix"));
            QCOMPARE(answerer.seen().first().text, expected);
            QVERIFY(answerer.seen().first().richText);
            QCOMPARE(watcher.icons, QList<QMessageBox::Icon>{warning ? QMessageBox::Warning : QMessageBox::Information});
        }
        // Told once.
        StartNotice::show(nullptr);
        // Gives a box that was merely queued the chance to appear before the count is checked
        // again.
        QCoreApplication::processEvents();
        QCOMPARE(answerer.seen().size(), expected.isEmpty() ? 0 : 1);
    }

    // The start after a kill: the crash marker left behind, and the dead
    // run's temporary folder with a partial file it had made and another it
    // had not yet recorded as made. The clean-up and the crash check tell
    // nothing yet; once the main window has started, with the panels on
    // their folders, one box says what was found and cleaned.
    void oneBoxAfterAKill()
    {
        QVERIFY(QDir().mkpath(OB::PathUtils::configDir()));
        {
            // The lock in the configuration folder is taken by a helper and then left by its
            // death, which is what createCrashLogFile further down must recognise as an abnormal
            // end.
            OB::Test::LockHolder deadRun(OB::PathUtils::configDir() + QStringLiteral("/lock"));
            QVERIFY(deadRun.isLocked());
            deadRun.kill();
        }
        QTemporaryDir user;
        const QString dead = OB::CorePreferences::commonTemporaryDir().toString() + QStringLiteral("/2026-12-14-444444");
        QVERIFY(QDir().mkpath(dead));
        // Records go to the folder this provider names, so the entries below end up in the dead
        // run's folder. The guard restores the provider even when a QVERIFY returns early, and
        // since it is declared before the entries, it runs after they are destroyed.
        OB::LeftoverJournal::setDirProvider([dead] { return Path::fromString(dead, true); });
        const auto restore = qScopeGuard([] {
            OB::LeftoverJournal::setDirProvider([] { return OB::CorePreferences::temporaryDir(); });
        });
        const QString partial = user.filePath(QStringLiteral(".ombrix-part-1"));
        const QString unrecorded = user.filePath(QStringLiteral(".ombrix-part-2"));
        // The records stand while their entries live, as after an abrupt end.
        OB::LeftoverJournal::Entry first = OB::LeftoverJournal::record(partial);
        // The path is recorded before the file exists, and made() then confirms it. The second
        // entry never gets that confirmation, so the clean-up removes the first file but leaves
        // the second and reports it.
        QVERIFY(writeOneByte(partial));
        QVERIFY(first.made());
        OB::LeftoverJournal::Entry second = OB::LeftoverJournal::record(unrecorded);
        QVERIFY(writeOneByte(unrecorded));
        const QString left = user.filePath(QStringLiteral("left"));
        const QString right = user.filePath(QStringLiteral("right"));
        QVERIFY(QDir().mkpath(left) && QDir().mkpath(right));
        QSettings* settings = OB::CoreObjects::settings();
        settings->setValue(QStringLiteral("LeftPath"), left);
        settings->setValue(QStringLiteral("RightPath"), right);

        OB::MainWindow window;
        QStringList shownFolders;
        // Reads both panels' folders while the box is appearing, which proves that the panels had
        // reached them by then and not merely afterwards.
        NoticeBoxWatcher watcher([&] {
            for (const OB::DirListPanel* panel : {window.leftPanel(), window.rightPanel()})
                shownFolders.append(panel->currentDir().toString());
        });
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // What the application object's start and the crash check do.
        QStringList leftovers;
        qsizetype removed = 0;
        const OB::ArchiveUpdater::KeptCopies kept = OB::Application::cleanupStaleTempDirs(&leftovers, &removed);
        StartNotice::noteCleanUp(leftovers, removed, kept);
        OB::CrashReporting::createCrashLogFile();
        // Lets queued work run while the notes are already there: no box may come before the
        // window starts.
        QCoreApplication::processEvents();
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(!QFile::exists(partial));
        QVERIFY(QFile::exists(unrecorded));

        window.start();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        const QString text = answerer.seen().first().text;
        // Together the three checks fix the order: the crash first, the uncertain file between,
        // the removed count last. That count is 1, as the unconfirmed file was not removed.
        QVERIFY2(text.startsWith(QStringLiteral("<p>The previous application run seems to not finish correctly.</p>")),
                 qPrintable(text));
        QVERIFY2(text.contains(preWrapped(leftoverSentence) + preWrapped(unrecorded)), qPrintable(text));
        QVERIFY2(text.endsWith(preWrapped(QStringLiteral("1 unfinished item(s) that the previous run left beside your files "
                                                    "have been removed."))),
                 qPrintable(text));
        QCOMPARE(watcher.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
        QCOMPARE(shownFolders, (QStringList{left, right}));
        // The check that found the dead run's marker must also leave this run holding one of its
        // own.
        QVERIFY(OB::CrashReporting::holdsCrashLogFile());
    }

    // The box with everything in it, long names included, fits its text at
    // every look.
    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::largeFontLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        // Also supplies the `look` that keepGrab uses below.
        OB_TAKE_LOOK();
        StartNotice::noteCrash();
        StartNotice::noteCleanUp({QStringLiteral("/home/user/Documents/reports/2026/quarterly report with a long "
                                                 "name.odt"),
                                  QStringLiteral("/home/user/Pictures/holiday/")},
                                 2,
                                 {{QStringLiteral("pack.zip"), QStringLiteral("docs/a.txt"),
                                   Path::fromString(QStringLiteral("/home/user/.local/share/Ombrix/kept/docs/a.txt"),
                                                    false)}},
                                 {QStringLiteral("/home/user/Documents/reports/2026")},
                                 {QStringLiteral("/home/user/Documents/.ombrix-replaced-k3x9q2ma-104857")});
        QStringList outside;
        // Stays false if the timer finds no visible box. Without it, an empty `outside` would pass
        // although nothing had been measured.
        bool kept = false;
        NoticeBoxWatcher watcher;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // Queued before show, so that it runs from the event loop while the box is open and not
        // after the answer has closed it.
        QTimer::singleShot(0, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
                    // Delivers the pending layout requests at once, so that the sizes measured and
                    // grabbed are the final ones.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    outside = OB::Test::widgetsOutside(*box);
                    kept = OB::Test::keepGrab(box->grab(), QStringLiteral("startnotice"), look);
                }
            }
        });
        StartNotice::show(nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(kept);
        QCOMPARE(outside, QStringList());
    }
};

OB_GUI_TEST_MAIN(TestStartNotice)
#include "tst_startnotice.moc"
