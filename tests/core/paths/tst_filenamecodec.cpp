/*
 * Runs byte strings through FileNameCodec and checks the text that comes out, from decoding to
 * display, comparison and URLs. In most tests decode() turns the bytes into a QString, and the
 * other functions are then asked about that text: encode() has to give the bytes back, while
 * displayText() and writtenOutText() make forms for the eye. A table function, whose name ends in
 * _data, fills the rows, and the slot of the same name runs once for each of them. The tests share
 * no state, so their order does not matter.
 */
#include "core/paths/filenamecodec.h"

#include "testmain.h"

#include <QSet>
#include <QStringDecoder>
#include <QUrl>

using OB::FileNameCodec;

class TestFileNameCodec : public QObject
{
    Q_OBJECT

private slots:
    // Every byte string comes back as it was; valid UTF-8 reads as the
    // toolkit reads it, and nothing else reads as valid text.
    void bytesComeBackWhole_data()
    {
        // "valid" is the expected opposite of hasRawBytes(): true where the whole byte string is
        // well-formed UTF-8, false as soon as one byte of it is not.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray("") << true;
        QTest::newRow("ascii") << QByteArray("name.txt") << true;
        // The bytes C3 A9 are U+00E9, E2 82 AC are U+20AC and F0 9F 98 80 are U+1F600. The last
        // takes two code units in a QString, so encode() has to join the pair into four bytes
        // again.
        QTest::newRow("two, three and four bytes") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << true;
        // EF BF BD is valid UTF-8 for U+FFFD. A codec that took each U+FFFD in a text as the sign
        // of a bad byte would fail here.
        QTest::newRow("the replacement character itself") << QByteArray("x\xef\xbf\xbd") << true;
        QTest::newRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
        // The mark has to stay in the text. Were it dropped as a signature, encode() would return
        // "name", which is another file.
        QTest::newRow("byte order mark first") << QByteArray("\xef\xbb\xbfname") << true;
        QTest::newRow("two byte order marks") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf") << true;
        QTest::newRow("byte order mark after a bad byte") << QByteArray("\xff\xef\xbb\xbfx") << false;
        QTest::newRow("one bad byte") << QByteArray("x\xff") << false;
        QTest::newRow("lone continuation bytes") << QByteArray("\x80\xbf") << false;
        // C0 AF carries the bits of 0x2F, a slash, in two bytes where one is enough. Read
        // leniently it would put a path separator into a name and come back as one byte instead of
        // two.
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
        // ED A0 80 works out as 0xD000 + (0x20 << 6) = U+D800. UTF-8 does not allow surrogates, so
        // the three bytes count as raw ones; the next row does the same for U+DCFF.
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("encoded low surrogate") << QByteArray("\xed\xb3\xbf") << false;
        // F4 90 80 80 would be U+110000, one past U+10FFFF, the highest code point, which the row
        // F4 8F BF BF above covers.
        QTest::newRow("past the last code point") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("cut short at the end") << QByteArray("ab\xe2\x82") << false;
        // The first sequence lacks its third byte and is followed by a good "z", which must not be
        // swallowed; the second breaks off at the end of the input.
        QTest::newRow("cut short inside") << QByteArray("\xe2\x82z\xf0\x9f") << false;
        QTest::newRow("bad bytes between good ones") << QByteArray("\xc3\xa9\xfe\xc3\xa9\xff") << false;
        QByteArray all;
        // Starts at 1 because a file name cannot hold a zero byte. The counter is an int, since an
        // 8-bit one could not reach 256 and end the loop.
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        QTest::newRow("every byte") << all << false;
    }

