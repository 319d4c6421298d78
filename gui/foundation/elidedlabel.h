#pragma once

#include "gui/foundation/linelabel.h"

namespace OB {

// A one-line label (one per line feed of its text) that elides each line to
// its width, shows the full text as tool tip while elided and copies the full
// text, so a long path stays usable however narrow the label gets.
class ElidedLabel : public LineLabel
{
    Q_OBJECT

public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent);
    // The elide mode is the preference's value at construction.
    ElidedLabel(const QString& text, QWidget* parent);
    explicit ElidedLabel(QWidget* parent);
    ElidedLabel(Qt::TextElideMode mode, QWidget* parent);

    void setText(const QString& text);
    QString text() const { return m_fullText; }
    QString elidedText() const { return QLabel::text(); }
    bool isElided() const { return elidedText() != m_fullText; }

    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }

    // Off, the label's tool tip is left to its owner.
    void setAutomaticToolTip(bool on);
    bool automaticToolTip() const { return m_automaticToolTip; }

    // The selected part of the full text (a selected ellipsis stands for what
    // it hides), or all of it without a selection.
    void copyTextToClipboard();
    void updateElidedText();
    void updateToolTip();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A position in the text shown, as a position in the full text.
    int fullTextPosition(int shownPosition) const;

    QString m_fullText;
    // Widths of the full text and of "...", measured once per text and font:
    // layouts ask for the size hints many times.
    mutable int m_fullTextWidth = -1;
    mutable int m_ellipsisWidth = -1;
    Qt::TextElideMode m_elideMode;
    bool m_automaticToolTip = true;
};

}
