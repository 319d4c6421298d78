#pragma once

#include "gui/viewers/localfile.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QPen>

namespace OB {

class Chunks;

// Read-only bytes of a file: addresses, hexadecimal pairs and characters.
// Only the rows in view are read, so files of any size show at once; past
// the rows a scroll bar can count, one of its steps stands for several rows.
class HexView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // The most bytes copied as text: their text takes six times their size.
    static constexpr qint64 copyLimit = 16 * 1024 * 1024;

    explicit HexView(QWidget* parent);

    bool openFile(const QString& fileName);
    // False when the device cannot be opened for reading; it then shows empty.
    bool setData(QIODevice& device);
    bool setData(const QByteArray& data);
    QByteArray data() const;

    void setFont(const QFont& font);

    qint64 addressOffset() const { return m_addressOffset; }
    void setAddressOffset(qint64 offset);
    // The number of address digits in use (at least the minimum).
    int addressWidth() const;
    void setAddressWidth(int minimumDigits);
    bool asciiArea() const { return m_asciiArea; }
    void setAsciiArea(bool shown);
    int bytesPerLine() const { return m_bytesPerLine; }
    void setBytesPerLine(int count);
    bool hexCaps() const { return m_hexCaps; }
    void setHexCaps(bool upperCase);
    bool dynamicBytesPerLine() const { return m_dynamicBytesPerLine; }
    void setDynamicBytesPerLine(bool dynamic);

    // In half bytes: 2 × byte, + 1 on the byte's second digit.
    qint64 cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(qint64 position);

    qint64 selectionBegin() const { return m_selectionBegin; }
    qint64 selectionEnd() const { return m_selectionEnd; }
    // The selected bytes as the clipboard receives them.
    QString selectedHexText() const;
    // The first byte of the top row.
    qint64 firstByteShown() const { return m_firstByteShown; }

public slots:
    void adjust();
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    void init();
    void readBuffers();
    void ensureVisible();
    void updateColors();
    void updateMetrics();
    void applyDynamicBytesPerLine();
    qint64 cursorPosition(const QPoint& point);
    void resetSelection();
    void resetSelection(qint64 position);
    void setSelection(qint64 position);
    bool moveOrSelect(QKeyEvent* event);
    void copySelection();
    qint64 lastFirstRow() const;
    // Makes the row the top one and sets the scroll bar to it.
    void scrollToRow(qint64 row);
    void onScrollBarMoved(int value);

    int m_charWidth = 0;
    int m_charHeight = 0;
    int m_hexAreaX = 0;
    int m_addressX = 0;
    int m_asciiAreaX = 0;
    int m_addressGap = 0;
    int m_hexGap = 0;
    int m_asciiGap = 0;
    int m_cursorWidth = 0;
    int m_selectionOffset = 0;
    int m_cursorX = 0;
    int m_cursorY = 0;
    qint64 m_selectionBegin = 0;
    qint64 m_selectionEnd = 0;
    qint64 m_selectionAnchor = 0;
    qint64 m_firstByteShown = 0;
    qint64 m_lastByteShown = 0;
    qint64 m_cursorByte = 0;
    QColor m_addressAreaColor;
    int m_minimumAddressWidth = 4;
    bool m_asciiArea = true;
    qint64 m_addressOffset = 0;
    int m_bytesPerLine = 16;
    int m_hexCharsPerLine = 47;
    QColor m_selectionColor;
    QPen m_selectionPen;
    bool m_hexCaps = false;
    bool m_dynamicBytesPerLine = false;
    bool m_cursorInAsciiArea = false;
    int m_addressDigits = 4;
    LocalFile m_file;
    QBuffer m_buffer;
    Chunks* m_chunks;
    qint64 m_cursorPosition = 0;
    QRect m_cursorRect;
    QByteArray m_dataCopy;
    QByteArray m_dataShown;
    QByteArray m_hexShown;
    int m_rowsShown = 0;
    // The top row; the vertical scroll bar's value times the rows per step.
    qint64 m_firstRow = 0;
    qint64 m_rowsPerStep = 1;
};

}
