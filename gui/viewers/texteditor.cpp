/*
 * Edits plain text beside a strip of line numbers and limits how much of a file it takes in.
 * openFile() decodes a bounded beginning of the file and makes the editor read-only when the
 * decoding reports a problem or the text is cut. The strip is a child widget that leaves its work
 * to the editor, which gives its width, scrolls it and paints its numbers, while a left margin of
 * the viewport makes room for it. Being read-only also switches off the highlight of the current
 * line and the changes made by the keys handled here.
 */
#include "gui/viewers/texteditor.h"

#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/widgetutils.h"
#include "gui/viewers/localfile.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace OB {

namespace {

// Paints its own frame first and lets the editor draw the numbers inside it. The editor is its
// parent, so the pointer stays valid as long as the strip lives.
class LineNumberArea : public QFrame
{
public:
    explicit LineNumberArea(TextEditor* editor) : QFrame(editor), m_editor(editor)
    {
        setFrameStyle(QFrame::StyledPanel);
        setProperty("lineNumberArea", true);
    }

    QSize sizeHint() const override { return QSize(m_editor->lineNumberAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        m_editor->lineNumberAreaPaintEvent(event);
    }

private:
    TextEditor* m_editor;
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

}

// The cursor is a copy, so the caller's does not move. The selection grows from the start of the
// line to the first character that is no blank; a line of blanks alone gives an empty string.
QString getLineIndent(QTextCursor cursor)
{
    cursor.movePosition(QTextCursor::StartOfBlock);
    while (!cursor.atBlockEnd()) {
        const QChar c = cursor.document()->characterAt(cursor.position());
        if (!isBlank(c))
            return cursor.selectedText();
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    return QString();
}

TextEditor::TextEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setFont(Preferences::fixedWidthFont());
    m_lineNumberArea = new LineNumberArea(this);
    m_lineNumberArea->installEventFilter(this);

    connect(this, &QPlainTextEdit::blockCountChanged, this, &TextEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &TextEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TextEditor::highlightCurrentLine);
    connect(this, &QPlainTextEdit::selectionChanged, this, &TextEditor::highlightCurrentLine);
    verticalScrollBar()->setAutoFillBackground(true);
    verticalScrollBar()->setBackgroundRole(QPalette::Base);

    updateLineNumberAreaWidth();
    highlightCurrentLine();
    setProperty("textEditor", true);
    updateTabStopDistance();
}

void TextEditor::openFile(const QString& fileName)
{
    LocalFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Enough bytes for one character more than the limit in any encoding
    // (four bytes a character in UTF-32), with a byte-order mark.
    const qint64 readLimit = 4 * (maxLoadedCharacters + 1) + 4;
    const QByteArray bytes = file.read(readLimit);
    // The second argument tells whether the bytes reach the end of the file: a read shorter than
    // the limit does, and one that fills it does only if nothing is left.
    TextFileFormat::Decoded decoded = m_fileFormat.decode(bytes, bytes.size() < readLimit || file.atEnd());
    QString text = std::move(decoded.text);
    m_loadProblem = decoded.problem;
    if (m_loadProblem != TextFileFormat::Problem::None)
        makeReadOnly();
    if (text.size() > maxLoadedCharacters) {
        text.truncate(maxLoadedCharacters);
        // The cut may fall between the two halves of a surrogate pair; the lone first half is
        // dropped.
        if (text.back().isHighSurrogate())
            text.chop(1);
        m_cut = true;
        makeReadOnly();
        ScopedCursorOverride arrow(Qt::ArrowCursor);
        WidgetUtils::information(
            this, tr("Ombrix currently does not support viewing of large files. The view will be curtailed and the "
                     "file will not be editable. This limitation will be removed in future versions."));
    }
    setPlainText(text);
}

void TextEditor::makeReadOnly()
{
    setReadOnly(true);
    // Still moved through and selected from the keyboard.
    setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByKeyboard);
    highlightCurrentLine();
}

void TextEditor::allowEditing()
{
    // A cut text stays read-only, since the editor holds only the beginning of the file. A
    // decoding problem alone can be overridden here.
    if (m_cut)
        return;
    setReadOnly(false);
    highlightCurrentLine();
}

int TextEditor::lineNumberAreaWidth() const
{
    int digits = 1;
    // Each division by 10 adds a digit: 1234 goes to 123, 12 and 1, which makes 4. Two spaces of
    // room are added to the digits.
    for (int count = qMax(1, blockCount()); count >= 10; count /= 10)
        ++digits;
    const QFontMetrics metrics(font());
    return digits * metrics.horizontalAdvance(QLatin1Char('9')) + 2 * metrics.horizontalAdvance(QLatin1Char(' '));
}

void TextEditor::setLineNumbersVisible(bool visible)
{
    m_lineNumberArea->setVisible(visible);
    updateLineNumberAreaWidth();
}

void TextEditor::updateLineNumberAreaWidth()
{
    // The strip starts at the editor's outer edge but the margin starts inside the frame, so the
    // frame's width is taken off. A new margin resizes the viewport, and resizeEvent() then gives
    // the strip its new width.
    setViewportMargins(lineNumberAreaWidth() - frameWidth(), 0, 0, 0);
}

void TextEditor::updateLineNumberArea(const QRect& rect, int dy)
{
    if (dy != 0)
        m_lineNumberArea->scroll(0, dy);
    else
        m_lineNumberArea->update(0, rect.y(), m_lineNumberArea->width(), rect.height());
}

void TextEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    m_lineNumberArea->setGeometry(0, 0, lineNumberAreaWidth(), height());
}

