#include "core/tasks/coreobjects.h"
#include "core/services/corepreferences.h"

#include "testmain.h"
#include "unprivileged.h"

#include <QDir>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// Set by the test before it runs a piece; a piece that shares this process's
// memory would see it.
int parentMark = 0;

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
