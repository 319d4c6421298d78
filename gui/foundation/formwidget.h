#pragma once

#include <QWidget>

class QFormLayout;
class QLayout;

namespace OB {

// The container of a form: label and field rows in the shared form layout.
class FormWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FormWidget(QWidget* parent);

    QFormLayout* layout() const;

    void addRow(QWidget* label, QWidget* field);
    void addRow(QWidget* label, QLayout* field);
    void addRow(const QString& label, QWidget* field);
    void addRow(const QString& label, QLayout* field);
};

}
