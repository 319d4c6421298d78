#pragma once

#include <QWidget>

class QAction;
class QBoxLayout;

namespace OB {

class ActionButton;

// A plain row of action buttons.
class ToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent);

    ActionButton* addAction(QAction* action);
    QBoxLayout* layout() const;
};

}
