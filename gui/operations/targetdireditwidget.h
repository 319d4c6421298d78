#pragma once

#include <QWidget>

namespace OB {

class LineToolButton;
class PathLineEdit;

// The target folder field of the task dialogs: a path edit completing folders
// and a button that empties it and opens the completion list.
class TargetDirEditWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TargetDirEditWidget(QWidget* parent);

    PathLineEdit* lineEdit() const { return m_lineEdit; }

public slots:
    void onButtonClicked();

private:
    PathLineEdit* m_lineEdit;
    LineToolButton* m_button;
};

}
