#include "gui/foundation/elidedlabel.h"

#include "core/paths/texts.h"
#include "gui/foundation/preferences.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace OB {

namespace {

const QChar ellipsis(0x2026);

// Where the ellipsis of an elided line sits, and how many characters of the
// full line lie before and after it; -1 when the line was cut beyond
// recognition (too narrow for any character).
int ellipsisPosition(const QString& full, const QString& shown)
{
    int prefix = 0;
    while (prefix < shown.size() && prefix < full.size() && shown[prefix] == full[prefix])
        ++prefix;
    // The full text may itself hold an ellipsis character; the one added is
    // the last candidate whose tail matches the end of the full line.
    for (int p = qMin(prefix, int(shown.size()) - 1); p >= 0; --p) {
        if (shown[p] == ellipsis && full.endsWith(QStringView(shown).mid(p + 1)))
            return p;
    }
    return -1;
}

int mapInLine(const QString& full, const QString& shown, int position)
{
    if (full == shown)
        return position;
    const int p = ellipsisPosition(full, shown);
    if (p < 0)
        return position <= 0 ? 0 : int(full.size());
    if (position <= p)
        return position;
    return position + int(full.size() - shown.size());
}

}

ElidedLabel::ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
    : LineLabel(parent)
    , m_elideMode(mode)
{
    // File names are never read as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setText(text);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : ElidedLabel(text, Preferences::textElideMode.value(), parent)
{
}

ElidedLabel::ElidedLabel(QWidget* parent)
    : ElidedLabel(QString(), parent)
{
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : ElidedLabel(QString(), mode, parent)
{
}

void ElidedLabel::setText(const QString& text)
{
    m_fullText = text;
    m_fullTextWidth = -1;
    updateGeometry();
    updateElidedText();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    updateGeometry();
    updateElidedText();
}

void ElidedLabel::setAutomaticToolTip(bool on)
{
    if (!on && m_automaticToolTip)
        setToolTip(QString());
    m_automaticToolTip = on;
    updateToolTip();
}

// The size hints follow the full text alone, so a new width (every resize)
// must not ask the layouts above to run again.
void ElidedLabel::updateElidedText()
{
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    QStringList lines = m_fullText.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, m_elideMode, width);
    QLabel::setText(lines.join(QLatin1Char('\n')));
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    // Off, the tool tip is the owner's.
    if (m_automaticToolTip)
        setToolTip(isElided() ? m_fullText : QString());
}

int ElidedLabel::fullTextPosition(int shownPosition) const
{
    const QStringList shownLines = elidedText().split(QLatin1Char('\n'));
    const QStringList fullLines = m_fullText.split(QLatin1Char('\n'));
    int shownStart = 0;
    int fullStart = 0;
    for (int i = 0; i < shownLines.size() && i < fullLines.size(); ++i) {
        const int shownEnd = shownStart + int(shownLines[i].size());
        if (shownPosition <= shownEnd)
            return fullStart + mapInLine(fullLines[i], shownLines[i], shownPosition - shownStart);
        shownStart = shownEnd + 1;
        fullStart += int(fullLines[i].size()) + 1;
    }
    return int(m_fullText.size());
}

void ElidedLabel::copyTextToClipboard()
{
    QString text = m_fullText;
    if (hasSelectedText()) {
        const int start = selectionStart();
        const int end = start + int(selectedText().size());
        const int fullStart = fullTextPosition(start);
        text = m_fullText.mid(fullStart, fullTextPosition(end) - fullStart);
    }
    QApplication::clipboard()->setText(text);
}

QSize ElidedLabel::sizeHint() const
{
    if (m_fullTextWidth < 0)
        m_fullTextWidth = fontMetrics().horizontalAdvance(m_fullText);
    return QSize(m_fullTextWidth + 2, lineHeight());
}

QSize ElidedLabel::minimumSizeHint() const
{
    if (m_ellipsisWidth < 0)
        m_ellipsisWidth = fontMetrics().horizontalAdvance(QStringLiteral("..."));
    return QSize(m_ellipsisWidth + 2, lineHeight());
}

void ElidedLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyTextToClipboard();
        event->accept();
        return;
    }
    LineLabel::keyPressEvent(event);
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    LineLabel::resizeEvent(event);
    updateElidedText();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_fullTextWidth = -1;
        m_ellipsisWidth = -1;
    }
    LineLabel::changeEvent(event);
}

void ElidedLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(Texts::get(Texts::Id::CopyPath), this, &ElidedLabel::copyTextToClipboard);
    menu.exec(event->globalPos());
}

}