    void bytesComeBackWhole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        // Decoding has to lose nothing, so the text is encoded again before anything else is asked
        // of it. A failed QCOMPARE leaves the function, so the later checks run on a text that is
        // known to come back whole.
        const QString text = FileNameCodec::decode(bytes);
        QCOMPARE(FileNameCodec::encode(text), bytes);
        QCOMPARE(FileNameCodec::hasRawBytes(text), !valid);
        // The toolkit's own reading would drop a byte order mark at the start.
        if (valid)
            QCOMPARE(text, QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom).decode(bytes));
        // U+FFFD may stand in the text where the bytes spelled it out. Standing in for a bad byte,
        // it would make different names equal.
        QVERIFY(!text.contains(QChar::ReplacementCharacter) || bytes.contains("\xef\xbf\xbd"));
        // A lone surrogate is no character and cannot be drawn, so a unit such as U+DCFF has to
        // leave displayText() as a readable mark.
        QVERIFY(!FileNameCodec::displayText(text).contains(QChar(0xDCFF)));
    }

    // Names that the toolkit reads alike stay apart, also when shown; as
    // valid text a byte that is not UTF-8 is a replacement character.
    void lookalikesStayApart()
    {
        // A plain UTF-8 decoder reads all three names as "x" followed by U+FFFD. The two
        // inequalities below show that decode() keeps them apart.
        const QString raw = FileNameCodec::decode(QByteArray("x\xff"));
        const QString lookalike = FileNameCodec::decode(QByteArray("x\xef\xbf\xbd"));
        const QString other = FileNameCodec::decode(QByteArray("x\xfe"));
        QVERIFY(raw != lookalike);
        QVERIFY(raw != other);
        // validText() goes one way: the raw name and its lookalike give the same text, so its
        // result can no longer tell which file was meant. Text that is already valid passes
        // unchanged.
        QCOMPARE(FileNameCodec::validText(raw), lookalike);
        QCOMPARE(FileNameCodec::validText(lookalike), lookalike);
        // A raw byte is written as 0x and two hexadecimal digits between U+27E8 and U+27E9, so FF
        // and FE show differently.
        QCOMPARE(FileNameCodec::displayText(raw), QStringLiteral("x\u27E80xFF\u27E9"));
        QCOMPARE(FileNameCodec::displayText(lookalike), lookalike);
        QCOMPARE(FileNameCodec::displayText(other), QStringLiteral("x\u27E80xFE\u27E9"));
    }

    // Texts typed by the user are plain UTF-8; a lone surrogate, which no
    // name read from the system holds, still becomes bytes of its own.
    void typedTexts()
    {
        QCOMPARE(FileNameCodec::encode(QStringLiteral("d\u00e9j\u00e0 \U0001F600")),
                 QByteArray("d\xc3\xa9j\xc3\xa0 \xf0\x9f\x98\x80"));
        const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        // The literal is cut before "b" because a hexadecimal escape takes in all hexadecimal
        // digits that follow: "\x80b" would be one escape. The same cut stands before "b", "d" and
        // "f" in later rows.
        QCOMPARE(FileNameCodec::encode(lone), QByteArray("a\xed\xa0\x80" "b"));
        QVERIFY(FileNameCodec::hasRawBytes(lone));
        QCOMPARE(FileNameCodec::validText(lone), QStringLiteral("a\uFFFDb"));
        // A surrogate in the text is marked as a code point with U+, unlike a byte, which gets 0x.
        QCOMPARE(FileNameCodec::displayText(lone), QStringLiteral("a\u27E8U+D800\u27E9b"));
    }

    // What a name holds that the eye would miss or misread is shown as a
    // mark; everything else as it is.
    void hostileNamesShowWhatTheyAre_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        // "hidden" is what hasHiddenCharacters() should answer. It is not the same as "a mark is
        // shown": raw bytes and a literal U+27E8 are marked too, yet their rows expect false.
        QTest::addColumn<bool>("hidden");
        const auto row = [](const char* tag, const QByteArray& bytes, const QString& shown, bool hidden) {
            QTest::newRow(tag) << bytes << shown << hidden;
        };
        const QString o = QStringLiteral("\u27E8");
        const QString c = QStringLiteral("\u27E9");
        const auto mark = [&](const char* code) { return o + QLatin1String(code) + c; };
        row("plain", "invoice.pdf", "invoice.pdf", false);
        row("accents, CJK, Arabic letters, emoji",
            "r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\xd8\xb9\xd8\xb1 \xf0\x9f\x98\x80.txt",
            QStringLiteral("r\u00e9sum\u00e9 \u65e5\u0639\u0631 \U0001F600.txt"), false);
        row("replacement character itself", "bad\xef\xbf\xbd.txt", QStringLiteral("bad\uFFFD.txt"), false);
        // Drawn as it is, the override would turn "fdp.sh" around, and the name would read
        // "invoice_hs.pdf". The mark puts the letters back in their stored order.
        row("right-to-left override", "invoice_\xe2\x80\xae" "fdp.sh", "invoice_" + mark("U+202E") + "fdp.sh", true);
        row("left-to-right override", "a\xe2\x80\xad" "b", "a" + mark("U+202D") + "b", true);
        // Neighbouring characters get a mark each; a run is not drawn together into one.
        row("embedding and pop", "a\xe2\x80\xab\xe2\x80\xac" "b", "a" + mark("U+202B") + mark("U+202C") + "b", true);
        row("isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9x",
            mark("U+2066") + mark("U+2067") + mark("U+2068") + mark("U+2069") + "x", true);
        row("marks", "a\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c" "b",
            "a" + mark("U+200E") + mark("U+200F") + mark("U+061C") + "b", true);
        row("zero-width space and joiners", "a\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d" "b",
            "a" + mark("U+200B") + mark("U+200C") + mark("U+200D") + "b", true);
        row("word joiner and invisible operators", "a\xe2\x81\xa0\xe2\x81\xa4" "b",
            "a" + mark("U+2060") + mark("U+2064") + "b", true);
        row("byte order mark", "\xef\xbb\xbfname", mark("U+FEFF") + "name", true);
        row("soft hyphen", "pay\xc2\xadpal", "pay" + mark("U+00AD") + "pal", true);
        row("Mongolian vowel separator", "a\xe1\xa0\x8e" "b", "a" + mark("U+180E") + "b", true);
        // U+E0001 lies above U+FFFF and takes two code units in the text. It has to become one
        // mark with five digits, not two marks for the halves.
        row("tag character", "a\xf3\xa0\x80\x81" "b", "a" + mark("U+E0001") + "b", true);
        row("line feed", "two\nlines.txt", "two" + mark("U+000A") + "lines.txt", true);
        row("blank", "two lines.txt", "two lines.txt", false);
        row("tab", "a\tb", "a" + mark("U+0009") + "b", true);
        // Only the control characters are replaced. What follows the escape, "[31m", is plain text
        // and stays readable once it no longer starts a terminal sequence.
        row("carriage return and escape", "a\r\x1b[31mb", "a" + mark("U+000D") + mark("U+001B") + "[31mb", true);
        row("delete", "a\x7f", "a" + mark("U+007F"), true);
        row("next line (C1)", "a\xc2\x85" "b", "a" + mark("U+0085") + "b", true);
        row("line and paragraph separators", "a\xe2\x80\xa8\xe2\x80\xa9" "b",
            "a" + mark("U+2028") + mark("U+2029") + "b", true);
        // A bad byte is reported by hasRawBytes(), so hasHiddenCharacters() stays false although
        // the name is shown with a mark.
        row("invalid UTF-8", "bad\xff.txt", "bad" + mark("0xFF") + ".txt", false);
        row("encoded surrogate", "a\xed\xb3\xbf", "a" + mark("0xED") + mark("0xB3") + mark("0xBF"), false);
        // The opening bracket is itself marked, so a name that spells out "U+202E" in brackets
        // cannot pass for one that holds the override. The closing bracket may stay, as without an
        // opening one it ends no mark.
        row("the mark written out", "a\xe2\x9f\xa8U+202E\xe2\x9f\xa9" "b",
            "a" + mark("U+27E8") + "U+202E" + c + "b", false);
        // Blanks at either end of a name or of a part of a path; inside, a blank is seen.
        row("trailing blank", "notes.txt ", "notes.txt" + mark("U+0020"), true);
        row("leading blanks", "  notes.txt", mark("U+0020") + mark("U+0020") + "notes.txt", true);
        // The slash divides the text into parts. The blanks around "docs" touch a slash and are
        // marked, while the one in "a b" has a letter on both sides and stays.
        row("blanks at the ends of the parts of a path", "/home/ docs /a b",
            "/home/" + mark("U+0020") + "docs" + mark("U+0020") + "/a b", true);
        row("only blanks", "   ", mark("U+0020") + mark("U+0020") + mark("U+0020"), true);
        // Spaces other than the blank; characters that draw nothing.
        row("no-break space", "invoice.pdf\xc2\xa0", "invoice.pdf" + mark("U+00A0"), true);
        // Unlike the ordinary blank, this space is marked between letters as well, since it could
        // be taken for one.
        row("ideographic space", "a\xe3\x80\x80" "b", "a" + mark("U+3000") + "b", true);
        row("thin and narrow no-break spaces", "a\xe2\x80\x89\xe2\x80\xaf" "b",
            "a" + mark("U+2009") + mark("U+202F") + "b", true);
        row("braille blank", "invoice.pdf\xe2\xa0\x80", "invoice.pdf" + mark("U+2800"), true);
        row("Hangul filler", "invoice.pdf\xe3\x85\xa4", "invoice.pdf" + mark("U+3164"), true);
        row("Hangul choseong filler", "in\xe1\x85\x9fvoice.pdf", "in" + mark("U+115F") + "voice.pdf", true);
        row("Hangul jungseong filler", "invoice.pdf\xe1\x85\xa0", "invoice.pdf" + mark("U+1160"), true);
        row("halfwidth Hangul filler", "invoice.pdf\xef\xbe\xa0", "invoice.pdf" + mark("U+FFA0"), true);
        row("combining grapheme joiner", "invoice.pdf\xcd\x8f", "invoice.pdf" + mark("U+034F"), true);
        row("variation selector", "invoice\xef\xb8\x8f.pdf", "invoice" + mark("U+FE0F") + ".pdf", true);
        row("variation selector of the supplement", "a\xf3\xa0\x84\x80" "b", "a" + mark("U+E0100") + "b", true);
        row("Khmer vowel inherent", "a\xe1\x9e\xb4" "b", "a" + mark("U+17B4") + "b", true);
        // EF BF BE is well-formed UTF-8, so the character is marked by its code point and not byte
        // by byte.
        row("code point no character is assigned to", "a\xef\xbf\xbe" "b", "a" + mark("U+FFFE") + "b", true);
        // Seen, and so shown as they are: the extension says what it is.
        row("Cyrillic er", "invoice.\xd1\x80" "df", QStringLiteral("invoice.\u0440df"), false);
    }

    void hostileNamesShowWhatTheyAre()
    {
        // displayText() takes and returns text, so the mark can be compared as a string. The name
        // goes on to encode() unchanged; the shown form is for reading and does not lead back to
        // the file.
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(bool, hidden);
        const QString name = FileNameCodec::decode(bytes);
        QCOMPARE(FileNameCodec::displayText(name), shown);
        QCOMPARE(FileNameCodec::hasHiddenCharacters(name), hidden);
        // The name itself is untouched.
        QCOMPARE(FileNameCodec::encode(name), bytes);
    }

    // No two of them, nor any of them and its lookalike, show alike.
    void differentNamesNeverShowAlike()
    {
        // The names have to differ as bytes, since a repeated one would fail the count below. Many
        // are pairs made to collide: one holds a character, the other spells out its mark.
        const QList<QByteArray> names = {
            "two lines.txt", "two\nlines.txt", "two\tlines.txt", "two\rlines.txt", "twolines.txt",
            "two\xe2\x80\x8blines.txt", "two\xe2\x80\xa8lines.txt", "bad\xff.txt", "bad\xef\xbf\xbd.txt",
            "bad\xfe.txt", "invoice_\xe2\x80\xae" "fdp.sh", "invoice_hs.pdf", "a\xe2\x9f\xa8U+202E\xe2\x9f\xa9" "b",
            "a\xe2\x80\xae" "b", "a\xe2\x9f\xa8" "0xFF\xe2\x9f\xa9", "a\xff", "\xe2\x9f\xa8", "\xe2\x9f\xa9",
            "notes.txt", "notes.txt ", "notes.txt  ", " notes.txt", "notes.txt\xc2\xa0", "notes.txt\xe3\x80\x80",
            "notes.txt\xe2\xa0\x80", "notes.txt\xe3\x85\xa4", "notes.txt\xef\xbe\xa0", "notes.txt\xcd\x8f",
            "notes.txt\xef\xb8\x8f", "notes.txt\xe1\x85\x9f", "notes.txt\xe1\x85\xa0",
            "notes.txt\xe2\x9f\xa8U+0020\xe2\x9f\xa9",
        };
        // A set keeps equal strings once, so it is as large as the list exactly when no two names
        // are shown alike. That compares all pairs without a double loop.
        QSet<QString> shown;
        for (const QByteArray& bytes : names)
            shown.insert(FileNameCodec::displayText(FileNameCodec::decode(bytes)));
        QCOMPARE(shown.size(), names.size());
    }

    // Names that differ in what the eye cannot tell apart look alike; written
    // out, every character but ASCII is its code point, so they differ.
    void lookalikesAreWrittenOut_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        // False covers two cases: names that are the same, and names whose difference can be seen.
        QTest::addColumn<bool>("alike");
        QTest::newRow("the same name") << QByteArray("notes.txt") << QByteArray("notes.txt") << false;
        QTest::newRow("a trailing blank") << QByteArray("notes.txt") << QByteArray("notes.txt ") << true;
        QTest::newRow("a Hangul filler") << QByteArray("notes.txt") << QByteArray("notes.txt\xe3\x85\xa4") << true;
        QTest::newRow("a zero-width space") << QByteArray("notes.txt") << QByteArray("no\xe2\x80\x8btes.txt") << true;
        // C3 A9 is the single character U+00E9; "e" with CC 81 is the letter followed by the
        // combining accent U+0301. Both draw the same, but as bytes they are two files.
        QTest::newRow("composed and decomposed") << QByteArray("caf\xc3\xa9.txt") << QByteArray("cafe\xcc\x81.txt")
                                                 << true;
        QTest::newRow("Cyrillic er") << QByteArray("invoice.pdf") << QByteArray("invoice.\xd1\x80" "df") << true;
        QTest::newRow("Greek omicron") << QByteArray("photo.jpg") << QByteArray("ph\xce\xbfto.jpg") << true;
        QTest::newRow("full-width letter") << QByteArray("a.txt") << QByteArray("\xef\xbd\x81.txt") << true;
        QTest::newRow("another letter") << QByteArray("notes.txt") << QByteArray("notes.txf") << false;
        QTest::newRow("another case") << QByteArray("notes.txt") << QByteArray("Notes.txt") << false;
        QTest::newRow("a blank inside") << QByteArray("two lines.txt") << QByteArray("twolines.txt") << false;
        // Expected false because their shown forms already differ: one has the mark for 0xFF, the
        // other a replacement character.
        QTest::newRow("not UTF-8 and its lookalike") << QByteArray("bad\xff.txt") << QByteArray("bad\xef\xbf\xbd.txt")
                                                     << false;
    }

    void lookalikesAreWrittenOut()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, alike);
        const QString first = FileNameCodec::decode(a);
        const QString second = FileNameCodec::decode(b);
        // Asked both ways round, because the answer must not depend on which name comes first.
        QCOMPARE(FileNameCodec::looksAlike(first, second), alike);
        QCOMPARE(FileNameCodec::looksAlike(second, first), alike);
        const QString writtenFirst = FileNameCodec::writtenOutText(first);
        const QString writtenSecond = FileNameCodec::writtenOutText(second);
        // Holds in both directions: different bytes must be written differently, and the same
        // bytes must not give two texts.
        QCOMPARE(writtenFirst == writtenSecond, a == b);
        for (const QString& written : {writtenFirst, writtenSecond}) {
            // What may be left is ASCII below 0x7F and the two brackets of the marks, so no
            // lookalike letter remains.
            for (const QChar c : written)
                QVERIFY2(c.unicode() < 0x7F || c.unicode() == 0x27E8 || c.unicode() == 0x27E9, qPrintable(written));
        }
    }

    void writtenOutText()
    {
        QCOMPARE(FileNameCodec::writtenOutText(QStringLiteral("notes.txt")), QStringLiteral("notes.txt"));
        // The blank before the bad byte lies inside and stays, the one at the end is marked, just
        // as in displayText(). What is new is that the visible letter U+00E9 is written out too.
        QCOMPARE(FileNameCodec::writtenOutText(FileNameCodec::decode(QByteArray("caf\xc3\xa9 \xff.txt "))),
                 QStringLiteral("caf\u27E8U+00E9\u27E9 \u27E80xFF\u27E9.txt\u27E8U+0020\u27E9"));
        QCOMPARE(FileNameCodec::writtenOutText(QStringLiteral("\U0001F600")), QStringLiteral("\u27E8U+1F600\u27E9"));
    }

    // A URL that names exactly the bytes: the desktop's opener finds the item
    // itself, not the one of its replacement characters.
    void fileUrlsNameTheBytes()
    {
        const QString raw = FileNameCodec::decode(QByteArray("/tmp/a b/bad\xff.txt"));
        const QUrl url = FileNameCodec::fileUrl(raw);
        QVERIFY(url.isValid());
        // The byte FF goes into the URL as %FF. Taken through U+FFFD it would be %EF%BF%BD, which
        // names another file.
        QCOMPARE(url.toEncoded(), QByteArray("file:///tmp/a%20b/bad%FF.txt"));
        // The fully encoded path is pure ASCII, so toLatin1() loses nothing, and undoing the
        // percent signs gives the bytes themselves.
        QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()),
                 QByteArray("/tmp/a b/bad\xff.txt"));
        // For a name that is valid UTF-8 the result has to equal the toolkit's own URL.
        QCOMPARE(FileNameCodec::fileUrl(QStringLiteral("/tmp/a b/\u00e9.txt")),
                 QUrl::fromLocalFile(QStringLiteral("/tmp/a b/\u00e9.txt")));
    }
};

// The class is defined in a source file, so the code that moc generates for Q_OBJECT is included
// below, after the full definition it needs.
OB_TEST_MAIN(TestFileNameCodec)
#include "tst_filenamecodec.moc"
