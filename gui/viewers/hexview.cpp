/*
 * Shows the bytes of a device as addresses, hexadecimal digits and, if wanted, characters. Chunks
 * supplies the data, and only the rows in view are held, in m_dataShown and m_hexShown. Cursor
 * positions count hexadecimal digits, two to a byte, while the selection and the range shown count
 * bytes. Keys, mouse and scroll bars change the cursor, the selection or the first row; adjust
 * then derives the layout, the scroll ranges, the buffers and the cursor's place, and paintEvent
 * draws from those. Whatever changes the font, the size or the row length must reach adjust before
 * the next paint.
 */
#include "gui/viewers/hexview.h"

#include "core/services/corepreferences.h"
#include "gui/foundation/widgetutils.h"
#include "gui/viewers/chunks.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <limits>

namespace OB {

// The metrics come first, since setAddressWidth leads to adjust, which divides by the character
// height. The base class's setFont is called by name because the view's own would lay out too
// early.
HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent), m_chunks(new Chunks(this))
{
    QAbstractScrollArea::setFont(QFont(QStringLiteral("Monospace")));
    updateMetrics();
    updateColors();
    verticalScrollBar()->setAutoFillBackground(true);
    verticalScrollBar()->setBackgroundRole(QPalette::Base);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &HexView::adjust);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &HexView::onScrollBarMoved);
    setAddressWidth(4);
    setAsciiArea(true);
    init();
}

// The file is a member, so it stays alive for as long as the view reads from it.
bool HexView::openFile(const QString& fileName)
{
    m_file.setFileName(fileName);
    return setData(m_file);
}

// The view starts over at the first byte even when the device could not be taken; the caller
// learns of that from the result.
bool HexView::setData(QIODevice& device)
{
    const bool ok = m_chunks->setIODevice(device);
    init();
    adjust();
    return ok;
}

// The buffer does not copy the bytes but points at m_dataCopy, which is why the view keeps its own
// copy for as long as it shows them.
bool HexView::setData(const QByteArray& data)
{
    m_dataCopy = data;
    m_buffer.setBuffer(&m_dataCopy);
    return setData(m_buffer);
}

QByteArray HexView::data() const
{
    return m_chunks->data(0, -1);
}

void HexView::setFont(const QFont& font)
{
    QAbstractScrollArea::setFont(font);
    updateMetrics();
    // The areas move with the character width, so lay out again at once.
    adjust();
    viewport()->update();
}

// One digit stands for the width of every character, which needs a fixed-width font. The height is
// at least 1 because adjust divides by it. A height of 15 gives a cursor 2 wide and a selection
// offset of 3.
void HexView::updateMetrics()
{
    const QFontMetrics metrics(font());
    m_charWidth = metrics.horizontalAdvance(QLatin1Char('9'));
    m_charHeight = qMax(1, metrics.height());
    m_addressGap = m_charWidth / 2;
    m_hexGap = m_charWidth;
    m_asciiGap = 2 * m_charWidth;
    m_cursorWidth = m_charHeight / 7;
    m_selectionOffset = m_charHeight / 5;
}

// Changes only the addresses printed by paintEvent; cursor, selection and reading still count from
// 0.
void HexView::setAddressOffset(qint64 offset)
{
    m_addressOffset = offset;
    adjust();
    setCursorPosition(m_cursorPosition);
    viewport()->update();
}

// Halves the search for the number of digits: it takes off 8, 4, 2 and 1 digits in turn. A size of
// 0x12345 is above 0x10000, which adds 4 and leaves 1, so the result is 5. The minimum from
// setAddressWidth wins when it is larger.
int HexView::addressWidth() const
{
    qint64 size = m_chunks->size();
    int digits = 1;
    if (size > Q_INT64_C(0x100000000)) {
        digits += 8;
        size /= Q_INT64_C(0x100000000);
    }
    if (size > 0x10000) {
        digits += 4;
        size /= 0x10000;
    }
    if (size > 0x100) {
        digits += 2;
        size /= 0x100;
    }
    if (size > 0x10)
        digits += 1;
    return qMax(digits, m_minimumAddressWidth);
}

