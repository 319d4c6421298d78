/*
 * Checks the hex viewer's address width, keyboard and mouse handling, copying, scrolling and
 * drawing. Two units run through the tests: cursorPosition() counts hex digits, two to a byte,
 * while the selection bounds and firstByteShown() count bytes. Rows hold 16 bytes, so one row is
 * 32 cursor steps. Most tests get a view of an exact number of rows from makeView(), which makes
 * scroll positions computable; files too big to hold in memory are made as sparse files in the
 * test's directory tree.
 */
#include "gui/viewers/hexview.h"

#include "core/services/corepreferences.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "treeguitest.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

using OB::HexView;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Byte i holds the low eight bits of i, so the pattern repeats every 256 bytes and a byte's value
// tells its place. The array may start uninitialised because the loop writes every element.
QByteArray bytesUpTo(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i & 0xFF);
    return data;
}

// The default lets a row list plain keys as {Qt::Key_Right} and name a modifier only where it is
// used.
struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

}

Q_DECLARE_METATYPE(QList<Press>)

class HexViewTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // Returns a shown view without a parent, owned by the caller. adjust() comes last, once font,
    // size and data are all set, since the scroll range depends on them.
    static std::unique_ptr<HexView> makeView(const QByteArray& data, int rows = 10)
    {
        auto view = std::make_unique<HexView>(nullptr);
        view->setFont(QFont(OB::Test::fixedPitchFamily(), 10));
        const int ch = QFontMetrics(view->font()).height();
        // A horizontal bar would take height from the viewport and change the number of rows that
        // fit.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Room for exactly `rows` lines of text, a few spare pixels and the frame at top and
        // bottom.
        view->resize(900, rows * ch + 4 + 2 * view->frameWidth());
        view->setData(data);
        view->show();
        view->adjust();
        return view;
    }

