#pragma once

#include "gui/foundation/dialog.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace OB {

class LineComboBox;

// The texts between a "{" and the next "}", in order, repeats included. An
// unclosed "{" ends the scan; braces do not nest ("{a{b}" gives "a{b").
QStringList extractPrompts(const QString& text);

// Asks for the values of a user command's prompts, one row per prompt, each
// with the answers given before for its name.
class CommandParametersDialog : public Dialog
{
    Q_OBJECT

public:
    // The newest answers kept per name.
    static constexpr int maxHistory = 10;

    CommandParametersDialog(const QStringList& prompts, QWidget* parent);

    // The text before the first ':'.
    static QString promptName(const QString& prompt);

    // One per prompt, in order.
    QStringList answers() const;

    void accept() override;

private:
    QList<LineComboBox*> m_fields;
    QStringList m_names;
};

}
