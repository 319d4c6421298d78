#pragma once

#include "core/paths/path.h"
#include "gui/foundation/linepushbutton.h"

namespace OB {

class ElidedLabel;

// One folder tab of the main window: a button that remembers its folder and
// shows the folder's name, elided when the tab row is narrow.
class TabButton : public LinePushButton
{
    Q_OBJECT

public:
    TabButton(const Path& folder, QWidget* parent);

    Path path() const { return m_path; }
    ElidedLabel* label() const { return m_label; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    const Path m_path;
    ElidedLabel* m_label;
};

}
