/*
 * Reads a combo box by index into string lists, so entry i of either list belongs to item i.
 */
#include "comboboxtesting.h"

#include <QComboBox>

namespace OB::Test {

QStringList comboItemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

QStringList comboItemData(const QComboBox& combo)
{
    QStringList data;
    for (int i = 0; i < combo.count(); ++i)
        data.append(combo.itemData(i).toString());
    return data;
}

}
