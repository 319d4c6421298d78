/*
 * Offers a combo box for each state of its table that occurs among the given entries and turns the
 * choices into an action per entry. The table lists the states with their possible actions, and
 * its row numbers also index the combo box array, which ties the constructor to accept(). The
 * constructor builds the form rows without texts and hands the translator a callback that sets
 * them. On acceptance the actions go into the dialog's own copy of the entries, so a caller reads
 * them back through entries().
 */
#include "gui/tools/synchronizefoldersdialog.h"

#include "core/paths/texts.h"
#include "core/services/translator.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/tools/synchronizefolderscommon.h"

#include <QBoxLayout>
#include <QDialogButtonBox>

#include <functional>

namespace OB {

namespace {

struct Choice
{
    // The untranslated source text, only marked for extraction here; tr() looks it up when the
    // texts are set.
    const char* text;
    SynchronizeAction action;
};

struct StateRow
{
    CompareFilterFlag state;
    QList<Choice> choices;
};

// The first choice of a row is the default: newer files overwrite older ones,
// one-sided items are copied across, equal items and items of different
// kinds stay.
const QList<StateRow>& stateRows()
{
    // Built on the first call and shared afterwards. The array of combo boxes must have a slot for
    // every row, since the constructor and accept() index it by row number. NotRead has no row, so
    // the user gets no choice for such entries.
    static const QList<StateRow> rows{
        {CompareFilterFlag::Equal,
         {{QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Skip"), SynchronizeAction::None},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Delete items in the left folder"),
           SynchronizeAction::DeleteLeft},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Delete items in the right folder"),
           SynchronizeAction::DeleteRight}}},
        {CompareFilterFlag::NewerLeft,
         {{QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Overwrite items in the right folder"),
           SynchronizeAction::CopyToRight},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Skip"), SynchronizeAction::None}}},
        {CompareFilterFlag::NewerRight,
         {{QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Overwite items in the left folder"),
           SynchronizeAction::CopyToLeft},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Skip"), SynchronizeAction::None}}},
        {CompareFilterFlag::OnlyLeft,
         {{QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Copy items to the right folder"),
           SynchronizeAction::CopyToRight},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Delete items in the left folder"),
           SynchronizeAction::DeleteLeft},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Skip"), SynchronizeAction::None}}},
        {CompareFilterFlag::OnlyRight,
         {{QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Copy items to the left folder"),
           SynchronizeAction::CopyToLeft},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Delete items in the right folder"),
           SynchronizeAction::DeleteRight},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Skip"), SynchronizeAction::None}}},
        {CompareFilterFlag::Different,
         {{QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Overwrite items in the left folder"),
           SynchronizeAction::CopyToLeft},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Overwrite items in the right folder"),
           SynchronizeAction::CopyToRight},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Skip"), SynchronizeAction::None}}},
        // One kind of item put in the place of another (a file by a link) is
        // never the default.
        {CompareFilterFlag::DifferentKind,
         {{QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Skip"), SynchronizeAction::None},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Overwrite items in the left folder"),
           SynchronizeAction::CopyToLeft},
          {QT_TRANSLATE_NOOP("OB::SynchronizeFoldersDialog", "Overwrite items in the right folder"),
           SynchronizeAction::CopyToRight}}},
    };
    return rows;
}

}

SynchronizeFoldersDialog::SynchronizeFoldersDialog(const QList<SynchronizeFoldersEntry>& entries, bool selectedOnly,
                                                   QWidget* parent)
    : BaseDialog(QStringLiteral("compare_folders_dialog"), parent)
    , m_entries(entries)
{
    auto* form = new FormWidget(this);
    QList<std::function<void()>> rowTexts;
    for (qsizetype i = 0; i < stateRows().size(); ++i) {
        const StateRow& row = stateRows().at(i);
        const int count = SynchronizeFoldersCommon::countEntries(m_entries, row.state);
        // A state that no entry has gets no form row. With only Equal and OnlyLeft present, slots
        // 0 and 3 of the array are filled and the others stay null.
        if (count <= 0)
            continue;
        auto* label = new FormLabel(this);
        auto* comboBox = new LineComboBox(this);
        // The action is stored as the item's data, so accept() depends neither on the text nor on
        // its language. The items stay blank until the callback fills them, in the same order as
        // the choices.
        for (const Choice& choice : row.choices)
            comboBox->addItem(QString(), static_cast<int>(choice.action));
        comboBox->setCurrentIndex(0);
        m_comboBoxes[static_cast<size_t>(i)] = comboBox;
        form->addRow(label, comboBox);
        // Row and count are captured by value because the setter runs after this pass of the loop
        // has ended. The count is needed again there to pick the plural form of the label.
        rowTexts.append([label, comboBox, row, count] {
            label->setText(SynchronizeFoldersCommon::getLabel(row.state, count));
            for (int item = 0; item < row.choices.size(); ++item)
                comboBox->setItemText(item, tr(row.choices.at(item).text));
        });
    }
    layout()->addWidget(form);

    auto* synchronizeButton = new PushButton(this);
    auto* cancelButton = new PushButton(this);
    layout()->addWidget(createButtonBox(synchronizeButton, cancelButton));
    synchronizeButton->setDefault(true);

    // The callback holds its own copy of rowTexts, so the setters outlive the constructor and can
    // run again for another language.
    Translator::install(this, [=, this] {
        setDialogTitle(selectedOnly ? tr("Synchronize selected items") : tr("Synchronize items"));
        for (const std::function<void()>& setTexts : rowTexts)
            setTexts();
        synchronizeButton->setText(tr("Synchronize"));
        cancelButton->setText(Texts::get(Texts::Id::Cancel));
    });
}

void SynchronizeFoldersDialog::accept()
{
    for (SynchronizeFoldersEntry& entry : m_entries) {
        for (qsizetype i = 0; i < stateRows().size(); ++i) {
            // An entry whose state has no row, such as NotRead, matches nothing here and keeps the
            // action it came with.
            if (entry.state != stateRows().at(i).state)
                continue;
            if (const LineComboBox* comboBox = m_comboBoxes[static_cast<size_t>(i)])
                entry.action = static_cast<SynchronizeAction>(comboBox->currentData().toInt());
        }
    }
    // Closing comes last, so that whoever reacts to the accepted signal already finds the chosen
    // actions in entries().
    QDialog::accept();
}

}
