#pragma once

#include <QPlainTextEdit>

namespace OB {

// A plain-text field of a form: it asks only for its minimum size, takes the
// rest from its layout, and lets Tab move the focus instead of typing it.
class MultilineEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MultilineEdit(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}
