/*
 * Writes each index change of a combo box into its bound preference, then announces it through the
 * shared Preferences object.
 */
#include "gui/foundation/preferencescombobox.h"

#include "gui/foundation/preferences.h"

namespace OB {

PreferencesComboBox::PreferencesComboBox(PreferencesValue<int, int>& value, const QStringList& items,
                                         QWidget* parent)
    : LineComboBox(parent)
    , m_value(value)
{
    addItems(items);
    // Connected after the items are in: adding the first item moves the index from -1 to 0, which
    // would overwrite the stored value.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_value.setValue(index);
        emit Preferences::instance()->changed();
    });
}

}
