#pragma once

#include "gui/foundation/standarddialog.h"

#include <QList>
#include <QString>

#include <utility>

namespace OB {

class Path;

// The program's own message box: an icon by type, a text, optional detail
// rows and a button row. Every message box shares one remembered width.
class MessageBox : public StandardDialog
{
    Q_OBJECT

public:
    enum MessageBoxType { Warning = 1, Information = 2, Question = 3, Critical = 4 };

    MessageBox(MessageBoxType type, QWidget* parent);

    // A window-modal box whose text and details are plain text (they carry
    // names from outside), titled with the application name when the title
    // is empty; OK, or Yes and No for a question. Returns the dialog result.
    static int execPlain(MessageBoxType type, QWidget* parent, const QString& title, const QString& text,
                         const QList<std::pair<QString, QString>>& details = {});

    // An empty text hides the text area. Plain text unless said otherwise:
    // texts carry names from outside (file names, messages of tasks).
    void setText(const QString& text, Qt::TextFormat format = Qt::PlainText);
    // Once per box: one row per pair of label and value.
    void setDetails(const QList<std::pair<QString, QString>>& details);
    void setDetail(const QString& label, const QString& value);
    void setDetail(const QString& label, const Path& path);
    void setButtons(QLayout* layout);
    void setOkButton();
    // The default button (Yes or No) takes the focus.
    void setYesNoButtons(bool yesIsDefault);

private:
    QWidget* m_textArea;
    QWidget* m_buttonArea;
    QWidget* m_detailArea;
};

// A warning with an OK button.
class WarningMessageBox : public MessageBox
{
    Q_OBJECT

public:
    explicit WarningMessageBox(QWidget* parent);
};

}
