/*
 * Pairs a path edit with a flat button whose click empties the edit and opens its list, so that
 * another folder can be picked without deleting the old one by hand.
 */
#include "gui/operations/targetdireditwidget.h"

#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/foundation/buttoniconupdater.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/spacing.h"
#include "gui/operations/pathlineedit.h"

#include <QHBoxLayout>

namespace OB {

TargetDirEditWidget::TargetDirEditWidget(QWidget* parent)
    : QWidget(parent)
    , m_lineEdit(new PathLineEdit(this))
    , m_button(new LineToolButton(this))
{
    m_button->setAutoRaise(true);
    Translator::install(m_button, [this] { m_button->setToolTip(tr("Change target folder")); });
    new ButtonIconUpdater(m_button, QStringLiteral("change-location.svg"), 1.0);
    QtUt::connect(m_button, &LineToolButton::clicked, this, &TargetDirEditWidget::onButtonClicked);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Spacing::normal());
    layout->addWidget(m_lineEdit);
    layout->addWidget(m_button);
}

void TargetDirEditWidget::onButtonClicked()
{
    // The old path is cleared before the list opens, so the popup starts from an empty field.
    m_lineEdit->clear();
    m_lineEdit->showPopup();
    // An auto-raised button would stay lit while the list holds the mouse.
    m_button->setAttribute(Qt::WA_UnderMouse, false);
    // Changing the attribute draws nothing by itself, so a repaint is asked for.
    m_button->update();
}

}
