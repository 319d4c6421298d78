#pragma once

#include "gui/foundation/linelabel.h"

namespace OB {

// The label column of a form row.
class FormLabel : public LineLabel
{
    Q_OBJECT

public:
    explicit FormLabel(QWidget* parent);
    FormLabel(const QString& text, QWidget* parent);
};

}
