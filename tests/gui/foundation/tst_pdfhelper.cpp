#include "gui/foundation/pdfhelper.h"

#include "core/paths/filehandle.h"
#include "core/paths/filenamecodec.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "testfiles.h"
#include "treeguitest.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>

using OB::FileHandle;
using OB::PdfHelper;

namespace {

FileHandle openFile(const QString& path)
{
    return FileHandle::openRegularFile(OB::FileNameCodec::encode(path));
}

}

class PdfHelperTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private slots:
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
