#include "gui/viewers/textfileformat.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "pngtesting.h"
#include "testfiles.h"
#include "textsamples.h"
#include "treeguitest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using OB::TextFileFormat;
using OB::Test::utf16;

namespace {

// Literals keep their NULs.
template <qsizetype N>
QByteArray bytesOf(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

QString encodingName(QStringConverter::Encoding encoding)
{
    return QString::fromLatin1(QStringConverter::nameForEncoding(encoding));
}

// A picture of many colours, so that its compressed data are not mostly NULs.
QByteArray colourfulPng()
{
    QImage image(64, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 64; ++i)
        painter.fillRect(0, i, 64, 1, QColor::fromHsv(i * 5, 200, 255 - i));
    painter.drawText(image.rect(), QStringLiteral("Ombrix"));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}

class TextFileFormatTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private slots:
    void detectsTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("sure");
        for (const OB::Test::TextSample& sample : OB::Test::textSamples()) {
            QTest::addRow("%s, UTF-16LE", sample.tag) << utf16(sample.text, false) << "UTF-16LE" << true;
            QTest::addRow("%s, UTF-16BE", sample.tag) << utf16(sample.text, true) << "UTF-16BE" << true;
        }
        // The high byte of a Cyrillic letter is a control in 8-bit text.
        QTest::newRow("a Cyrillic word without NULs") << utf16(QStringLiteral("Скидка"), false) << "UTF-16LE" << true;
        // As much ideographs as 8-bit text, which is what it is: without NULs
        // or controls, Latin-1 as well as UTF-8.
        QTest::newRow("8-bit text") << QByteArray("abab") << "UTF-8" << true;
        QTest::newRow("8-bit text, a repeated digit") << QByteArray("0a0b0c0d") << "UTF-8" << true;
        QTest::newRow("Latin-1 text") << QByteArray("\xe9t\xe9 \xe0 \xe9t\xe9 \xe0 \xe9t\xe9 \xe0 \xe9t\xe9") << "UTF-8" << true;
        // A byte other than NUL repeats four times: two letters of 8-bit
        // text fall in one column by chance.
        QTest::newRow("three Cyrillic letters") << utf16(QStringLiteral("Дом"), false) << "UTF-8" << true;
        QTest::newRow("four Cyrillic letters") << utf16(QStringLiteral("Дома"), false) << "UTF-16LE" << true;

        // The fewest units that can tell: one is not enough, two are.
        QTest::newRow("one code unit") << bytesOf("a\0") << "UTF-8" << true;
        QTest::newRow("one Cyrillic code unit") << utf16(QStringLiteral("Ж"), false) << "UTF-8" << true;
        QTest::newRow("two code units") << bytesOf("h\0i\0") << "UTF-16LE" << true;
        QTest::newRow("no high byte repeated") << bytesOf("abc\0") << "UTF-8" << true;
        // At most one unit in eight may be other than plain.
        QTest::newRow("one unit in eight a control") << bytesOf("a\0b\0c\0\x1b\0d\0e\0f\0g\0") << "UTF-16LE" << true;
        QTest::newRow("one unit in seven a control") << bytesOf("a\0b\0c\0\x1b\0d\0e\0f\0") << "UTF-16LE" << false;
        QTest::newRow("one unit in eight of private use") << bytesOf("a\0b\0c\0\x01\xe0" "d\0e\0f\0g\0") << "UTF-16LE"
                                                          << true;
        QTest::newRow("one unit in seven of private use") << bytesOf("a\0b\0c\0\x01\xe0" "d\0e\0f\0") << "UTF-16LE"
                                                          << false;
        // The repeated high bytes stand in at least half the units.
        QTest::newRow("half the units with a NUL high byte") << bytesOf("h\0i\0\x01\x4e\x57\x5b") << "UTF-16LE"
                                                             << true;
        // Fewer, as Chinese with a few Latin letters has them: not sure.
        QTest::newRow("fewer than half") << bytesOf("h\0i\0\x01\x4e\x57\x5b\x87\x65") << "UTF-16LE" << false;
        QTest::newRow("Chinese with a few Latin letters")
            << utf16(QStringLiteral("在 shell 中設定屬性。\n允許應用程式阻止自動系統暫停\n"), true) << "UTF-16BE"
            << false;
        // Chinese without a Latin letter, blank or line end has no NUL and
        // no control: as 8-bit text it is no UTF-8 either, and every pair
        // of its bytes is a character of one script.
        const QString chinese = QStringLiteral("允許應用程式阻止自動系統暫停，並在螢幕保護程式啟動時鎖定電腦。");
        QTest::newRow("Chinese without a Latin letter, UTF-16LE") << utf16(chinese, false) << "UTF-16LE" << true;
        QTest::newRow("Chinese without a Latin letter, UTF-16BE") << utf16(chinese, true) << "UTF-16BE" << true;
        // Ideographs and Hangul: one writing system of two scripts.
        QTest::newRow("Korean with ideographs, without a Latin letter")
            << utf16(QStringLiteral("大韓民國憲法은國民의自由와權利를保障한다。國會는法律을制定한다。"), false) << "UTF-16LE"
            << false;
        QTest::newRow("a few ideographs") << utf16(QStringLiteral("電腦鎖定程式"), false) << "UTF-16LE" << false;
        // Fewer than four characters are as much a word of Latin-1:
        // "r\xe9sum\xe9" reads as three ideographs big-endian.
        QTest::newRow("three ideographs") << utf16(QStringLiteral("東京都"), false) << "UTF-8" << true;
        QTest::newRow("a Latin-1 word of even length") << QByteArray("r\xe9sum\xe9") << "UTF-8" << true;
        QTest::newRow("Latin-1 text of even length")
            << QByteArray("Caf\xe9 cr\xe8me br\xfbl\xe9" "e, d\xe9j\xe0 vu \xe0 la fran\xe7" "aise.") << "UTF-8" << true;
        // And in the low bytes as often as one in eight of those at most.
        QTest::newRow("NUL high bytes, one in eight of them low") << bytesOf("a\0b\0c\0d\0e\0f\0g\0h\0\0\x4e")
                                                                  << "UTF-16LE" << true;
        QTest::newRow("NUL high bytes, one in seven of them low") << bytesOf("a\0b\0c\0d\0e\0f\0g\0\0\x4e") << "UTF-8"
                                                                  << true;
        // Blanks and line ends put their low byte where the high byte of
        // another script's letters is: that of Gurmukhi is a line end's.
        QTest::newRow("Gurmukhi lines") << utf16(QStringLiteral("ਸਤ\nਸ੍ਰੀ\nਅਕਾਲ\n"), false) << "UTF-16LE" << true;
        // A string written with its terminator; no text holds NULs between its characters.
        QTest::newRow("a NUL at the end") << bytesOf("h\0e\0l\0l\0o\0,\0 \0w\0o\0r\0l\0d\0\0\0") << "UTF-16LE"
                                          << true;
        QTest::newRow("a NUL in the middle") << bytesOf("h\0e\0l\0l\0o\0\0\0w\0o\0r\0l\0d\0") << "UTF-8" << true;
        QTest::newRow("a unit no character is assigned to") << bytesOf("h\0e\0l\0l\0o\0\x78\x03") << "UTF-8" << true;
        // Too many controls for text, but NULs standing in pairs.
        QTest::newRow("NULs beside controls") << bytesOf("a\0\x01\0b\0\x02\0c\0d\0e\0f\0") << "UTF-16LE" << false;
        QTest::newRow("UTF-32LE") << bytesOf("h\0\0\0\xe9\0\0\0\n\0\0\0") << "UTF-32LE" << true;
        QTest::newRow("UTF-32BE with an ESC") << bytesOf("\0\0\0h\0\0\0i\0\0\0\x1b\0\0\0[\0\0\0m\0\0\0o\0\0\0k\0\0\0\n")
                                              << "UTF-32BE" << true;
        QTest::newRow("a byte-order mark") << bytesOf("\xfe\xff\0\x01\0\x02") << "UTF-16BE" << true;
        // The first bytes alone tell, so that the viewer (which reads the
        // first megabytes), find (a first block) and replace (the whole
        // file) read a long file alike.
        QTest::newRow("what follows the first bytes")
            << utf16(QString(TextFileFormat::detectionSize / 2, QLatin1Char('a')), false) + bytesOf("\0\0x\0")
            << "UTF-16LE" << true;
    }

