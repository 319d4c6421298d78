#pragma once

#include <QLabel>

namespace OB {

// A label one base widget height high, so that it lines up with the fields of
// its row; it opens the links it shows.
class LineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LineLabel(QWidget* parent);
    LineLabel(const QString& text, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The height of both size hints.
    static int lineHeight();
};

}
