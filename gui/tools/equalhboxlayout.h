#pragma once

#include <QHBoxLayout>

// A horizontal box whose items all get the same width, whatever their own
// size hints: the two sides of a compared pair as equal halves.
class EqualHBoxLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    EqualHBoxLayout() = default;
    ~EqualHBoxLayout() override;

    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
};
