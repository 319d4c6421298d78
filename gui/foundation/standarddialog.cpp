/*
 * Lays out a dialog as an icon beside a content area. The constructor builds this frame with both
 * parts empty; the icon setters fill the left side and setContent() the right.
 * setQuestionContent() is a ready-made content of text, optional details and a row of buttons, and
 * it ends in setContent() itself, so a dialog uses one or the other.
 */
#include "gui/foundation/standarddialog.h"

#include "gui/foundation/iconlabel.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/foundation/widthequalizer.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace OB {

StandardDialog::StandardDialog(const QString& helpContext, QWidget* parent)
    : Dialog(helpContext, parent)
    , m_iconLabel(new IconLabel(this))
    , m_content(new QWidget(this))
{
    setHeightFixed(true);
    m_iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* iconColumn = new QVBoxLayout();
    iconColumn->addWidget(m_iconLabel);
    // Takes up the spare height, so the icon stays at the top beside tall content.
    iconColumn->addStretch(1);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Spacing::large());
    row->addLayout(iconColumn);
    row->addWidget(m_content);
    layout()->addLayout(row);
}

void StandardDialog::setIcon(QStyle::StandardPixmap pixmap, double scale)
{
    m_iconLabel->setIcon(pixmap, scale);
}

void StandardDialog::setIcon(const QString& svgName, double scale)
{
    m_iconLabel->setStyledIcon(svgName, scale);
}

void StandardDialog::setImageIcon(const QString& fileName, double scale)
{
    m_iconLabel->setIcon(fileName, scale);
}

void StandardDialog::setInformationIcon()
{
    setIcon(QStyle::SP_MessageBoxInformation, 2);
}

void StandardDialog::setQuestionIcon()
{
    setIcon(QStyle::SP_MessageBoxQuestion, 3);
}

void StandardDialog::setWarningIcon()
{
    setIcon(QStyle::SP_MessageBoxWarning, 3);
}

void StandardDialog::setCriticalIcon()
{
    setIcon(QStyle::SP_MessageBoxCritical, 3);
}

void StandardDialog::setContent(QLayout* layout)
{
    // A widget takes only one layout: Qt refuses a second while the first is there, so this is
    // called once for a dialog.
    m_content->setLayout(layout);
}

void StandardDialog::setQuestionContent(const QString& question, QWidget* details, const QList<PushButton*>& buttons)
{
    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(new MultilineLabel(question, this));
    if (details)
        content->addWidget(details);
    // A style may report no spacing or a negative one, and then no gap is added.
    if (Spacing::large() > 0)
        content->addSpacing(Spacing::large());
    content->addStretch();

    // One equalizer is shared by all the buttons of the row.
    auto* equalizer = new WidthEqualizer(this);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    for (PushButton* button : buttons) {
        button->setWidthEqualizer(equalizer);
        row->addWidget(button);
    }
    content->addLayout(row);
    setContent(content);
}

}
