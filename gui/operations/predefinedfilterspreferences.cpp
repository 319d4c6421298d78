/*
 * A page for editing the application's list of predefined filters, with a list view above and the
 * fields of the current row below. There is no apply step: each change goes straight into the
 * shared PredefinedFilters object and is saved at once. Selecting a row makes updateButtonStates()
 * fill the fields, and a user's edit makes updateCurrentFilter() write them back to that row.
 * Filling must not trigger writing, so the code either listens to signals that only user edits
 * send or blocks signals while it sets a value.
 */
#include "gui/operations/predefinedfilterspreferences.h"

#include "core/paths/texts.h"
#include "core/services/predefinedfilters.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/linecombobox.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"

#include <QBoxLayout>
#include <QSignalBlocker>

namespace OB {

namespace {

PredefinedFilters* filters()
{
    return CoreObjects::predefinedFilters();
}

}

// A view of the shared filter list that keeps no copy: counts and texts are read from filters() at
// each call, so a row number is valid only until the list changes. The column numbers 0 to 3
// (name, type, values, shortcut) are repeated in columnName(), rowData() and the two width
// methods, and must be changed together.
PredefinedFiltersModel::PredefinedFiltersModel(QObject* parent)
    : ListModel(parent)
{
}

int PredefinedFiltersModel::itemCount() const
{
    return filters()->count();
}

int PredefinedFiltersModel::columnCount() const
{
    return 4;
}

QString PredefinedFiltersModel::columnName(int column) const
{
    switch (column) {
    case 0:
        return Texts::get(Texts::Id::Name);
    case 1:
        return Texts::get(Texts::Id::Type);
    case 2:
        return tr("Values");
    case 3:
        return Texts::get(Texts::Id::KeyShortcut);
    }
    return QString();
}

RowData PredefinedFiltersModel::rowData(int row) const
{
    const PredefinedFilter& filter = filters()->filter(row);
    RowData data;
    data.texts = {filter.name().isEmpty() ? Texts::get(Texts::Id::Blank) : filter.name(), filter.typeString(),
                  filter.values().join(QLatin1Char(' ')), filter.shortcut.toString(QKeySequence::PortableText)};
    data.alternatedBackground = Preferences::hasAlternatedBackground(row);
    return data;
}

int PredefinedFiltersModel::columnWidthPolicy(int column) const
{
    return column == 2 ? 1 : 0;
}

QStringList PredefinedFiltersModel::columnWidthPlaceholder(int column) const
{
    QStringList texts;
    // The values column has no sample texts; it is also the one column that columnWidthPolicy()
    // singles out.
    if (column == 2)
        return texts;
    for (const PredefinedFilter& filter : filters()->filters()) {
        if (column == 0)
            texts.append(filter.name());
        else if (column == 1)
            texts.append(filter.typeString());
        else if (column == 3)
            texts.append(filter.shortcut.toString(QKeySequence::NativeText));
    }
    return texts;
}

PredefinedFiltersPreferences::PredefinedFiltersPreferences(QWidget* parent)
    : QWidget(parent)
    , m_model(nullptr)
    , m_listView(new ListView(true, false, this))
    , m_removeButton(new PushButton(this))
    , m_upButton(new PushButton(this))
    , m_downButton(new PushButton(this))
    , m_nameEdit(new LineEdit(this))
    , m_shortcutEdit(new KeyShortcutEdit(QKeySequence(), this))
    , m_typeComboBox(new LineComboBox(this))
    , m_valuesEdit(new LineEdit(this))
{
    // The list view is the model's parent, so the model can be made only once the view exists.
    m_model = new PredefinedFiltersModel(m_listView);
    m_listView->setModel(m_model);
    // The position of an entry serves as the numeric PredefinedFilter::Type, both when a row is
    // loaded and when it is stored. The items are added before the signals are connected, so an
    // index change caused by filling the box stores nothing.
    m_typeComboBox->addItems(PredefinedFilter::types());

    auto* addButton = new PushButton(this);
    auto* resetButton = new PushButton(this);
    auto* editEqualizer = new WidthEqualizer(this);
    for (PushButton* button : {addButton, m_removeButton, resetButton})
        button->setWidthEqualizer(editEqualizer);
    auto* moveEqualizer = new WidthEqualizer(this);
    for (PushButton* button : {m_upButton, m_downButton})
        button->setWidthEqualizer(moveEqualizer);

    auto* nameLabel = new FormLabel(this);
    auto* shortcutLabel = new FormLabel(this);
    auto* typeLabel = new FormLabel(this);
    auto* valuesLabel = new FormLabel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(addButton);
    buttons->addWidget(m_removeButton);
    buttons->addWidget(resetButton);
    buttons->addStretch();
    buttons->addWidget(m_upButton);
    buttons->addWidget(m_downButton);
    layout->addLayout(buttons);
    layout->addWidget(m_listView);
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_nameEdit);
    nameRow->addWidget(shortcutLabel);
    nameRow->addWidget(m_shortcutEdit);
    layout->addLayout(nameRow);
    auto* typeRow = new QHBoxLayout();
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(m_typeComboBox);
    typeRow->addWidget(valuesLabel);
    typeRow->addWidget(m_valuesEdit);
    layout->addLayout(typeRow);