void HexView::setAddressWidth(int minimumDigits)
{
    m_minimumAddressWidth = minimumDigits;
    adjust();
    setCursorPosition(m_cursorPosition);
    viewport()->update();
}

void HexView::setAsciiArea(bool shown)
{
    // The cursor cannot stay in an area that is no longer drawn, so it goes back to the digits.
    if (!shown)
        m_cursorInAsciiArea = false;
    m_asciiArea = shown;
    adjust();
    setCursorPosition(m_cursorPosition);
    viewport()->update();
}

void HexView::setBytesPerLine(int count)
{
    m_bytesPerLine = qMax(1, count);
    // Each byte takes two digits and a blank, with no blank after the last: 16 bytes take 47
    // characters. At least one byte per line is kept, as rows are found by dividing by it.
    m_hexCharsPerLine = m_bytesPerLine * 3 - 1;
    adjust();
    setCursorPosition(m_cursorPosition);
    viewport()->update();
}

// Only the drawing changes: m_hexShown stays in lower case, and so does copied text.
void HexView::setHexCaps(bool upperCase)
{
    if (m_hexCaps == upperCase)
        return;
    m_hexCaps = upperCase;
    viewport()->update();
}

// Switching it off keeps the row length last worked out.
void HexView::setDynamicBytesPerLine(bool dynamic)
{
    m_dynamicBytesPerLine = dynamic;
    applyDynamicBytesPerLine();
    adjust();
}

void HexView::applyDynamicBytesPerLine()
{
    if (!m_dynamicBytesPerLine)
        return;
    int fixedWidth = m_addressDigits * m_charWidth + m_addressGap + m_hexGap;
    if (m_asciiArea)
        fixedWidth += m_asciiGap;
    // A byte takes 3 characters, or 4 with its character on the right, and the 1 added makes up
    // for the blank missing after the last byte. With characters 10 wide, 4 address digits and the
    // character area, the fixed part is 75; a viewport of 705 leaves 63 characters, and (63 + 1) /
    // 4 gives 16 bytes.
    const int count = ((viewport()->width() - fixedWidth) / m_charWidth + 1) / (m_asciiArea ? 4 : 3);
    m_bytesPerLine = qMax(1, count);
    m_hexCharsPerLine = m_bytesPerLine * 3 - 1;
}