    // What the viewer, the editor, find and replace in files read a file in.
    void detectsTheEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(bool, sure);
        const TextFileFormat::Detection detection = TextFileFormat::detect(bytes);
        QCOMPARE(encodingName(detection.encoding), encoding);
        QCOMPARE(detection.sure, sure);
        TextFileFormat format;
        const TextFileFormat::Decoded decoded = format.decode(bytes);
        QCOMPARE(decoded.problem == TextFileFormat::Problem::UncertainEncoding, !sure);
    }

    // Binary files hold NULs, and pairs of bytes of every kind: none is
    // taken for text in UTF-16 or UTF-32, whole or by its beginning.
    void binaryFilesAreNoWideText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The tree of a test function is not there yet.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString packDir = dir.filePath(QStringLiteral("pack"));
        QVERIFY(OB::Test::makeTwoEntryArchive(packDir, dir.filePath(QStringLiteral("two.zip")), {"-tzip"}));
        QVERIFY(OB::Test::makeTwoEntryArchive(packDir, dir.filePath(QStringLiteral("two.7z"))));
        QFile program(QCoreApplication::applicationFilePath());
        QVERIFY(program.open(QIODevice::ReadOnly));
        QTest::newRow("ELF") << program.read(4 * TextFileFormat::detectionSize);
        QTest::newRow("zip") << OB::Test::readFile(dir.filePath(QStringLiteral("two.zip")));
        QTest::newRow("7z") << OB::Test::readFile(dir.filePath(QStringLiteral("two.7z")));
        QTest::newRow("PNG, black") << OB::Test::blackPng(300, 200);
        QTest::newRow("PNG, colourful") << colourfulPng();
        QTest::newRow(".Z") << OB::Test::compressAsZ("hello hello hello hello\n");
    }

    void binaryFilesAreNoWideText()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes.size() > 16);
        for (const qsizetype size : {qsizetype(16), qsizetype(64), qsizetype(1024), bytes.size()}) {
            const TextFileFormat::Detection detection = TextFileFormat::detect(bytes.first(qMin(size, bytes.size())));
            QCOMPARE(encodingName(detection.encoding), QStringLiteral("UTF-8"));
            QVERIFY(detection.sure);
        }
    }
};

OB_GUI_TEST_MAIN(TextFileFormatTest)
#include "tst_textfileformat.moc"
