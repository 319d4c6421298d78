#pragma once

#include "core/paths/path.h"
#include "gui/foundation/basedialog.h"

#include <QBasicTimer>

class QListWidget;

namespace OB {

class PushButton;

// Lets the user pick one of the desktop's applications for an item's type and
// opens the item with it. The list is filled shortly after the dialog shows,
// since the lookup runs external programs.
class OpenWithDialog : public BaseDialog
{
    Q_OBJECT

public:
    OpenWithDialog(const Path& item, QWidget* parent);

    void accept() override;
    void updateButtons();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void fillList();

    Path m_item;
    QListWidget* m_list;
    PushButton* m_okButton;
    QBasicTimer m_fillTimer;
};

}
