#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"

#include "smallvolume.h"
#include "testmain.h"
#include "testprogram.h"
#include "unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Set by the test before it runs a piece; a piece that shares this process's
// memory would see it.
int parentMark = 0;

// Set in a child that runs a row of the mount test without the right to mount.
const char mountlessChild[] = "OB_TEST_MOUNTLESS_CHILD";

}

// 0 when the piece runs as "nobody" without groups, in a process of its own
// that holds nothing of the test's memory.
OB_UNPRIVILEGED_PIECE(reportCircumstances, args)
{
    int code = 0;
    if (getuid() != OB::Test::unprivilegedUid || geteuid() != OB::Test::unprivilegedUid
        || getgid() != OB::Test::unprivilegedGid)
        code |= 1;
    if (getgroups(0, nullptr) != 0)
        code |= 2;
    if (parentMark != 0)
        code |= 4;
    if (args != QStringList{QStringLiteral("a b"), QString(), QStringLiteral("-x")})
        code |= 8;
    return code;
}

OB_UNPRIVILEGED_PIECE(crash, args)
{
    Q_UNUSED(args);
    std::abort();
}

OB_UNPRIVILEGED_PIECE(bigCode, args)
{
    Q_UNUSED(args);
    return 1000;
}

class TestTestSupport : public QObject
{
    Q_OBJECT

private slots:
    // Temporary items of the test and the program's instance folder stay in
    // the test's private folder.
    void temporaryFolderIsPrivate()
    {
        const QString privateDir = OB::Test::privateDir() + QLatin1Char('/');
        QVERIFY(QDir::tempPath().startsWith(privateDir));
        auto core = std::make_unique<OB::CoreObjects>(nullptr);
        const QString instance = OB::CorePreferences::temporaryDir().toString();
        QVERIFY2(instance.startsWith(privateDir), qPrintable(instance));
    }

    void pieceRunsInAProcessOfItsOwn()
    {
        if (!OB::Test::isRoot())
            QSKIP("Pieces run in place without root.");
        parentMark = 1;
        const int code = OB::Test::runUnprivileged("reportCircumstances",
                                                   {QStringLiteral("a b"), QString(), QStringLiteral("-x")});
        parentMark = 0;
        QCOMPARE(code, 0);
    }

    // Where mounts are required, a small volume or bind mount that cannot be
    // made fails the test that wanted it, whatever the test does next: skip
    // through the macro, keep the reason for later, log and return, or go on
    // as if it had one. Each row runs in a child that may not mount.
    void unmountedVolumeFailsWhenMountsAreRequired_data()
    {
        QTest::addColumn<QString>("kind");  // "small volume" or "bind mount"
        QTest::addColumn<QString>("then");  // what the test does without it
        for (const char* kind : {"small volume", "bind mount"}) {
            for (const char* then : {"skips", "keeps the reason", "returns", "goes on"})
                QTest::addRow("%s, %s", kind, then) << kind << then;
        }
    }

    void unmountedVolumeFailsWhenMountsAreRequired()
    {
        QFETCH(QString, kind);
        QFETCH(QString, then);
        if (!qEnvironmentVariableIsSet(mountlessChild)) {
            const QString row = QString::fromUtf8(QTest::currentDataTag());
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("OB_REQUIRE_MOUNTS"), QStringLiteral("1"));
            environment.insert(QString::fromLatin1(mountlessChild), QStringLiteral("1"));
            QStringList command;
            // Root keeps its other rights; an ordinary user cannot mount anyway.
            if (OB::Test::isRoot())
                command << QStringLiteral("setpriv") << QStringLiteral("--inh-caps=-sys_admin")
                        << QStringLiteral("--bounding-set=-sys_admin") << QStringLiteral("--");
            command << QCoreApplication::applicationFilePath()
                    << OB::Test::testClassArguments({QStringLiteral("unmountedVolumeFailsWhenMountsAreRequired:") + row});
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(command.takeFirst(), command);
            QVERIFY(child.waitForFinished(OB::Test::waitTimeoutMs));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 1, output.constData());
            const QByteArray failure = "FAIL!  : TestTestSupport::unmountedVolumeFailsWhenMountsAreRequired(" + row.toUtf8()
                                       + ") OB_REQUIRE_MOUNTS is set, and the " + kind.toUtf8() + " is not mounted: ";
            QVERIFY2(output.contains(failure), output.constData());
            return;
        }
        std::optional<OB::Test::SmallVolume> volume;
        std::optional<OB::Test::BindMount> bind;
        if (kind == QLatin1String("small volume"))
            volume.emplace();
        else
            bind.emplace(QDir::tempPath());
        const bool ready = volume ? volume->isMounted() : bind->isMounted();
        const QString why = volume ? volume->reason() : bind->reason();
        if (then == QLatin1String("skips")) {
            if (!ready)
                OB_SKIP_WITHOUT_MOUNT(why);
        } else if (then == QLatin1String("keeps the reason")) {
            QString later;
            if (!ready)
                later = why;
            if (!later.isEmpty())
                QTest::qSkip("set aside", __FILE__, __LINE__);
        } else if (then == QLatin1String("returns")) {
            if (!ready) {
                qInfo("nothing to test here");
                return;
            }
        } else if (ready) {
            QVERIFY(QDir(volume ? volume->root() : bind->root()).exists());
        }
    }

    void failedPieces()
    {
        QCOMPARE(OB::Test::runUnprivileged("no such piece"), -1);
        QCOMPARE(OB::Test::runUnprivileged("bigCode"), 1000);
        if (OB::Test::isRoot())
            QCOMPARE(OB::Test::runUnprivileged("crash"), -1);
    }
};

OB_TEST_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
