#pragma once

#include "gui/foundation/dialog.h"

class QProgressBar;

namespace OB {

class ElidedLabel;

// One progress bar with an Abort button and no close button in the title bar.
class ProgressDialog : public Dialog
{
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget* parent);

    // Percent of a total above 0; 0 for any other total.
    void setProgress(const QString& text, qint64 done, qint64 total);
    int value() const;
    QString text() const;

    // Escape aborts too, and closes the dialog.
    void reject() override;

signals:
    void abortClicked();

private:
    ElidedLabel* m_label;
    QProgressBar* m_progressBar;
};

}
