#pragma once

#include <QWidget>

namespace OB {

class LineComboBox;

// A file size as a number and a unit ("B" to "TB", or "kiB" to "TiB" with
// binary sizes). Typing a unit's letter in the number picks that unit.
class FileSizeEdit : public QWidget
{
    Q_OBJECT

public:
    explicit FileSizeEdit(QWidget* parent);

    // In bytes; -1 while the number is empty. A product beyond the 64-bit
    // range gives the largest 64-bit value, so a filter built from it still
    // means "huge" rather than "nothing".
    qint64 getFileSize() const;

    LineComboBox* numberField() const { return m_number; }
    LineComboBox* unitField() const { return m_unit; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LineComboBox* m_number;
    LineComboBox* m_unit;
};

}