// The one place where the layout is worked out, and safe to call again at any time in the sense
// that it starts from the font, the size and m_firstRow. The order counts: the digits place the
// areas, the rows shown limit the first row, and the first row decides which bytes are read and
// where the cursor goes.
void HexView::adjust()
{
    m_addressDigits = addressWidth();
    m_addressX = m_addressGap;
    m_hexAreaX = m_addressGap + m_addressDigits * m_charWidth + m_hexGap;
    m_asciiAreaX = m_hexAreaX + m_hexCharsPerLine * m_charWidth + m_asciiGap;
    int totalWidth = m_asciiAreaX;
    if (m_asciiArea)
        totalWidth += m_bytesPerLine * m_charWidth;

    horizontalScrollBar()->setRange(0, qMax(0, totalWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());

    m_rowsShown = qMax(0, (viewport()->height() - 4) / m_charHeight);
    const qint64 size = m_chunks->size();
    // Rows past what an int counts share the steps of the scroll bar.
    const qint64 lastRow = lastFirstRow();
    // Is 1 until the last row reaches the largest int. For a last row of 5,000,000,000 it is 3,
    // and the range set below ends at 1,666,666,667, which an int holds.
    m_rowsPerStep = lastRow / std::numeric_limits<int>::max() + 1;
    m_firstRow = qBound(qint64(0), m_firstRow, lastRow);
    {
        // Without the blocker setValue would come back through onScrollBarMoved, which would
        // replace the exact first row with a multiple of m_rowsPerStep.
        const QSignalBlocker blocker(verticalScrollBar());
        verticalScrollBar()->setRange(0, int((lastRow + m_rowsPerStep - 1) / m_rowsPerStep));
        verticalScrollBar()->setPageStep(int(qMax(qint64(1), m_rowsShown / m_rowsPerStep)));
        // Rounded up, so that the bar leaves its top as soon as the first row is not 0.
        verticalScrollBar()->setValue(int((m_firstRow + m_rowsPerStep - 1) / m_rowsPerStep));
    }

    m_firstByteShown = m_firstRow * m_bytesPerLine;
    m_lastByteShown = qMin(m_firstByteShown + qint64(m_rowsShown) * m_bytesPerLine - 1, size - 1);
    readBuffers();
    setCursorPosition(m_cursorPosition);
}

// The 1 added is for the row the cursor stands in behind the last byte. With 256 bytes, 16 to a
// row and 10 rows shown the result is 7, so rows 7 to 16 are in view and row 16 is empty.
qint64 HexView::lastFirstRow() const
{
    return qMax(qint64(0), m_chunks->size() / m_bytesPerLine + 1 - m_rowsShown);
}

void HexView::scrollToRow(qint64 row)
{
    m_firstRow = qBound(qint64(0), row, lastFirstRow());
    adjust();
}

void HexView::onScrollBarMoved(int value)
{
    // The end of the bar is the last row, however the steps divide.
    const QScrollBar* bar = verticalScrollBar();
    scrollToRow(value == bar->maximum() ? lastFirstRow() : qint64(value) * m_rowsPerStep);
}

// Reads one row more than fits whole, for the row cut off at the bottom edge. m_hexShown holds two
// digits for each byte of m_dataShown, so byte i has its digits at 2 * i.
void HexView::readBuffers()
{
    m_dataShown = m_chunks->data(m_firstByteShown, m_lastByteShown - m_firstByteShown + m_bytesPerLine + 1);
    m_hexShown = m_dataShown.toHex();
}

void HexView::refresh()
{
    ensureVisible();
    readBuffers();
}

// The cursor and the selection are set before the scroll, whose adjust then works with the new
// cursor and not one left from earlier data.
void HexView::init()
{
    setAddressOffset(0);
    resetSelection(0);
    setCursorPosition(0);
    scrollToRow(0);
}

// Takes a position in digits and limits it to 0 up to twice the size, so callers may pass results
// that overshoot. With 16 bytes to a row, position 37 is the second digit of byte 18: x is 5, and
// (5 / 2) * 3 + 5 % 2 puts the cursor 7 characters into the digits.
void HexView::setCursorPosition(qint64 position)
{
    viewport()->update(m_cursorRect);
    position = qMax<qint64>(0, qMin(position, 2 * m_chunks->size()));
    m_cursorByte = position / 2;
    // A cursor far out of view stays just outside it.
    const qint64 row = qBound(qint64(-1), (m_cursorByte - m_firstByteShown) / m_bytesPerLine, qint64(m_rowsShown) + 1);
    m_cursorY = int(row + 1) * m_charHeight;
    const int x = int(position % (2 * m_bytesPerLine));
    if (m_cursorInAsciiArea) {
        m_cursorX = (x / 2) * m_charWidth + m_asciiAreaX;
        // Among the characters a byte is one step, so the position falls back to the byte's first
        // digit.
        position -= position % 2;
    } else {
        m_cursorX = ((x / 2) * 3 + x % 2) * m_charWidth + m_hexAreaX;
    }
    m_cursorRect = QRect(m_cursorX - horizontalScrollBar()->value(), m_cursorY - m_charHeight + 4, m_cursorWidth,
                         m_charHeight);
    m_cursorPosition = position;
    viewport()->update(m_cursorRect);
}

// Turns a point of the viewport into a position in digits, or -1 outside both areas. It also notes
// which area was hit, so it must run before setCursorPosition, which places the cursor by that.
// With characters 10 wide, a point 70 into the digits gives 140 / 30, or 4: the first digit of the
// third byte. The result may lie past the data.
qint64 HexView::cursorPosition(const QPoint& point)
{
    const int x = point.x() + horizontalScrollBar()->value();
    const int y = point.y() - 3;
    const qint64 rowOffset = qint64(y / m_charHeight) * 2 * m_bytesPerLine;
    if (x >= m_hexAreaX && x < m_hexAreaX + (m_hexCharsPerLine + 1) * m_charWidth) {
        m_cursorInAsciiArea = false;
        return 2 * m_firstByteShown + (2 * (x - m_hexAreaX)) / (3 * m_charWidth) + rowOffset;
    }
    if (m_asciiArea && x >= m_asciiAreaX && x < m_asciiAreaX + (m_bytesPerLine + 1) * m_charWidth) {
        m_cursorInAsciiArea = true;
        return 2 * m_firstByteShown + (2 * (x - m_asciiAreaX)) / m_charWidth + rowOffset;
    }
    return -1;
}

void HexView::resetSelection()
{
    m_selectionBegin = m_selectionAnchor;
    m_selectionEnd = m_selectionAnchor;
}

// Starts an empty selection at the byte of the position and makes that byte the anchor for
// setSelection.
void HexView::resetSelection(qint64 position)
{
    const qint64 byte = position < -1 ? 0 : qMin(position / 2, m_chunks->size());
    m_selectionAnchor = byte;
    m_selectionBegin = byte;
    m_selectionEnd = byte;
}

// Selects from the anchor to the byte of the position, both included, while m_selectionEnd is one
// past the last. With the anchor at 5, byte 8 gives 5 to 9 and byte 2 gives 2 to 6. Positions
// below zero count as byte 0.
void HexView::setSelection(qint64 position)
{
    const qint64 byte = position < -1 ? 0 : qMin(position / 2, m_chunks->size());
    if (m_selectionAnchor > byte) {
        m_selectionBegin = byte;
        m_selectionEnd = m_selectionAnchor + 1;
    } else {
        m_selectionBegin = m_selectionAnchor;
        m_selectionEnd = byte + 1;
    }
}

// Breaks after 32 digits, which is 16 bytes, whatever the row length on screen: 40 bytes give
// lines of 32, 32 and 16 digits. The space reserved counts the line breaks as well.
QString HexView::selectedHexText() const
{
    const QByteArray hex = m_chunks->data(m_selectionBegin, m_selectionEnd - m_selectionBegin).toHex();
    QString text;
    text.reserve(hex.size() + hex.size() / 32);
    for (qsizetype i = 0; i < hex.size(); i += 32) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QString::fromLatin1(hex.mid(i, 32));
    }
    return text;
}

