#pragma once

#include "core/services/stopwatch.h"
#include "core/tasks/taskinfo.h"
#include "gui/foundation/basedialog.h"

#include <QMessageBox>
#include <QPointer>

class QProgressBar;

namespace OB {

class ElidedLabel;
class PushButton;

// Shows one task's status line, progress with the estimated remaining time,
// and Pause or Resume (Start while enqueued), Minimize and Abort. It knows
// nothing of the task: its controller feeds it reports and acts on its
// signals. Abort, from the button or Escape, asks for a confirmation first.
class TaskProgressDialog : public BaseDialog
{
    Q_OBJECT

public:
    explicit TaskProgressDialog(QWidget* parent);

    void setTaskStatus(TaskInfo info);

    // Times the throttling of the remaining-time text; for tests.
    void setClock(const StopWatch::Clock& clock) { m_clock = clock; }

    QString statusText() const;
    QProgressBar* progressBar() const { return m_progressBar; }
    PushButton* pauseButton() const { return m_pauseButton; }
    PushButton* resumeButton() const { return m_resumeButton; }
    PushButton* minimizeButton() const { return m_minimizeButton; }
    PushButton* abortButton() const { return m_abortButton; }
    // The open abort confirmation, if any.
    QMessageBox* abortConfirmation() const { return m_abortConfirmation; }

public slots:
    void abortTask();
    // Closing the window would leave the task running unseen: it asks to
    // abort instead.
    void reject() override;

signals:
    void resumeRequested();
    void minimizeButtonClicked();
    void pauseRequested();
    void abortRequested();

private:
    void updateRemainingTime(const TaskInfo& info);
    void updateButtons(const TaskInfo& info);
    void updateStatusLine(const TaskInfo& info);

    ElidedLabel* m_statusLabel;
    QProgressBar* m_progressBar;
    PushButton* m_pauseButton;
    PushButton* m_resumeButton;
    PushButton* m_minimizeButton;
    PushButton* m_abortButton;
    QPointer<QMessageBox> m_abortConfirmation;
    StopWatch::Clock m_clock;
    // When the remaining time was last considered; -1 before the first report.
    qint64 m_remainingTimeAt = -1;
};

}
