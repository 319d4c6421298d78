#pragma once

#include "core/paths/texts.h"

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

namespace OB::Test {

using Rows = QList<QPair<QString, QString>>;

// A text of the shared table, as the rows' titles use them.
inline QString text(Texts::Id id)
{
    return Texts::get(id);
}

// The label and value rows of a tool tip table, unescaped.
Rows htmlRows(const QString& html);
// The rows of the first form inside the widget: title and the full text of
// the value (of the first visible label when the value is a row of widgets).
Rows formRows(const QWidget* widget);
QStringList labelsOf(const Rows& rows);
// The value of the first row with that label; a null text when there is none.
QString valueOf(const Rows& rows, const QString& label);

}
