#pragma once

#include <QStringList>

class QComboBox;

namespace OB::Test {

// The texts, and the data as text, of a combo box's items in order;
// separators give empty texts.
QStringList comboItemTexts(const QComboBox& combo);
QStringList comboItemData(const QComboBox& combo);

}
