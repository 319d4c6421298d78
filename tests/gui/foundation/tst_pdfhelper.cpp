#include "gui/foundation/pdfhelper.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "processes.h"
#include "testfiles.h"
#include "testprogram.h"
#include "treeguitest.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <memory>

#include <signal.h>

using OB::FileHandle;
using OB::PdfHelper;

namespace {

const QString childFolderVariable = QStringLiteral("OB_TEST_PDF_HELPER_FOLDER");
constexpr int helperTimeLimitMs = 60000;

// The soft and hard limits of a process, as "soft hard", from the line of
// /proc/<pid>/limits that starts with `name`.
QString limitOf(qint64 pid, const QString& name)
{
    const QString limits = QString::fromUtf8(OB::Test::readFile(QStringLiteral("/proc/%1/limits").arg(pid)));
    for (const QString& line : limits.split(QLatin1Char('\n'))) {
        if (line.startsWith(name)) {
            const QStringList fields = line.mid(name.size()).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                   Qt::SkipEmptyParts);
            return fields.mid(0, 2).join(QLatin1Char(' '));
        }
    }
    return QString();
}

FileHandle openFile(const QString& path)
{
    return FileHandle::openRegularFile(OB::FileNameCodec::encode(path));
}

}

class PdfHelperTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // In the child: a helper started as the row says, on a stand-in that
    // writes its process id and then waits to be ended; the child itself
    // waits to be killed.
    static void startAndWait(const QString& folder, bool onWorker)
    {
        const QString helper = OB::Test::writeScript(folder + QStringLiteral("/stand-in"),
                                                     "echo $$ > '" + folder.toUtf8() + "/helper.tmp'\nmv '"
                                                         + folder.toUtf8() + "/helper.tmp' '" + folder.toUtf8()
                                                         + "/helper'\nexec sleep 60\n");
        QVERIFY(OB::Test::writeFile(folder + QStringLiteral("/doc.pdf"), "%PDF-1.4"));
        const FileHandle file = openFile(folder + QStringLiteral("/doc.pdf"));
        QVERIFY(file.isValid());
        std::unique_ptr<QThread> worker;
        std::unique_ptr<PdfHelper> answered;
        if (onWorker) {
            worker.reset(QThread::create([&file, helper] {
                PdfHelper::run(helper, file.fd(), PdfHelper::layoutArguments(), helperTimeLimitMs, 100, {}, nullptr);
            }));
            worker->start();
        } else {
            answered =
                std::make_unique<PdfHelper>(helper, file.fd(), PdfHelper::layoutArguments(), helperTimeLimitMs, 100);
        }
        // Until killed.
        QTest::qWait(OB::Test::waitTimeoutMs * 3);
        std::_Exit(3);
    }