    // The local pointers are captured by value, because references to them would dangle in any
    // call made after the constructor returns.
    Translator::install(this, [=, this] {
        addButton->setText(Texts::get(Texts::Id::Add));
        m_removeButton->setText(Texts::get(Texts::Id::Remove));
        resetButton->setText(Texts::get(Texts::Id::Reset));
        nameLabel->setText(Texts::get(Texts::Id::Name));
        shortcutLabel->setText(Texts::get(Texts::Id::KeyShortcut));
        m_shortcutEdit->setToolTip(tr("(optional)\nActivate the field and press the shortcut."));
        typeLabel->setText(Texts::get(Texts::Id::Type));
        valuesLabel->setText(tr("Values"));
        m_upButton->setText(tr("Up"));
        m_downButton->setText(tr("Down"));
    });

    connect(addButton, &QPushButton::clicked, this, &PredefinedFiltersPreferences::addFilter);
    connect(m_removeButton, &QPushButton::clicked, this, &PredefinedFiltersPreferences::removeFilter);
    connect(resetButton, &QPushButton::clicked, this, &PredefinedFiltersPreferences::resetFilters);
    connect(m_upButton, &QPushButton::clicked, this, &PredefinedFiltersPreferences::moveUp);
    connect(m_downButton, &QPushButton::clicked, this, &PredefinedFiltersPreferences::moveDown);
    connect(m_listView, &ListView::currentItemChanged, this, &PredefinedFiltersPreferences::updateButtonStates);
    // textEdited is sent for the user's typing but not for setText() or clear(), so loading a row
    // into the name and values fields does not write it back.
    connect(m_nameEdit, &QLineEdit::textEdited, this, &PredefinedFiltersPreferences::updateCurrentFilter);
    connect(m_shortcutEdit, &KeyShortcutEdit::shortcutChanged, this,
            &PredefinedFiltersPreferences::updateCurrentFilter);
    // currentIndexChanged is also sent for changes made by code, hence the signal blockers in
    // updateButtonStates(). The order matters here: updateValuesEdit() first clears the values if
    // the new type takes none, and then the result is stored. Switching between ByMime and
    // ByExtension keeps the text and stores it under the new type.
    connect(m_typeComboBox, &QComboBox::currentIndexChanged, this, [this] {
        updateValuesEdit();
        updateCurrentFilter();
    });
    connect(m_valuesEdit, &QLineEdit::textEdited, this, &PredefinedFiltersPreferences::updateCurrentFilter);

    updateButtonStates();
}

PredefinedFiltersPreferences::~PredefinedFiltersPreferences() = default;

void PredefinedFiltersPreferences::addFilter()
{
    filters()->addFilter(PredefinedFilter());
    filters()->save();
    // The new filter is taken to be the last: with three filters before, count() is now 4 and row
    // 3 becomes current.
    m_listView->setCurrentIndex(filters()->count() - 1);
    m_listView->updateMetrics();
    // Enables the name field, which could not take the focus below while disabled.
    updateButtonStates();
    m_nameEdit->setFocus();
}

void PredefinedFiltersPreferences::removeFilter()
{
    const int row = m_listView->currentIndex();
    if (!m_listView->isValidIndex(row))
        return;
    filters()->removeAt(row);
    // True when the last row was removed: of four filters, removing row 3 leaves a count of 3, and
    // no row stays current. After removing row 1 the index stays 1 but names the filter that was
    // in row 2, so the fields are reloaded explicitly below.
    if (row == filters()->count())
        m_listView->setCurrentIndex(-1);
    filters()->save();
    m_listView->updateMetrics();
    updateButtonStates();
}

void PredefinedFiltersPreferences::resetFilters()
{
    if (!WidgetUtils::yesNoQuestion(this, tr("Reset filters"), tr("Do you want to restore default filters?"), true))
        return;
    filters()->reset();
    filters()->save();
    // The old row number could name a different filter after the reset, so nothing stays selected.
    m_listView->setCurrentIndex(-1);
    m_listView->updateMetrics();
    updateButtonStates();
}