void TextEditor::lineNumberAreaPaintEvent(QPaintEvent* event)
{
    auto* area = static_cast<QFrame*>(m_lineNumberArea);
    QPainter painter(area);
    const int frame = area->frameWidth();
    painter.setClipRect(area->rect().adjusted(frame, frame, -frame, -frame));
    painter.setPen(palette().color(QPalette::Text));

    // Walks down from the first visible block, each block's bottom serving as the next one's top,
    // until the area to repaint ends. Hidden blocks get no number drawn but still count, so the
    // numbers match the document's lines.
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    const int lineHeight = QFontMetrics(QApplication::font()).height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.drawText(0, top, area->width(), lineHeight, Qt::AlignRight,
                             QString::number(number + 1) + QLatin1Char(' '));
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}

void TextEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(palette().color(QPalette::AlternateBase));
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = textCursor();
        selection.cursor.clearSelection();
        selections.append(selection);
    }
    setExtraSelections(selections);
}

void TextEditor::updateTabStopDistance()
{
    setTabStopDistance(m_tabWidth * QFontMetricsF(font()).averageCharWidth());
}

bool TextEditor::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateLineNumberAreaWidth();
        updateTabStopDistance();
    }
    return QPlainTextEdit::event(event);
}

bool TextEditor::eventFilter(QObject* object, QEvent* event)
{
    // The wheel over the numbers scrolls the text.
    if (object == m_lineNumberArea && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    return QPlainTextEdit::eventFilter(object, event);
}

void TextEditor::unindentSelection()
{
    const QTextCursor current = textCursor();
    QTextCursor cursor = current;
    cursor.setPosition(current.selectionStart());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.beginEditBlock();
    // A selection that ends at the very start of a line leaves that line alone. The end is read
    // anew in each round because the deletions move it.
    while (cursor.position() < textCursor().selectionEnd()) {
        const QChar c = document()->characterAt(cursor.position());
        if (c == QLatin1Char('\t')) {
            cursor.deleteChar();
        } else {
            // Takes up to four spaces: a line with six keeps two, and one with two loses both. The
            // cursor stays in place while the text moves up to it.
            for (int i = 0; i < 4 && document()->characterAt(cursor.position()) == QLatin1Char(' '); ++i)
                cursor.deleteChar();
        }
        // In the last block the cursor cannot move on; without the break the same line would be
        // unindented again.
        if (!cursor.movePosition(QTextCursor::NextBlock))
            break;
    }
    cursor.endEditBlock();
}

void TextEditor::indentSelection()
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(textCursor().selectionStart());
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.beginEditBlock();
    // Each tab pushes the end of the selection one further. For "abcd" and "efghi", selected from
    // 0 to 10, the first tab makes the end 11 and the second line starts at 6, so it gets its tab
    // too.
    while (cursor.position() < textCursor().selectionEnd()) {
        cursor.insertText(QStringLiteral("\t"));
        if (!cursor.movePosition(QTextCursor::NextBlock))
            break;
    }
    cursor.endEditBlock();
}

void TextEditor::moveToLineStart(bool keepAnchor)
{
    QTextCursor cursor = textCursor();
    const int indent = int(getLineIndent(cursor).size());
    const int column = cursor.positionInBlock();
    const auto mode = keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    cursor.movePosition(QTextCursor::StartOfBlock, mode);
    // Home switches between the first character after the indent and the start of the line. With
    // an indent of 4, column 7 or 0 goes to 4, and column 4 goes to 0.
    if (indent != column)
        cursor.movePosition(QTextCursor::Right, mode, indent);
    setTextCursor(cursor);
}

void TextEditor::keyPressEvent(QKeyEvent* event)
{
    // The cut-off view of a large file only moves and selects.
    const bool editable = !isReadOnly();
    // Shift+Tab, and Tab over a selection, are accepted even when read-only, so they do nothing
    // there and do not reach the base class. Tab without a selection goes on to it.
    switch (event->key()) {
    case Qt::Key_Backtab:
        if (editable)
            unindentSelection();
        event->accept();
        return;
    case Qt::Key_Home:
        moveToLineStart(event->modifiers().testFlag(Qt::ShiftModifier));
        event->accept();
        return;
    case Qt::Key_Tab:
        if (textCursor().hasSelection()) {
            if (editable)
                indentSelection();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }

    // The base class breaks the line first, so the line above the cursor is the one just left, and
    // its indent is copied to the new line. After "    foo" the new line starts with four spaces.
    QPlainTextEdit::keyPressEvent(event);
    if (editable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        QTextCursor above = textCursor();
        if (above.movePosition(QTextCursor::Up))
            textCursor().insertText(getLineIndent(above));
    }
}

}