// Scrolls only as far as needed. With 16 bytes to a row, 10 rows and the first byte at 0, position
// 340 is in row 10, so row 1 becomes the first. A cursor already in the last whole row passes the
// test too, but works out to the same first row. m_cursorX does not include the scroll offset and
// so compares directly with the bar's value.
void HexView::ensureVisible()
{
    QScrollBar* horizontal = horizontalScrollBar();
    if (m_cursorPosition < 2 * m_firstByteShown)
        scrollToRow(m_cursorPosition / 2 / m_bytesPerLine);
    if (m_cursorPosition > 2 * (m_firstByteShown + qint64(m_rowsShown - 1) * m_bytesPerLine))
        scrollToRow(m_cursorPosition / 2 / m_bytesPerLine - m_rowsShown + 1);
    if (m_cursorX < horizontal->value())
        horizontal->setValue(m_cursorX);
    if (m_cursorX + m_charWidth > horizontal->value() + viewport()->width())
        horizontal->setValue(m_cursorX + m_charWidth - viewport()->width());
    viewport()->update();
}

// The colours are kept in members, so event calls this again when the palette changes.
void HexView::updateColors()
{
    const QPalette& pal = palette();
    m_addressAreaColor = pal.color(QPalette::Window);
    m_selectionColor = pal.color(QPalette::Highlight);
    m_selectionPen = QPen(pal.color(QPalette::HighlightedText));
    viewport()->update();
}

