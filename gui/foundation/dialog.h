#pragma once

#include <QDialog>

class QBoxLayout;
class QDialogButtonBox;

namespace OB {

class PushButton;

// The base of every dialog: a vertical layout with wide margins, a help
// context for F1 and, when asked, a height that always follows the content
// while the user changes only the width.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    Dialog(const QString& helpContext, QWidget* parent);
    explicit Dialog(QWidget* parent);

    void setHeightFixed(bool fixed);
    bool isHeightFixed() const { return m_heightFixed; }

    // Accepted and rejected close the dialog.
    QDialogButtonBox* createButtonBox();
    // The two buttons get one width; a null one is left out.
    QDialogButtonBox* createButtonBox(PushButton* ok, PushButton* cancel);

    QBoxLayout* layout() const;
    void setDialogTitle(const QString& title);

protected:
    bool event(QEvent* event) override;

private:
    bool m_heightFixed = false;
};

}
