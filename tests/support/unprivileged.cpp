#include "unprivileged.h"

#include "testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace OB::Test {

namespace {

// The first argument of a process that runs a piece; the name and the piece's
// arguments follow it.
const char pieceOption[] = "--ob-unprivileged-piece";
// The piece's process writes its code behind this mark on its standard
// output, so that a failure of setpriv or of the start is not taken for one.
const QByteArray codeMark = "ob-piece-code:";

QHash<QByteArray, UnprivilegedPiece>& pieces()
{
    static QHash<QByteArray, UnprivilegedPiece> registry;
    return registry;
}

}

bool isRoot()
{
    return geteuid() == 0;
}

bool registerUnprivilegedPiece(const char* name, UnprivilegedPiece piece)
{
    // The test classes of one program share its pieces: a second piece of the
    // same name would silently run in place of the first.
    if (pieces().contains(QByteArray(name))) {
        std::fprintf(stderr, "unprivileged piece %s registered twice\n", name);
        std::abort();
    }
    pieces().insert(QByteArray(name), piece);
    return true;
}

int runUnprivileged(const char* piece, const QStringList& arguments)
{
    const UnprivilegedPiece run = pieces().value(QByteArray(piece));
    if (!run)
        return -1;
    if (!isRoot())
        return run(arguments);

    QStringList command = unprivilegedCommandPrefix();
    command << QCoreApplication::applicationFilePath() << QString::fromLatin1(pieceOption)
            << QString::fromLatin1(piece) << arguments;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.start();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    const QByteArray output = process.readAllStandardOutput();
    const qsizetype at = output.lastIndexOf(codeMark);
    if (at < 0)
        return -1;
    bool ok = false;
    const int code = output.mid(at + codeMark.size()).trimmed().toInt(&ok);
    return ok ? code : -1;
}

bool isUnprivilegedPieceRun(int argc, char** argv)
{
    return argc >= 3 && std::strcmp(argv[1], pieceOption) == 0;
}

int runRequestedPiece(int argc, char** argv, const PieceApplicationFactory& makeApplication)
{
    const UnprivilegedPiece run = pieces().value(QByteArray(argv[2]));
    if (!run)
        return 2;
    QStringList arguments;
    for (int i = 3; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The environment (home, temporary folder, locale) is the test's own,
    // inherited, except for the runtime folder, which must be the user's own.
    QByteArray runtime = QFile::encodeName(QDir::tempPath()) + "/ob-runtime-XXXXXX";
    if (::mkdtemp(runtime.data()))
        ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    int code = 0;
    {
        // The toolkit sees none of the piece's arguments.
        int appArgc = 1;
        std::unique_ptr<QCoreApplication> app;
        if (makeApplication) {
            app = makeApplication(appArgc, argv);
        } else {
            app = std::make_unique<QGuiApplication>(appArgc, argv);
            prepareApplication();
        }
        code = run(arguments);
    }
    QDir(QFile::decodeName(runtime)).removeRecursively();
    std::printf("\n%s%d\n", codeMark.constData(), code);
    std::fflush(stdout);
    return 0;
}

int runRequestedCorePiece(int argc, char** argv)
{
    return runRequestedPiece(argc, argv);
}

QStringList unprivilegedCommandPrefix()
{
    if (!isRoot())
        return {};
    return {QStringLiteral("setpriv"),
            QStringLiteral("--reuid=%1").arg(unprivilegedUid),
            QStringLiteral("--regid=%1").arg(unprivilegedGid),
            QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
}

}