void PredefinedFiltersPreferences::moveUp()
{
    const int row = m_listView->currentIndex();
    if (m_listView->isValidIndex(row) && row > 0)
        moveItem(row, row - 1);
}

void PredefinedFiltersPreferences::moveDown()
{
    const int row = m_listView->currentIndex();
    if (m_listView->isValidIndex(row) && row < filters()->count() - 1)
        moveItem(row, row + 1);
}

// Swaps two neighbouring filters and keeps the moved one current. The swap comes before the
// selection, so that the fields are filled from row `to` when it already holds the moved filter.
// Both callers check the range.
void PredefinedFiltersPreferences::moveItem(int from, int to)
{
    filters()->swapFilters(from, to);
    filters()->save();
    m_listView->setCurrentIndex(to);
    m_listView->scrollCurrentIndexToView();
    // Done before the buttons are updated: a filter that reaches the top or bottom disables the
    // button just clicked, and the focus has then already gone to the list.
    m_listView->setFocus();
    m_listView->updateMetrics();
    // A move by one row always changes the current row, but the fields must
    // follow even where the view does not signal it.
    updateButtonStates();
}

// Brings the fields and buttons in line with the current row. It is called directly after each
// change of the list as well as on currentItemChanged, since the same row number can come to stand
// for another filter.
void PredefinedFiltersPreferences::updateButtonStates()
{
    const int row = m_listView->currentIndex();
    const bool current = m_listView->isValidIndex(row);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_removeButton, m_nameEdit, m_shortcutEdit,
                                                           m_typeComboBox, m_valuesEdit})
        widget->setEnabled(current);
    if (!current) {
        m_nameEdit->clear();
        {
            // Without the blocker, the change to -1 would run the handler that stores the fields.
            const QSignalBlocker blocker(m_typeComboBox);
            m_typeComboBox->setCurrentIndex(-1);
        }
        m_valuesEdit->clear();
        m_upButton->setEnabled(false);
        m_downButton->setEnabled(false);
        return;
    }
    const PredefinedFilter filter = filters()->filter(row);
    m_nameEdit->setText(filter.name());
    {
        const QSignalBlocker blocker(m_shortcutEdit);
        m_shortcutEdit->setShortcut(filter.shortcut);
    }
    {
        const QSignalBlocker blocker(m_typeComboBox);
        // A type beyond the entries of the box is shown as no selection.
        m_typeComboBox->setCurrentIndex(filter.type() < m_typeComboBox->count() ? int(filter.type()) : -1);
    }
    m_valuesEdit->setText(filter.values().join(QLatin1Char(' ')));
    // The blocker above also held back the handler that calls this. It has to follow both the loop
    // that enables the fields and the setText(), because for a type without values it disables and
    // empties the values field again.
    updateValuesEdit();
    // With a single filter both tests fail, 0 > 0 and 0 < 0, and neither button is enabled.
    m_upButton->setEnabled(row > 0);
    m_downButton->setEnabled(row < filters()->count() - 1);
}

void PredefinedFiltersPreferences::updateValuesEdit()
{
    switch (m_typeComboBox->currentIndex()) {
    case PredefinedFilter::ByMime:
        m_valuesEdit->setEnabled(true);
        m_valuesEdit->setToolTip(tr("Enter mime types separated by spaces."));
        break;
    case PredefinedFilter::ByExtension:
        m_valuesEdit->setEnabled(true);
        m_valuesEdit->setToolTip(
            tr("Enter extensions separated by spaces. Extensions are treated as case insensitive."));
        break;
    // Covers the remaining types and -1, no selection. Clearing sends no textEdited, so the stored
    // values change only if the caller goes on to store the fields.
    default:
        m_valuesEdit->setEnabled(false);
        m_valuesEdit->clear();
        break;
    }
}

// Builds a whole new filter from the fields and replaces the current row's with it, at each
// keystroke in the name or values field.
void PredefinedFiltersPreferences::updateCurrentFilter()
{
    const int row = m_listView->currentIndex();
    if (!m_listView->isValidIndex(row))
        return;
    const auto type = static_cast<PredefinedFilter::Type>(m_typeComboBox->currentIndex());
    QString text = m_valuesEdit->text();
    // Commas and semicolons count as spaces and empty parts are skipped: "jpg, png;gif" gives jpg,
    // png and gif. The field keeps what was typed; the values appear joined by single spaces once
    // the row is loaded again.
    text.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    PredefinedFilter filter(m_nameEdit->text(), type, text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    // The constructor call takes no shortcut, so without this line any edit of the name or values
    // would lose it.
    filter.shortcut = m_shortcutEdit->shortcut();
    filters()->setFilter(row, filter);
    filters()->save();
    m_listView->updateMetrics();
}

}
