#pragma once

#include "gui/foundation/elidedlabel.h"

#include <QMetaObject>

namespace OB {

class BaseDirListModel;
class ListView;

// The footer line that sums up a list's items and its selection; a click
// toggles the selection, and the tool tip splits the counts into files and
// folders.
class SelectionInfoWidget : public ElidedLabel
{
    Q_OBJECT

public:
    explicit SelectionInfoWidget(QWidget* parent);
    // A new line at the left of the list's footer, bound to the model.
    static SelectionInfoWidget* addToFooter(ListView* view, const BaseDirListModel* model);

    // Binding does not update the text; the model's next signal does.
    void setModel(const BaseDirListModel* model);
    void updateText();
    // -1 while a selected folder has no collected size.
    qint64 selectedSize() const;
    QString toolTipText() const;

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const BaseDirListModel* m_model = nullptr;
    bool m_toolTipShown = false;
};

}
