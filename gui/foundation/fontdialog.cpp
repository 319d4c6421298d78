/*
 * Lets the user pick a family and one of its styles while a sample text shows the result. Control
 * runs one way: a new family refills the style list and picks a style, and either change ends in
 * updateSample(), which builds the font from the two current items. The sample widget holds the
 * working result, and accept() reads the chosen font back from it. The helpers that refill or
 * select styles block the list's signals, so their caller has to update the sample afterwards.
 */
#include "gui/foundation/fontdialog.h"

#include "core/paths/texts.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QListWidget>
#include <QPlainTextEdit>

namespace OB {

namespace {

// Stacks a title above a widget. The returned layout has no parent yet; the caller must add it to
// another layout, which then owns it.
QBoxLayout* column(QWidget* parent, const QString& title, QWidget* widget)
{
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::small());
    layout->addWidget(new LineLabel(title, parent));
    layout->addWidget(widget);
    return layout;
}

}

FontDialog::FontDialog(const QFont& font, bool fixedPitchOnly, QWidget* parent)
    : Dialog(QStringLiteral("select_font"), parent)
    , m_families(new QListWidget(this))
    , m_styles(new QListWidget(this))
    , m_sample(new QPlainTextEdit(this))
{
    m_sample->setReadOnly(true);
    m_sample->setPlainText(QStringLiteral(
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore "
        "et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut "
        "aliquip ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum "
        "dolore eu fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in culpa qui "
        "officia deserunt mollit anim id est laborum."));

    auto* lists = new QHBoxLayout();
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(Spacing::small());
    lists->addLayout(column(this, tr("Font"), m_families));
    lists->addLayout(column(this, tr("Style"), m_styles));
    layout()->addLayout(lists);
    layout()->addLayout(column(this, tr("Sample"), m_sample));
    layout()->addWidget(createButtonBox(new PushButton(Texts::get(Texts::Id::Ok), this),
                                        new PushButton(Texts::get(Texts::Id::Cancel), this)));

    for (const QString& family : QFontDatabase::families()) {
        if (!fixedPitchOnly || QFontDatabase::isFixedPitch(family))
            m_families->addItem(family);
    }
    {
        const QSignalBlocker blocker(m_families);
        const QList<QListWidgetItem*> matches = m_families->findItems(font.family(), Qt::MatchExactly);
        if (!matches.isEmpty()) {
            m_families->setCurrentItem(matches.first());
            m_families->scrollToItem(matches.first(), QAbstractItemView::PositionAtTop);
        }
    }
    WindowSizePersistor::watchSize(this, 0.3, 0.3);

    // The order matters: a style can be selected only once the list is filled, and the sample
    // reads the current items of both lists.
    fillFontStyles(font.family());
    setCurrentFontStyle(font);
    updateSample();

    // Connected last, so that filling and selecting above does not run the handlers.
    connect(m_families, &QListWidget::currentRowChanged, this, &FontDialog::onFontChanged);
    connect(m_styles, &QListWidget::currentRowChanged, this, &FontDialog::updateSample);
}

void FontDialog::accept()
{
    // Taken from the sample, so the font handed out is the one the user saw.
    m_font = m_sample->font();
    Dialog::accept();
}

void FontDialog::onFontChanged()
{
    const QListWidgetItem* item = m_families->currentItem();
    const QString family = item ? item->text() : QString();
    fillFontStyles(family);
    // A font made from the family alone carries no style name, so the style selected is the one
    // this font resolves to, not the one chosen for the previous family.
    setCurrentFontStyle(QFont(family));
    updateSample();
}

void FontDialog::fillFontStyles(const QString& family)
{
    // Clearing and refilling can change the current row, which would run updateSample() on a
    // half-built list.
    const QSignalBlocker blocker(m_styles);
    m_styles->clear();
    m_styles->addItems(QFontDatabase::styles(family));
}

void FontDialog::setCurrentFontStyle(const QFont& font)
{
    // The face the font resolves to, by the database's own name for it:
    // weight and italic alone cannot tell "Book" from "Oblique" or
    // "Condensed", since the database counts an oblique face as not italic.
    QString name = font.styleName();
    if (name.isEmpty()) {
        const QFontInfo info(font);
        // QFontInfo describes the font really used. If another family was substituted, its style
        // name says nothing about this family's styles and is ignored.
        if (info.family() == font.family())
            name = info.styleName();
    }
    // A single style is taken whatever its name; otherwise the name must match exactly.
    QListWidgetItem* chosen = m_styles->count() == 1 ? m_styles->item(0) : nullptr;
    for (int row = 0; row < m_styles->count() && !chosen; ++row) {
        if (m_styles->item(row)->text() == name)
            chosen = m_styles->item(row);
    }
    // Without a match no style is selected here, and updateSample() then sets the family only.
    if (!chosen)
        return;
    const QSignalBlocker blocker(m_styles);
    m_styles->setCurrentItem(chosen);
    m_styles->scrollToItem(chosen, QAbstractItemView::PositionAtTop);
}

// Replaces the whole font but reads family and point size from the old one, so the caller must set
// both first.
void FontDialog::setFontStyle(QFont& font, const QString& style)
{
    // The face itself, also its slant and width, which weight and italic miss.
    font = QFontDatabase::font(font.family(), style, font.pointSize());
}

void FontDialog::updateSample()
{
    QFont font;
    // Set before the style, because setFontStyle() carries this size over to the font it looks up.
    font.setPointSize(QApplication::font().pointSize());
    if (const QListWidgetItem* family = m_families->currentItem()) {
        font.setFamily(family->text());
        if (const QListWidgetItem* style = m_styles->currentItem())
            setFontStyle(font, style->text());
    }
    m_sample->setFont(font);
}

}
