/*
 * Builds a page of two buttons above a list view, and ticks or clears all rows through the model.
 * A subclass has to call setModel() before a button can be used, since m_model is null until then.
 */
#include "gui/preferences/filetypespage.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/preferences/filetypesmodel.h"

#include <QBoxLayout>

namespace OB {

FileTypesPage::FileTypesPage(QWidget* parent)
    : QWidget(parent)
{
    auto* equalizer = new WidthEqualizer(this);
    // Both buttons differ only in text and in the state they pass on, which the click handler
    // keeps by value.
    const auto makeButton = [this, equalizer](Texts::Id text, bool enabled) {
        auto* button = new PushButton(this);
        Translator::install(button, [button, text] { button->setText(Texts::get(text)); });
        button->setWidthEqualizer(equalizer);
        connect(button, &QPushButton::clicked, this, [this, enabled] { setAllEnabled(enabled); });
        return button;
    };
    PushButton* enableAll = makeButton(Texts::Id::EnableAll, true);
    PushButton* disableAll = makeButton(Texts::Id::DisableAll, false);

    // Made without a parent; adding it to the page's layout below gives it one.
    m_view = new ListView(true, false, nullptr);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(enableAll);
    buttons->addWidget(disableAll);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_view);
}

void FileTypesPage::setModel(FileTypesModel* model)
{
    m_model = model;
    m_view->setModel(model);
}

void FileTypesPage::setAllEnabled(bool enabled)
{
    // Goes through setChecked(), so each row also emits Preferences::changed().
    for (int row = 0; row < m_model->itemCount(); ++row)
        m_model->setChecked(row, enabled);
    // The model reports no row changes of its own.
    m_view->update();
}

}
