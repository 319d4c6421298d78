/*
 * Shows a number field and a unit field side by side and turns the pair into a byte count on
 * request. The position of a unit carries its meaning: its index is the power of the multiplier,
 * and eventFilter() maps a typed letter to that same index. Labels, letters and powers must
 * therefore stay in the same order.
 */
#include "gui/foundation/filesizeedit.h"

#include "core/services/corepreferences.h"
#include "gui/foundation/linecombobox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <limits>

namespace OB {

FileSizeEdit::FileSizeEdit(QWidget* parent)
    : QWidget(parent)
    , m_number(new LineComboBox(this))
    , m_unit(new LineComboBox(this))
{
    m_number->setEditable(true);
    // Digits only: a bottom-0 integer validator would also cap the number at
    // the 32-bit range, and sizes of several gigabytes are typed in bytes.
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    m_number->setMinimumContentsLength(6);
    m_number->addItems({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100")});
    // Filling an empty combo box selects its first item; -1 undoes that, so the field starts empty
    // and getFileSize() gives -1.
    m_number->setCurrentIndex(-1);
    // Both the combo box and its inner line edit are watched, so a unit letter is caught whichever
    // of them is handed the key.
    m_number->installEventFilter(this);
    m_number->lineEdit()->installEventFilter(this);

    if (CorePreferences::sizeMultiplierFormat.value() == SizeFormat::Iec)
        m_unit->addItems({QStringLiteral("B"), QStringLiteral("kiB"), QStringLiteral("MiB"), QStringLiteral("GiB"),
                          QStringLiteral("TiB")});
    else
        m_unit->addItems({QStringLiteral("B"), QStringLiteral("kB"), QStringLiteral("MB"), QStringLiteral("GB"),
                          QStringLiteral("TB")});
    m_unit->setCurrentIndex(2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_number);
    layout->addWidget(m_unit);
}

qint64 FileSizeEdit::getFileSize() const
{
    const QString text = m_number->currentText();
    if (text.isEmpty())
        return -1;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // Only digits get in, so a failed read is a number beyond the 64-bit range.
    if (!ok)
        return largest;
    const qint64 multiplier = CorePreferences::sizeMultiplierFormat.value() != SizeFormat::Si ? 1024 : 1000;
    qint64 size = number;
    // One multiplication per unit step: 5 at index 2 with 1024 gives 5 * 1024 * 1024 = 5242880.
    for (int i = 0; i < m_unit->currentIndex(); ++i) {
        // Tested before multiplying, since signed overflow is undefined.
        if (size > largest / multiplier)
            return largest;
        size *= multiplier;
    }
    return size;
}

bool FileSizeEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        static const QString units = QStringLiteral("BKMGT");
        const int index = units.indexOf(static_cast<QKeyEvent*>(event)->text().toUpper());
        // indexOf() finds an empty text at 0, so without the second test an arrow key would pick
        // "B".
        if (index >= 0 && !static_cast<QKeyEvent*>(event)->text().isEmpty()) {
            m_unit->setCurrentIndex(index);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}