// Returns whether the key was one of its own; keyPressEvent passes on the others. The targets may
// lie outside the data, as setCursorPosition and setSelection limit them. With a line of 32 digits
// and the cursor at 37, the end of the line is 37 + 32 - 5 - 1, or 63.
bool HexView::moveOrSelect(QKeyEvent* event)
{
    const qint64 c = m_cursorPosition;
    const qint64 line = 2 * qint64(m_bytesPerLine);
    const qint64 size = m_chunks->size();
    const qint64 step = m_cursorInAsciiArea ? 2 : 1;
    const qint64 page = qint64(qMax(0, m_rowsShown - 1)) * line;
    const qint64 selectPage = qint64(qMax(0, viewport()->height() / m_charHeight - 1)) * line;

    // The rows the view scrolls by with the move, as a scroll bar steps for
    // the same key: a row, a page, or to an end.
    constexpr qint64 none = 0;
    // The two extremes serve as marks and must never be added to m_firstRow, which would overflow;
    // the loop handles them before the plain row counts.
    constexpr qint64 toStart = std::numeric_limits<qint64>::min();
    constexpr qint64 toEnd = std::numeric_limits<qint64>::max();
    struct Move
    {
        QKeySequence::StandardKey key;
        qint64 position;
        qint64 rows;
    };
    const qint64 pageRows = qMax(1, m_rowsShown);
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, c + step, none},
        {QKeySequence::MoveToPreviousChar, c - step, none},
        {QKeySequence::MoveToEndOfLine, c + line - c % line - 1, none},
        {QKeySequence::MoveToStartOfLine, c - c % line, none},
        {QKeySequence::MoveToPreviousLine, c - line, -1},
        {QKeySequence::MoveToNextLine, c + line, 1},
        {QKeySequence::MoveToNextPage, c + page, pageRows},
        {QKeySequence::MoveToPreviousPage, c - page, -pageRows},
        {QKeySequence::MoveToEndOfDocument, 2 * size, toEnd},
        {QKeySequence::MoveToStartOfDocument, 0, toStart},
    };
    for (const Move& move : moves) {
        if (event->matches(move.key)) {
            setCursorPosition(move.position);
            // Uses the member and not the target from the table, since setCursorPosition has
            // limited it by now.
            resetSelection(m_cursorPosition);
            if (move.rows == toStart || move.rows == toEnd)
                scrollToRow(move.rows == toStart ? 0 : lastFirstRow());
            else if (move.rows != none)
                scrollToRow(m_firstRow + move.rows);
            return true;
        }
    }

    if (event->matches(QKeySequence::SelectAll)) {
        resetSelection(0);
        setSelection(2 * size + 1);
        return true;
    }
    if (event->matches(QKeySequence::SelectPreviousChar)) {
        setSelection(c - 2);
        setCursorPosition(c - 2);
        return true;
    }
    const Move selections[] = {
        {QKeySequence::SelectNextChar, c + 2, false},
        {QKeySequence::SelectEndOfLine, c + line - c % line - 1, false},
        {QKeySequence::SelectStartOfLine, c - c % line, false},
        {QKeySequence::SelectPreviousLine, c - line, false},
        {QKeySequence::SelectNextLine, c + line, false},
        {QKeySequence::SelectNextPage, c + selectPage, false},
        {QKeySequence::SelectPreviousPage, c - selectPage, false},
        {QKeySequence::SelectEndOfDocument, 2 * size, false},
        {QKeySequence::SelectStartOfDocument, 0, false},
    };
    for (const Move& selection : selections) {
        if (event->matches(selection.key)) {
            setCursorPosition(selection.position);
            setSelection(selection.position);
            return true;
        }
    }

    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    return false;
}

void HexView::copySelection()
{
    // A selection of everything reaches one past the last byte.
    const qint64 selected = qMin(m_selectionEnd, m_chunks->size()) - m_selectionBegin;
    // Checked before the text is built, because the copy takes two characters for each byte and a
    // selection can span the whole file.
    if (selected > copyLimit) {
        WidgetUtils::warning(this, tr("The selection of %1 is too large to be copied as text. Select at most %2.")
                                       .arg(CorePreferences::formatSize(selected),
                                            CorePreferences::formatSize(copyLimit)));
        return;
    }
    QApplication::clipboard()->setText(selectedHexText());
}

