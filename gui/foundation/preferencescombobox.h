#pragma once

#include "core/services/preferencesvalue.h"
#include "gui/foundation/linecombobox.h"

#include <QStringList>

namespace OB {

// Binds the current index to an int preference. The creator selects the
// item of the value; the value must outlive the combo box.
class PreferencesComboBox : public LineComboBox
{
    Q_OBJECT

public:
    PreferencesComboBox(PreferencesValue<int, int>& value, const QStringList& items, QWidget* parent);

private:
    PreferencesValue<int, int>& m_value;
};

}
