/*
 * Builds margin-free rows with gaps for tool windows, and keeps label and button texts translated
 * by handing Translator a callback that sets them.
 */
#include "gui/tools/toolwindowutils.h"

#include "core/services/translator.h"
#include "gui/foundation/spacing.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

namespace OB {

QHBoxLayout* ToolWindowUtils::newRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

void ToolWindowUtils::addGap(QHBoxLayout* row, int gap)
{
    if (gap > 0)
        row->addSpacing(gap);
}

void ToolWindowUtils::addGap(QHBoxLayout* row)
{
    addGap(row, Spacing::large());
}

void ToolWindowUtils::setTranslatedText(QLabel* label, std::function<QString()> text)
{
    // The callback owns the text function, so it can evaluate it afresh at each call after this
    // method has returned.
    Translator::install(label, [label, text = std::move(text)] { label->setText(text()); });
}

void ToolWindowUtils::setTranslatedText(QAbstractButton* button, std::function<QString()> text)
{
    Translator::install(button, [button, text = std::move(text)] { button->setText(text()); });
}

}
