#pragma once

#include "gui/foundation/lineedit.h"

namespace OB {

class IconLabel;

// A line edit with a clear icon at its right end while it holds text; Escape
// empties it and gives the focus back.
class ClearableLineEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit ClearableLineEdit(QWidget* parent);

    IconLabel* clearIcon() const { return m_clearIcon; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IconLabel* m_clearIcon;
};

}
