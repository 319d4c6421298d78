/*
 * Shows one combo box for each movable panel action, each bound by reference to its stored
 * preference. A choice runs through store(), which writes the preference and then has the toolbars
 * told, so listeners read the new value. Item texts start empty and are filled by retranslate(),
 * which the page passes on to its boxes.
 */
#include "gui/operations/toolbarspreferences.h"

#include "core/services/translator.h"
#include "cpputils/qtut.h"
#include "gui/foundation/formlabel.h"

namespace OB {

namespace {

using Position = Preferences::ActionPosition;

}

ActionPositionComboBox::ActionPositionComboBox(Value& value, QWidget* parent)
    : LineComboBox(parent)
    , m_value(value)
{
    for (const Position position : {Position::NotShown, Position::PanelToolBar, Position::MainToolBar})
        addItem(QString(), int(position));
    // The position doubles as the item index here and in retranslate(), so the items must stay in
    // the order of the enum values. A stored value is limited to the known range first. The signal
    // is connected only afterwards, so showing the stored choice does not store it again.
    setCurrentIndex(int(m_value.valueInRange(Position::NotShown, Position::MainToolBar)));
    QtUt::connect(this, &QComboBox::currentIndexChanged, this, &ActionPositionComboBox::store);
}

ActionPositionComboBox::~ActionPositionComboBox() = default;

void ActionPositionComboBox::retranslate()
{
    setItemText(int(Position::NotShown), tr("Do not show"));
    setItemText(int(Position::PanelToolBar), tr("In panel toolbar"));
    setItemText(int(Position::MainToolBar), tr("In main toolbar"));
}

void ActionPositionComboBox::store(int index)
{
    // An index of -1 means that no item is selected, and there is no position to store.
    if (index < 0)
        return;
    // The value writes itself, and removes its key when it is the default.
    m_value.setValue(Position(itemData(index).toInt()));
    emit Preferences::instance()->toolbarsChanged();
}

ToolBarsPreferences::ToolBarsPreferences(QWidget* parent)
    : FormWidget(parent)
{
    m_changeLocationBox = new ActionPositionComboBox(Preferences::changeLocationActionPosition, this);
    m_backwardAndForwardBox = new ActionPositionComboBox(Preferences::backwardAndForwardActionsPosition, this);
    m_bookmarkBox = new ActionPositionComboBox(Preferences::bookmarkActionPosition, this);
    m_goToParentBox = new ActionPositionComboBox(Preferences::goToParentActionPosition, this);

    const std::pair<ActionPositionComboBox*, QString (*)()> rows[] = {
        {m_changeLocationBox, [] { return tr("\"Change location\" button"); }},
        {m_backwardAndForwardBox, [] { return tr("\"Go to next / previous location\" buttons"); }},
        {m_goToParentBox, [] { return tr("\"Go to parent folder\" button"); }},
        {m_bookmarkBox, [] { return tr("\"Edit bookmark\" button"); }},
    };
    for (const auto& [box, text] : rows) {
        auto* label = new FormLabel(this);
        label->setBuddy(box);
        Translator::install(label, [label, text] { label->setText(text()); });
        addRow(label, box);
    }
    // This comes after the boxes are made, because retranslate() reaches through their pointers.
    Translator::install(this, [this] { retranslate(); });
}

ToolBarsPreferences::~ToolBarsPreferences() = default;

void ToolBarsPreferences::retranslate()
{
    for (ActionPositionComboBox* box : {m_changeLocationBox, m_backwardAndForwardBox, m_bookmarkBox, m_goToParentBox})
        box->retranslate();
}

}