private slots:
    // A helper ends when the program that started it ends, however that
    // ends (the out-of-memory killer, a crash): through the signal it asked
    // for when it started. It also runs within a limit of processor time.
    void helperEndsWithItsStarter_data()
    {
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("waited for on a worker thread") << true;
        QTest::newRow("answered in the event loop") << false;
    }

    void helperEndsWithItsStarter()
    {
        QFETCH(bool, onWorker);
        if (qEnvironmentVariableIsSet(qPrintable(childFolderVariable)))
            return startAndWait(qEnvironmentVariable(qPrintable(childFolderVariable)), onWorker);

        QProcess child;
        OB::Test::startCurrentTestInChild({{childFolderVariable, m_tree->path(QString())}}, child);
        const auto ending = qScopeGuard([&child] {
            child.kill();
            child.waitForFinished();
        });
        const QString marker = m_tree->path(QStringLiteral("helper"));
        // A whole test program starts, slowly under the sanitizers.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 120000);
        const qint64 helper = OB::Test::readFile(marker).trimmed().toLongLong();
        QVERIFY(helper > 0);
        QVERIFY(!OB::Test::processEnded(helper));
        // A minute of work, and two seconds more of processor time before
        // the system ends it.
        QCOMPARE(limitOf(helper, QStringLiteral("Max cpu time")), QStringLiteral("62 63"));
        QCOMPARE(limitOf(helper, QStringLiteral("Max core file size")), QStringLiteral("0 0"));

        QVERIFY(::kill(pid_t(child.processId()), SIGKILL) == 0);
        QVERIFY(child.waitForFinished());
        QTRY_VERIFY(OB::Test::processEnded(helper));
    }

    // Helpers of one open file each read it whole, however they take turns:
    // each has its own reading position. The first reads a part, the second
    // all of it, then the first the rest.
    void helpersOfOneFileReadItWhole()
    {
        QByteArray content(1 << 16, Qt::Uninitialized);
        for (char& byte : content)
            byte = char(QRandomGenerator::global()->bounded(256));
        const QString path = m_tree->path(QStringLiteral("doc.pdf"));
        QVERIFY(OB::Test::writeFile(path, content));
        const QByteArray half = m_tree->path(QStringLiteral("half")).toUtf8();
        const QByteArray whole = m_tree->path(QStringLiteral("whole")).toUtf8();
        const QString first = OB::Test::writeScript(
            m_tree->path(QStringLiteral("first")),
            "dd bs=1 count=1000 2>/dev/null\ntouch '" + half + "'\nwhile [ ! -e '" + whole
                + "' ]; do sleep 0.05; done\nexec cat\n");
        const QString second = OB::Test::writeScript(
            m_tree->path(QStringLiteral("second")),
            "while [ ! -e '" + half + "' ]; do sleep 0.05; done\ncat\ntouch '" + whole + "'\n");
        const FileHandle file = openFile(path);
        QVERIFY(file.isValid());
        // The opener's own position moves too.
        char skipped[10];
        QCOMPARE(file.read(skipped, sizeof skipped), qint64(sizeof skipped));
        PdfHelper reading(first, file.fd(), {}, OB::Test::waitTimeoutMs, 2 * content.size());
        PdfHelper meanwhile(second, file.fd(), {}, OB::Test::waitTimeoutMs, 2 * content.size());
        QTRY_VERIFY(reading.outcome() != PdfHelper::Outcome::Running
                    && meanwhile.outcome() != PdfHelper::Outcome::Running);
        QCOMPARE(reading.outcome(), PdfHelper::Outcome::Done);
        QCOMPARE(meanwhile.outcome(), PdfHelper::Outcome::Done);
        QCOMPARE(meanwhile.output(), content);
        QCOMPARE(reading.output(), content);
    }

    // A picture is taken only whole and within the size asked for.
    void picturesAreTakenWhole_data()
    {
        QTest::addColumn<QSize>("written");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("taken");
        QTest::newRow("as asked") << QSize(30, 20) << 0 << true;
        QTest::newRow("smaller") << QSize(10, 20) << 0 << true;
        QTest::newRow("wider than asked") << QSize(31, 20) << 0 << false;
        QTest::newRow("a row short") << QSize(30, 20) << 30 * 4 << false;
        QTest::newRow("a byte more") << QSize(30, 20) << -1 << false;
        QTest::newRow("no pixels") << QSize(0, 20) << 0 << false;
    }

    void picturesAreTakenWhole()
    {
        QFETCH(QSize, written);
        QFETCH(int, cut);
        QFETCH(bool, taken);
        const qint32 header[2] = {written.width(), written.height()};
        QByteArray output(reinterpret_cast<const char*>(header), sizeof header);
        output += QByteArray(qsizetype(written.width()) * written.height() * 4, '\x7f');
        if (cut > 0)
            output.chop(cut);
        else if (cut < 0)
            output += 'x';
        const QImage picture = PdfHelper::picture(output, QSize(30, 20));
        QCOMPARE(!picture.isNull(), taken);
        if (taken) {
            QCOMPARE(picture.size(), written);
            QCOMPARE(picture.pixel(0, 0), qRgb(0x7f, 0x7f, 0x7f));
        }
    }
};

OB_GUI_TEST_MAIN(PdfHelperTest)

#include "tst_pdfhelper.moc"
