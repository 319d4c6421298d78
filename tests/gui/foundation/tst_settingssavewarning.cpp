#include "core/services/bookmarks.h"
#include "core/services/settingsstore.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/settingssavewarning.h"

#include "bookmarkstesting.h"
#include "guitestmain.h"
#include "looktest.h"
#include "messagelog.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <optional>

using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// What a run with a store that cannot be written showed and logged.
struct UnsavedRun
{
    QStringList boxes;    // the texts of the boxes shown
    QStringList failures; // of the answerer: boxes not expected
    QStringList logged;   // warnings when the store went at the end
};

QString settingsFolder()
{
    return QFileInfo(OB::CoreObjects::settingsStore()->fileName()).absolutePath();
}

// The toolkit's write after changes: its event, then the turn of the event
// loop that the store waits for.
void writeAfterChanges(OB::SettingsStore* store)
{
    QCoreApplication::sendPostedEvents(store, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
}

// Two bookmarks added one after the other, each given the write the
// toolkit's event makes, then the end of the program (the store goes).
UnsavedRun addBookmarksUnsaved(OB::Test::GuiSession& session)
{
    UnsavedRun run;
    {
        OB::SettingsStore* store = OB::CoreObjects::settingsStore();
        OB::SettingsSaveWarning warning(store);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        OB::CoreObjects::bookmarks()->addBookmark(OB::Test::makeBookmark(QStringLiteral("First"), QDir::tempPath()));
        writeAfterChanges(store);
        answerer.waitUntilDone();
        OB::CoreObjects::bookmarks()->addBookmark(OB::Test::makeBookmark(QStringLiteral("Second"), QDir::rootPath()));
        writeAfterChanges(store);
        // A second box would come here.
        QCoreApplication::sendPostedEvents(&warning, QEvent::MetaCall);
        run.failures = answerer.takeFailures();
        for (const OB::Test::SeenModal& seen : answerer.seen())
            run.boxes.append(seen.text);
    }
    OB::Test::MessageLog log;
    session.restart();
    run.logged = log.messages(QtWarningMsg);
    return run;
}

// The run's code: 0 when the user was told once, with the file and why, and
// the last failed write was logged.
int checkUnsavedRun(const UnsavedRun& run, const QString& file, const QString& reason)
{
    if (!run.failures.isEmpty())
        return 1;
    if (run.boxes != QStringList{OB::SettingsSaveWarning::text(file, reason)})
        return 2;
    if (run.logged.filter(QStringLiteral("The settings could not be saved to \"%1\": %2").arg(file, reason)).size()
        != 1)
        return 3;
    return 0;
}

// The folder of the settings file may not be written.
int readOnlySettingsFolder()
{
    OB::Test::GuiSession session;
    if (!session.isValid())
        return 10;
    const QString folder = settingsFolder();
    const QString file = OB::CoreObjects::settingsStore()->fileName();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner))
        return 11;
    const UnsavedRun run = addBookmarksUnsaved(session);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return checkUnsavedRun(run, file, QStringLiteral("Permission denied."));
}

OB_UNPRIVILEGED_PIECE(readOnlySettingsFolderPiece, arguments)
{
    Q_UNUSED(arguments);
    return readOnlySettingsFolder();
}

}

class TestSettingsSaveWarning : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    // Root writes any folder: the case runs as an ordinary user.
    void readOnlyFolderIsToldOnce()
    {
        if (OB::Test::isRoot())
            QCOMPARE(OB::Test::runUnprivileged("readOnlySettingsFolderPiece"), 0);
        else
            QCOMPARE(readOnlySettingsFolder(), 0);
    }

    void fullDiskIsToldOnce()
    {
        const QString folder = settingsFolder();
        const QString file = OB::CoreObjects::settingsStore()->fileName();
        QVERIFY(QDir().mkpath(folder));
        OB::Test::SmallVolume volume(64 * 1024);
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QFile fill(volume.path(QStringLiteral("fill")));
        QVERIFY(fill.open(QIODevice::WriteOnly));
        while (fill.write(QByteArray(4096, 'f')) == 4096 && fill.flush()) {
        }
        fill.close();
        // The full volume in the settings folder's place.
        std::optional<OB::Test::BindMount> bind;
        bind.emplace(volume.root(), folder);
        if (!bind->isMounted())
            OB_SKIP_WITHOUT_MOUNT(bind->reason());
        const UnsavedRun run = addBookmarksUnsaved(session());
        bind.reset();
        QCOMPARE(run.failures, QStringList());
        QCOMPARE(checkUnsavedRun(run, file, QStringLiteral("No space left on device.")), 0);
    }

    // A store that writes tells nothing.
    void writableStoreTellsNothing()
    {
        OB::SettingsStore* store = OB::CoreObjects::settingsStore();
        OB::SettingsSaveWarning warning(store);
        ModalAnswerer answerer;
        OB::CoreObjects::bookmarks()->addBookmark(OB::Test::makeBookmark(QStringLiteral("First"), QDir::tempPath()));
        writeAfterChanges(store);
        QCoreApplication::sendPostedEvents(&warning, QEvent::MetaCall);
        QVERIFY(store->save());
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(QFile::exists(store->fileName()));
    }

    // The write after a change waits for a turn of the event loop: the
    // toolkit's event comes before what the change caused is drawn, and the
    // GUI thread would write the file before it draws.
    void writeAfterChangesWaitsForTheNextTurn()
    {
        OB::SettingsStore* store = OB::CoreObjects::settingsStore();
        QVERIFY(store->save());
        store->setValue(QStringLiteral("Test/Later"), 1);
        QCoreApplication::sendPostedEvents(store, QEvent::UpdateRequest);
        QVERIFY(!OB::Test::readFile(store->fileName()).contains("Later"));
        QTRY_VERIFY(OB::Test::readFile(store->fileName()).contains("Later"));
        QCOMPARE(store->status(), QSettings::NoError);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // The box as the warning shows it.
        OB::MessageBox box(OB::MessageBox::Warning, nullptr);
        box.setText(OB::SettingsSaveWarning::text(OB::CoreObjects::settingsStore()->fileName(),
                                                  QStringLiteral("No space left on device.")));
        box.setOkButton();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = box.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("settingssavewarning"), look));
        QCOMPARE(OB::Test::widgetsOutside(box), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestSettingsSaveWarning)

#include "tst_settingssavewarning.moc"