private slots:
    // Addresses are hexadecimal and take at least four digits, even for empty data.
    void addressDigitsFollowTheSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("digits");
        QTest::newRow("empty") << qint64(0) << 4;
        // The last byte is at ffff, which still fits in four digits.
        QTest::newRow("64 KiB") << qint64(65536) << 4;
        // The last byte is at 1116f, which needs a fifth digit.
        QTest::newRow("70,000 bytes") << qint64(70000) << 5;
        QTest::newRow("16 MiB and one") << qint64(16 * 1024 * 1024 + 1) << 6;
    }

    void addressDigitsFollowTheSize()
    {
        QFETCH(qint64, size);
        QFETCH(int, digits);
        HexView view(nullptr);
        QVERIFY(view.setData(QByteArray(size, 'a')));
        QCOMPARE(view.addressWidth(), digits);
    }

    // The data is 20 bytes: a full row and a second one of four. `begin` and `end` are bytes, with
    // `end` just past the last one selected; without a selection both are the byte under the
    // cursor. Three steps right give digit 3, the second digit of byte 1.
    void keysMoveAndSelect_data()
    {
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<qint64>("cursor");
        QTest::addColumn<qint64>("begin");
        QTest::addColumn<qint64>("end");
        QTest::newRow("right goes digit by digit") << QList<Press>{{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right}}
                                                   << qint64(3) << qint64(1) << qint64(1);
        // With Shift the cursor moves by whole bytes: it goes to digit 2, the start of byte 1, and
        // both bytes count as selected.
        QTest::newRow("shift+right from byte 0 selects bytes 0 and 1")
            << QList<Press>{{Qt::Key_Right, Qt::ShiftModifier}} << qint64(2) << qint64(0) << qint64(2);
        // Down leads to digit 32, byte 16; going back one byte gives digit 30, byte 15. The byte
        // the selection started from stays in it, hence 15 to 17.
        QTest::newRow("shift+left goes back and selects")
            << QList<Press>{{Qt::Key_Down}, {Qt::Key_Left, Qt::ShiftModifier}} << qint64(30) << qint64(15)
            << qint64(17);
        QTest::newRow("end of line") << QList<Press>{{Qt::Key_End}} << qint64(31) << qint64(15) << qint64(15);
        QTest::newRow("down then home") << QList<Press>{{Qt::Key_Down}, {Qt::Key_Right}, {Qt::Key_Home}}
                                        << qint64(32) << qint64(16) << qint64(16);
        // The cursor can stand one place past the last byte: digit 40 for 20 bytes.
        QTest::newRow("end of document") << QList<Press>{{Qt::Key_End, Qt::ControlModifier}} << qint64(40)
                                         << qint64(20) << qint64(20);
        // The place after the last byte is selected too, which makes the end 21 rather than 20.
        QTest::newRow("select all") << QList<Press>{{Qt::Key_A, Qt::ControlModifier}} << qint64(0) << qint64(0)
                                    << qint64(21);
        QTest::newRow("up at the top stays") << QList<Press>{{Qt::Key_Up}} << qint64(0) << qint64(0) << qint64(0);
    }

    void keysMoveAndSelect()
    {
        QFETCH(QList<Press>, presses);
        QFETCH(qint64, cursor);
        QFETCH(qint64, begin);
        QFETCH(qint64, end);
        auto view = makeView(bytesUpTo(20));
        for (const Press& press : presses)
            QTest::keyClick(view.get(), press.key, press.modifiers);
        QCOMPARE(view->cursorPosition(), cursor);
        QCOMPARE(view->selectionBegin(), begin);
        QCOMPARE(view->selectionEnd(), end);
    }

    void copiesSelectionAsHexLines()
    {
        auto view = makeView(bytesUpTo(20));
        QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
        // Sixteen bytes to a line, in lower case, with no line break at the end. The place past
        // the last byte, which selecting all includes, adds nothing to the text.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("000102030405060708090a0b0c0d0e0f\n10111213"));
    }

    // A selection whose text would take gigabytes is not copied.
    void largeSelectionIsNotCopied()
    {
        // One byte over the limit, the smallest file whose full selection has to be refused. Being
        // sparse, it needs hardly any disk space.
        const qint64 size = HexView::copyLimit + 1;
        QVERIFY(m_tree->makeSparseFile(QStringLiteral("large"), size));
        HexView view(nullptr);
        view.resize(900, 300);
        QVERIFY(view.openFile(m_tree->path(QStringLiteral("large"))));
        view.show();
        // A known text on the clipboard shows at the end that the refused copy left it alone.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view.selectionBegin(), qint64(0));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text,
                 QStringLiteral("The selection of %1 is too large to be copied as text. Select at most %2.")
                     .arg(OB::CorePreferences::formatSize(size), OB::CorePreferences::formatSize(HexView::copyLimit)));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // Past 32 GiB the rows no longer fit the scroll bar's count; the end of
    // the file is still reached, by the keys and by the bar.
    void endOfAHugeFileIsReached()
    {
        // This makes 2,684,354,560 full rows, more than the 2,147,483,647 an int can count, and
        // five bytes more for a last, partial row.
        const qint64 size = qint64(40) * 1024 * 1024 * 1024 + 5;
        QVERIFY(m_tree->makeSparseFile(QStringLiteral("huge"), size));
        auto view = makeView(QByteArray(), 10);
        QVERIFY(view->openFile(m_tree->path(QStringLiteral("huge"))));
        view->adjust();
        // The first byte shown when the last row is at the bottom: all full rows plus the partial
        // one, less the ten visible, times 16 bytes.
        const qint64 lastTop = (size / 16 + 1 - 10) * 16;
        QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->cursorPosition(), 2 * size);
        QCOMPARE(view->firstByteShown(), lastTop);
        // A page up, and back a row so that the cursor, nine rows up, shows.
        QTest::keyClick(view.get(), Qt::Key_PageUp);
        QCOMPARE(view->firstByteShown(), lastTop - 9 * 16);
        QTest::keyClick(view.get(), Qt::Key_Up);
        QCOMPARE(view->firstByteShown(), lastTop - 10 * 16);

        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        // The bar has fewer steps than the file has rows, so its middle only needs to land near
        // the middle of the file, here within about 43 million bytes.
        QVERIFY(qAbs(view->firstByteShown() - size / 2) < size / 1000);
        // The end allows no such tolerance: the bar's maximum has to show exactly the last rows,
        // or the end of the file could not be reached by the mouse.
        bar->setValue(bar->maximum());
        QCOMPARE(view->firstByteShown(), lastTop);
        QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->firstByteShown(), qint64(0));
        QCOMPARE(bar->value(), 0);
    }

    void downScrollsOneRowPerPress()
    {
        auto view = makeView(bytesUpTo(16 * 40), 10);
        QScrollBar* bar = view->verticalScrollBar();
        // The 640 bytes fill 40 rows; one more row holds the place after the last byte. With ten
        // rows visible, the maximum is 31.
        QCOMPARE(bar->maximum(), 40 + 1 - 10);
        for (int press = 1; press <= 3; ++press) {
            QTest::keyClick(view.get(), Qt::Key_Down);
            QCOMPARE(bar->value(), press);
            QCOMPARE(view->cursorPosition(), qint64(32 * press));
        }
        // More presses than there are rows left, to show that the bar stops at its maximum.
        for (int press = 0; press < 60; ++press)
            QTest::keyClick(view.get(), Qt::Key_Down);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void clicksPickDigitsAndBytes_data()
    {
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("rightHalf");
        QTest::addColumn<qint64>("cursor");
        // Byte 3 has the digits 6 and 7, so the two halves of its cell give different positions. A
        // character stands for a whole byte: either half of character 5 gives digit 10.
        QTest::newRow("left half of a byte's cell") << false << 3 << false << qint64(6);
        QTest::newRow("right half of a byte's cell") << false << 3 << true << qint64(7);
        QTest::newRow("right half of a character") << true << 5 << true << qint64(10);
        QTest::newRow("left half of a character") << true << 5 << false << qint64(10);
    }

    void clicksPickDigitsAndBytes()
    {
        QFETCH(bool, ascii);
        QFETCH(int, column);
        QFETCH(bool, rightHalf);
        QFETCH(qint64, cursor);
        auto view = makeView(bytesUpTo(20));
        const int cw = QFontMetrics(view->font()).horizontalAdvance(QLatin1Char('9'));
        // The layout from the left: a margin of half a character, the address digits, a gap of one
        // character, then the bytes.
        const int hexX = cw / 2 + view->addressWidth() * cw + cw;
        // Sixteen bytes of two digits with 15 gaps between them take 47 characters; two more
        // separate them from the characters.
        const int asciiX = hexX + 47 * cw + 2 * cw;
        const int x = ascii ? asciiX + column * cw + (rightHalf ? cw * 3 / 4 : cw / 4)
                            : hexX + column * 3 * cw + (rightHalf ? cw * 2 : cw / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
        QCOMPARE(view->cursorPosition(), cursor);
    }

    void tabLeavesOnlyFromTheCharacters()
    {
        QWidget window;
        auto* view = new HexView(&window);
        auto* after = new QWidget(&window);
        // A plain widget takes no focus by default, so without this Tab would have nowhere to go.
        after->setFocusPolicy(Qt::StrongFocus);
        view->setData(bytesUpTo(20));
        view->resize(900, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Tab);
        // The cursor starts among the hex digits, from where Tab keeps the focus inside the view.
        QVERIFY(view->hasFocus());

        const int cw = QFontMetrics(view->font()).horizontalAdvance(QLatin1Char('9'));
        const int asciiX = cw / 2 + view->addressWidth() * cw + cw + 49 * cw;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(asciiX + cw / 2, 5));
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
    }

    // A failed openFile() returns false and leaves no data, and the same view can open another
    // file afterwards.
    void unreadableFileShowsEmpty()
    {
        HexView view(nullptr);
        QVERIFY(!view.openFile(m_tree->path(QStringLiteral("missing"))));
        QVERIFY(view.data().isEmpty());
        QVERIFY(m_tree->makeFile(QStringLiteral("sixteen"), bytesUpTo(16)));
        QVERIFY(view.openFile(m_tree->path(QStringLiteral("sixteen"))));
        QCOMPARE(view.data(), bytesUpTo(16));
    }

    void look_data() { OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}); }

    void look()
    {
        OB_TAKE_LOOK();
        HexView view(nullptr);
        // A look without a point size of its own is drawn at 10 points.
        view.setFont(QFont(OB::Test::fixedPitchFamily(), look.pointSize ? look.pointSize : 10));
        QByteArray data = bytesUpTo(256);
        data.replace(0, 12, "Hello, \xe9t\xe9!");
        view.setData(data);
        const int cw = view.fontMetrics().horizontalAdvance(QLatin1Char('9'));
        const int ch = view.fontMetrics().height();
        view.resize(cw * 80, 300);
        view.show();
        QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
        // Only the viewport is grabbed for the colour checks, so that the coordinates below start
        // at its corner without the frame.
        const QPixmap picture = view.viewport()->grab();
        QVERIFY(OB::Test::keepGrab(view.grab(), QStringLiteral("hexview"), look));

        // The three areas fit the 80 characters without a horizontal scroll.
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        // Bytes 0 and 1 are selected: the highlight runs under their cells,
        // the gap after byte 0 included, and stops before byte 2.
        const QImage image = picture.toImage();
        // Positions are computed in logical pixels, whereas the image is in device pixels; on a
        // scaled screen the two differ by this factor.
        const double ratio = picture.devicePixelRatio();
        const int hexX = cw / 2 + view.addressWidth() * cw + cw;
        const int y = ch / 5 + ch / 2;
        const auto colourAt = [&](double x) { return image.pixelColor(QPointF(x * ratio, y * ratio).toPoint()); };
        const QColor base = view.viewport()->palette().color(QPalette::Base);
        // The points lie in the gaps after bytes 0, 1 and 2, at 2.5, 5.5 and 8.5 characters, where
        // no digit can hide the background.
        QVERIFY(colourAt(hexX + 2.5 * cw) != base);
        QCOMPARE(colourAt(hexX + 5.5 * cw), colourAt(hexX + 2.5 * cw));
        QCOMPARE(colourAt(hexX + 8.5 * cw), base);
        // The address of the first row stands in its own area, left of the bytes.
        bool addressDrawn = false;
        // Walks along the row through the address area and stops at the first pixel that differs
        // from the empty margin just left of it, which means that something is drawn there.
        for (int x = cw / 2; x < hexX - cw && !addressDrawn; ++x)
            addressDrawn = colourAt(x) != colourAt(cw / 2.0 - 1);
        QVERIFY(addressDrawn);
    }
};

OB_GUI_TEST_MAIN(HexViewTest)

#include "tst_hexview.moc"
