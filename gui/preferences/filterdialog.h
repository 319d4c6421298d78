#pragma once

#include <QDialog>

namespace OB {

class DirListView;

// Filters a panel's listing by extension, date and predefined filter; every
// change applies at once.
class FilterDialog : public QDialog
{
    Q_OBJECT

public:
    FilterDialog(DirListView* view, QWidget* parent);

    // Fills the dialog from the list's contents and applies the list's current filter.
    void load();
};

}
