#pragma once

#include "gui/foundation/lineedit.h"

namespace OB {

class IconLabel;

// A search field with a search icon while empty and a clear icon while not.
// Installed as event filter of another widget, it collects the typing there,
// so a search can be typed while a list has the focus.
class SearchLineEdit : public LineEdit
{
    Q_OBJECT

public:
    explicit SearchLineEdit(QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    IconLabel* m_searchIcon;
    IconLabel* m_clearIcon;
};

}
