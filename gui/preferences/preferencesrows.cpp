/*
 * Builds parentless labels, check boxes and side-by-side rows whose texts follow the interface
 * language. The factories create a widget and pass it to bindText() or straight to
 * Translator::install(), with a closure that looks the text up anew whenever it runs. These
 * closures keep the raw context and source pointers, so callers must pass strings that outlive the
 * widget, such as literals.
 */
#include "gui/preferences/preferencesrows.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/preferences.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace OB {

FormLabel* PreferencesRows::label(const char* context, const char* source)
{
    auto* label = new FormLabel(nullptr);
    bindText(label, context, source);
    return label;
}

FormLabel* PreferencesRows::label(std::function<QString()> text)
{
    auto* label = new FormLabel(nullptr);
    Translator::install(label, [label, text = std::move(text)] { label->setText(text()); });
    return label;
}

FormLabel* PreferencesRows::experimentalLabel(const char* context, const char* source)
{
    return label([context, source] {
        // Both parts are looked up inside the closure, so they change language together. The
        // two-argument arg() fills both places in one pass, so a percent sign in the translated
        // label is not taken for a placeholder.
        return QStringLiteral("%1 (%2)").arg(QCoreApplication::translate(context, source),
                                              Texts::get(Texts::Id::Experimental));
    });
}

LineLabel* PreferencesRows::unitLabel(const char* context, const char* source)
{
    auto* label = new LineLabel(nullptr);
    bindText(label, context, source);
    return label;
}

void PreferencesRows::bindText(QLabel* label, const char* context, const char* source)
{
    Translator::install(label, [label, context, source] { label->setText(QCoreApplication::translate(context, source)); });
}

CheckBox* PreferencesRows::checkBox(const char* context, const char* source)
{
    auto* box = new CheckBox(nullptr);
    bindText(box, context, source);
    return box;
}

void PreferencesRows::bindText(QAbstractButton* button, const char* context, const char* source)
{
    Translator::install(button,
                        [button, context, source] { button->setText(QCoreApplication::translate(context, source)); });
}

void PreferencesRows::bindToolTip(QWidget* widget, const char* context, const char* source)
{
    Translator::install(widget,
                        [widget, context, source] { widget->setToolTip(QCoreApplication::translate(context, source)); });
}

QWidget* PreferencesRows::row(std::initializer_list<std::pair<QWidget*, int>> items)
{
    auto* row = new QWidget(nullptr);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [item, stretch] : items) {
        // addWidget() reparents the item to the row, which then deletes it along with itself. A
        // list such as {{box, 0}, {nullptr, 1}} gives the spare width to the empty end.
        if (item)
            layout->addWidget(item, stretch);
        else
            layout->addStretch(stretch);
    }
    return row;
}

void PreferencesRows::notifyChanged()
{
    emit Preferences::instance()->changed();
}

}
