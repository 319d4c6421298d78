#pragma once

#include "gui/foundation/basedialog.h"

#include <array>

namespace OB {

class CheckBox;

// Asks which lists of the usage history to empty: used folders, programs
// run, files opened, edited and viewed. OK empties the checked ones in
// memory; the history files follow when the history is saved at exit.
class ClearHistoryDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit ClearHistoryDialog(QWidget* parent);
    ~ClearHistoryDialog() override;

    void accept() override;

private:
    std::array<CheckBox*, 5> m_boxes{};
};

}
