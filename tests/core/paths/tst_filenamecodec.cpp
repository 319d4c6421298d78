#include "core/paths/filenamecodec.h"

#include "testmain.h"

using OB::FileNameCodec;

class TestFileNameCodec : public QObject
{
    Q_OBJECT

private slots:
    // Every byte string comes back as it was; valid UTF-8 reads as the
    // toolkit reads it, and nothing else reads as valid text.
    void bytesComeBackWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("ascii") << QByteArray("name.txt") << true;
        QTest::newRow("two, three and four bytes") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << true;
        QTest::newRow("the replacement character itself") << QByteArray("x\xef\xbf\xbd") << true;
        QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
        QTest::newRow("one bad byte") << QByteArray("x\xff") << false;
        QTest::newRow("lone continuation bytes") << QByteArray("\x80\xbf") << false;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("encoded low surrogate") << QByteArray("\xed\xb3\xbf") << false;
        QTest::newRow("past the last code point") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("ab\xe2\x82") << false;
        QTest::newRow("cut short inside") << QByteArray("\xe2\x82z\xf0\x9f") << false;
        QTest::newRow("bad bytes between good ones") << QByteArray("\xc3\xa9\xfe\xc3\xa9\xff") << false;
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        QTest::newRow("every byte") << all << false;
    }

    void bytesComeBackWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const QString text = FileNameCodec::decode(bytes);
        QCOMPARE(FileNameCodec::encode(text), bytes);
        QCOMPARE(FileNameCodec::hasRawBytes(text), !valid);
        if (valid)
            QCOMPARE(text, QString::fromUtf8(bytes));
        QVERIFY(!text.contains(QChar::ReplacementCharacter) || bytes.contains("\xef\xbf\xbd"));
        QVERIFY(!FileNameCodec::displayText(text).contains(QChar(0xDCFF)));
    }

    // Names that the toolkit reads alike stay apart.
    void lookalikesStayApart()
    {
        const QString raw = FileNameCodec::decode(QByteArray("x\xff"));
        const QString lookalike = FileNameCodec::decode(QByteArray("x\xef\xbf\xbd"));
        const QString other = FileNameCodec::decode(QByteArray("x\xfe"));
        QVERIFY(raw != lookalike);
        QVERIFY(raw != other);
        QCOMPARE(FileNameCodec::displayText(raw), lookalike);
        QCOMPARE(FileNameCodec::displayText(lookalike), lookalike);
    }

    // Texts typed by the user are plain UTF-8; a lone surrogate, which no
    // name read from the system holds, still becomes bytes of its own.
    void typedTexts()
    {
        QCOMPARE(FileNameCodec::encode(QStringLiteral("d\u00e9j\u00e0 \U0001F600")),
                 QByteArray("d\xc3\xa9j\xc3\xa0 \xf0\x9f\x98\x80"));
        const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        QCOMPARE(FileNameCodec::encode(lone), QByteArray("a\xed\xa0\x80" "b"));
        QVERIFY(FileNameCodec::hasRawBytes(lone));
        QCOMPARE(FileNameCodec::displayText(lone), QStringLiteral("a\uFFFDb"));
    }
};

OB_TEST_MAIN(TestFileNameCodec)
#include "tst_filenamecodec.moc"
