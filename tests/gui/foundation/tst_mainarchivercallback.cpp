/*
 * Tests how the archiver callback asks for a password, with a real encrypted archive and scripted
 * answers to the dialog. A test makes the archive in its temporary tree, gives the answer to a
 * ModalAnswerer and then starts the listing or asks the callback directly. The answer has to be
 * set up first, because the call does not return before the dialog is closed. Afterwards the
 * answerer tells which dialogs appeared, and the callback tells whether the user gave up.
 */
#include "core/paths/passwordmasking.h"
#include "core/tasks/archives/archivemanager.h"
#include "core/tasks/archives/cachedarchive.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/mainarchivercallback.h"
#include "gui/foundation/offthreadwait.h"
#include "gui/foundation/scopedcursoroverride.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QThread>

using OB::MainArchiverCallback;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestMainArchiverCallback : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Has to be set by initFunction() before lockedArchive() is called, which uses it unchecked.
    std::unique_ptr<OB::Test::TempTree> m_dir;

    // A 7z archive whose listing itself needs the password.
    Path lockedArchive()
    {
        // Each failure gives a null Path, which the tests check before they go on.
        if (!m_dir->makeFile("zipping/inner.txt", "secret"))
            return Path();
        // -p sets the password and -mhe=on encrypts the archive's headers too, so even the file
        // names cannot be read without it. The archiver runs inside the "zipping" folder, so that
        // the relative name inner.txt is found.
        if (OB::Test::runArchiver({"a", "-pletmein", "-mhe=on", m_dir->path("locked.7z"), "inner.txt"},
                                  m_dir->path("zipping"))
            != 0)
            return Path();
        return Path::fromString(m_dir->path("locked.7z"), false);
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
    }

    void cleanupFunction() override { m_dir.reset(); }

private slots:
    void listingAsksForThePassword_data()
    {
        QTest::addColumn<QVariant>("typed");   // invalid: the prompt is canceled
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("right password") << QVariant("letmein") << true << false;
        QTest::newRow("canceled") << QVariant() << false << true;
        // Confirming an empty prompt lists nothing and gives the same status as canceling, but it
        // does not mark the callback as aborted.
        QTest::newRow("empty password") << QVariant("") << false << false;
    }

    void listingAsksForThePassword()
    {
        QFETCH(QVariant, typed);
        QFETCH(bool, listed);
        QFETCH(bool, aborted);
        const Path archive = lockedArchive();
        QVERIFY(!archive.isNull());
        QWidget parent;
        MainArchiverCallback callback(&parent, QString());

        ModalAnswerer answerer;
        // QVariant("") is valid and is typed as an empty text. Only the default QVariant cancels
        // the prompt.
        answerer.answer(typed.isValid() ? ModalAnswer::typed(typed.toString(), QDialogButtonBox::Ok)
                                        : ModalAnswer::reject());
        const OB::CachedArchive listing = OB::CoreObjects::archiveManager()->getOrLoadArchive(archive, &callback);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // One listing asks once, whatever the answer was.
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().text.contains(QStringLiteral("locked.7z")));
        QCOMPARE(listing.isValid(), listed);
        if (!listed) {
            // Holds for both rows that list nothing, the canceled prompt and the empty password.
            QVERIFY(listing.status().isCanceledByUser());
            QCOMPARE(listing.status().errorMessage(), QStringLiteral("Canceled by user."));
        }
        QCOMPARE(callback.isAborted(), aborted);

        // A listing the password opened is remembered with it: nothing is asked again.
        if (listed) {
            // A new callback has not been given the password, and no further answer is set up. The
            // listing can only succeed from what the archive manager remembers.
            MainArchiverCallback again(&parent, QString());
            QVERIFY(OB::CoreObjects::archiveManager()->getOrLoadArchive(archive, &again).isValid());
            QCOMPARE(answerer.seen().size(), 1);
        }
    }

    void promptShowsTheTitleAndTheArrow()
    {
        const Path archive = lockedArchive();
        QVERIFY(!archive.isNull());
        MainArchiverCallback callback(nullptr, QStringLiteral("Extract file"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::typed(QStringLiteral("letmein"), QDialogButtonBox::Ok));
        QByteArray masked;
        {
            // The prompt has to put the arrow over this wait cursor and take it away again. The
            // wait cursor is checked inside the block, because the override ends with it.
            ScopedCursorOverride busy(Qt::WaitCursor);
            masked = callback.getPassword(archive);
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Extract file"));
        // The cursor as it was while the dialog was open, not the one in effect now.
        QCOMPARE(answerer.seen().first().overrideCursor, std::optional<Qt::CursorShape>(Qt::ArrowCursor));
        // Kept masked, never in the clear.
        QVERIFY(!masked.contains("letmein"));
        // The masking can be undone, and that must give back exactly what was typed.
        QCOMPARE(OB::PasswordMasking::deobfuscatePassword(masked), QByteArray("letmein"));
        QVERIFY(!callback.isAborted());
    }

    // A listing that runs off the GUI thread (while the GUI goes on) asks on
    // the GUI thread, and the answer reaches the archiver there.
    void listingOffTheGuiThreadAsksOnIt()
    {
        const Path archive = lockedArchive();
        QVERIFY(!archive.isNull());
        QWidget parent;
        MainArchiverCallback callback(&parent, QString());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::typed(QStringLiteral("letmein"), QDialogButtonBox::Ok));
        // Written on the other thread and read here only after result() has returned, so the two
        // accesses do not overlap. The same wait keeps the captured references valid.
        QThread* listedOn = nullptr;
        const OB::CachedArchive listing = OB::OffThreadWait::result<OB::CachedArchive>([&] {
            listedOn = QThread::currentThread();
            return OB::CoreObjects::archiveManager()->getOrLoadArchive(archive, &callback);
        });
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // Shows that the listing really ran elsewhere. Otherwise the test would only repeat the
        // case on the GUI thread.
        QVERIFY(listedOn != QThread::currentThread());
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(listing.isValid());
        QVERIFY(!callback.isAborted());
    }

    void refusalStaysForTheCallbacksLife()
    {
        const Path archive = lockedArchive();
        QVERIFY(!archive.isNull());
        MainArchiverCallback callback(nullptr, QString());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::reject());
        // Asked directly, without the archive manager. A refused prompt gives an empty password
        // and marks the callback as aborted.
        QVERIFY(callback.getPassword(archive).isEmpty());
        QVERIFY(callback.isAborted());
        // The same operation goes on with the same callback: it ends at once, unasked.
        QVERIFY(!OB::CoreObjects::archiveManager()->getOrLoadArchive(archive, &callback).isValid());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // Still one dialog after two requests, so the second was refused without a prompt.
        QCOMPARE(answerer.seen().size(), 1);
    }
};

OB_GUI_TEST_MAIN(TestMainArchiverCallback)

#include "tst_mainarchivercallback.moc"
