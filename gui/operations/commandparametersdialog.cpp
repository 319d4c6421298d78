/*
 * Asks for the values of the prompts in a command text and remembers them by prompt name.
 * extractPrompts() cuts out the raw prompts, the constructor builds one field for each, and
 * answers() returns the texts in the same order. m_fields and m_names grow together, so one index
 * stands for one prompt in both. accept() writes the history that the next dialog offers.
 */
#include "gui/operations/commandparametersdialog.h"

#include "core/paths/texts.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSettings>
#include <QVariantMap>

namespace OB {

namespace {

const QString historyKey = QStringLiteral("CommandParametersHistory");

}

// The text a {x} b {y:1} gives x and y:1. Braces do not nest: the first closing one ends a prompt,
// so {a{b} gives a{b. An opening brace without a closing one ends the search.
QStringList extractPrompts(const QString& text)
{
    QStringList prompts;
    qsizetype position = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), position);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        prompts.append(text.mid(open + 1, close - open - 1));
        position = close + 1;
    }
    return prompts;
}

// The part before the first colon, or the whole prompt when there is none.
QString CommandParametersDialog::promptName(const QString& prompt)
{
    return prompt.section(QLatin1Char(':'), 0, 0);
}

CommandParametersDialog::CommandParametersDialog(const QStringList& prompts, QWidget* parent)
    : Dialog(QStringLiteral("command_parameters"), parent)
{
    setWindowTitle(tr("Command parameters"));
    setHeightFixed(true);

    const QVariantMap history = CoreObjects::settings()->value(historyKey).toMap();
    auto* form = new FormWidget(this);
    for (const QString& prompt : prompts) {
        const QString name = promptName(prompt);
        const QStringList answers = history.value(name).toStringList();
        auto* field = new LineComboBox(form);
        field->setEditable(true);
        field->setInsertPolicy(QComboBox::NoInsert);
        field->addItems(answers);
        // A default in the prompt wins over the history: size:10 starts with 10. Without a colon
        // the latest answer is used, or an empty text when there is none.
        if (prompt.contains(QLatin1Char(':')))
            field->setEditText(prompt.section(QLatin1Char(':'), 1, 1));
        else
            field->setEditText(answers.value(0));
        field->lineEdit()->selectAll();
        auto* label = new FormLabel(form);
        label->setTextFormat(Qt::PlainText);
        label->setText(name);
        form->addRow(label, field);
        m_fields.append(field);
        m_names.append(name);
    }
    layout()->addWidget(form);
    layout()->addWidget(createButtonBox(new PushButton(Texts::get(Texts::Id::Ok), this),
                                        new PushButton(Texts::get(Texts::Id::Cancel), this)));
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus();

    WindowSizePersistor::watchWidth(this, 0.3, QStringLiteral("CommandParametersDialog"));
}

QStringList CommandParametersDialog::answers() const
{
    QStringList answers;
    for (const LineComboBox* field : m_fields)
        answers.append(field->currentText());
    return answers;
}

void CommandParametersDialog::accept()
{
    QSettings* settings = CoreObjects::settings();
    // Read afresh, so answers stored since this dialog was opened are kept.
    QVariantMap history = settings->value(historyKey).toMap();
    const QStringList given = answers();
    for (qsizetype i = 0; i < given.size(); ++i) {
        QStringList list = history.value(m_names.at(i)).toStringList();
        // Moves a repeated answer to the front instead of listing it twice: a, b, c with the
        // answer b becomes b, a, c.
        list.removeAll(given.at(i));
        list.prepend(given.at(i));
        while (list.size() > maxHistory)
            list.removeLast();
        history.insert(m_names.at(i), list);
    }
    settings->setValue(historyKey, history);
    Dialog::accept();
}

}
