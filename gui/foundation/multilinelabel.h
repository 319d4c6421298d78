#pragma once

#include <QLabel>

namespace OB {

// A word-wrapping label that opens the links it shows.
class MultilineLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MultilineLabel(QWidget* parent);
    MultilineLabel(const QString& text, QWidget* parent);
};

}