void HexView::keyPressEvent(QKeyEvent* event)
{
    if (!moveOrSelect(event)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The keys above may have moved the cursor out of view, so the view follows it and reads the
    // rows again.
    refresh();
}

// A press outside both areas leaves cursor and selection as they are. Otherwise the byte hit
// becomes the anchor from which mouseMoveEvent extends the selection.
void HexView::mousePressEvent(QMouseEvent* event)
{
    viewport()->update();
    const qint64 position = cursorPosition(event->position().toPoint());
    if (position >= 0) {
        resetSelection(position);
        setCursorPosition(position);
    }
}

void HexView::mouseMoveEvent(QMouseEvent* event)
{
    // A move without a button held is no drag and must not change the selection.
    if (event->buttons() == Qt::NoButton)
        return;
    viewport()->update();
    const qint64 position = cursorPosition(event->position().toPoint());
    if (position >= 0) {
        setCursorPosition(position);
        setSelection(position);
    }
}

void HexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Comes before adjust, which places the character area by the length of the row.
    applyDynamicBytesPerLine();
    adjust();
}

bool HexView::focusNextPrevChild(bool next)
{
    if (next == m_cursorInAsciiArea)
        return QAbstractScrollArea::focusNextPrevChild(next);
    return true;
}

bool HexView::event(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        updateColors();
    return QAbstractScrollArea::event(event);
}

void HexView::paintEvent(QPaintEvent* event)
{
    if (event->rect() == m_cursorRect)
        return;
    QPainter painter(viewport());
    const QPalette& pal = viewport()->palette();
    const int h = horizontalScrollBar()->value();
    const int cw = m_charWidth;
    const int ch = m_charHeight;

    painter.fillRect(event->rect(), pal.color(QPalette::Base));
    painter.fillRect(QRect(-h - 1, -1, m_hexAreaX - m_addressGap, viewport()->height()), m_addressAreaColor);

    painter.setPen(pal.color(QPalette::WindowText));
    // The loop runs up to and including this count, so a row that is only partly filled, or the
    // empty one behind the last byte, gets its address. Without data the address of the first row
    // still shows.
    const qint64 rows = m_dataShown.size() / m_bytesPerLine;
    for (qint64 row = 0; row <= rows; ++row) {
        const qint64 address = m_firstByteShown + row * m_bytesPerLine + m_addressOffset;
        painter.drawText(m_addressX - h, int(row + 1) * ch,
                         QStringLiteral("%1").arg(address, m_addressDigits, 16, QLatin1Char('0')));
    }

    painter.setBackgroundMode(Qt::TransparentMode);
    const QByteArray hex = m_hexCaps ? m_hexShown.toUpper() : m_hexShown;
    // Includes the row cut off at the bottom, for which readBuffers fetched the extra bytes.
    for (int row = 0; row <= m_rowsShown; ++row) {
        const int y = (row + 1) * ch;
        for (int column = 0; column < m_bytesPerLine; ++column) {
            const qsizetype index = qsizetype(row) * m_bytesPerLine + column;
            if (index >= m_dataShown.size())
                break;
            QColor color = pal.color(QPalette::Base);
            painter.setPen(pal.color(QPalette::WindowText));
            const qint64 position = m_firstByteShown + index;
            const int x = m_hexAreaX - h + 3 * cw * column;
            if (position >= m_selectionBegin && position < m_selectionEnd) {
                color = m_selectionColor;
                // Three characters wide, so that the blanks between selected bytes are coloured
                // too and the selection looks unbroken.
                painter.fillRect(QRect(x, y - ch + m_selectionOffset, 3 * cw, ch), color);
                painter.setPen(m_selectionPen);
            }
            painter.drawText(x + cw / 2, y, QString::fromLatin1(hex.mid(index * 2, 2)));
            if (m_asciiArea) {
                const int asciiX = m_asciiAreaX - h + cw * column;
                painter.fillRect(QRect(asciiX, y - ch + m_selectionOffset, cw, ch), color);
                const uchar byte = uchar(m_dataShown.at(index));
                // Control characters show as a dot; any other byte is drawn as the Latin-1
                // character of its value, so 0x41 gives A and 0xE9 gives é.
                painter.drawText(asciiX, y, byte < 0x20 ? QStringLiteral(".") : QString(QChar(byte)));
            }
        }
    }
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(pal.color(QPalette::WindowText));
}

}
