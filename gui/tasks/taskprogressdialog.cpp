/*
 * Turns each report of a task into widget states and the user's clicks into signals. A report
 * passes through setTaskStatus, which updates the estimate, the bar, the buttons and the status
 * line in that order. Pause, resume and minimise leave as signals at once, while the ways to abort
 * meet in abortTask and leave only after the user confirms. The dialog changes no task state
 * itself, so its buttons follow with the next report.
 */
#include "gui/tasks/taskprogressdialog.h"

#include "core/paths/texts.h"
#include "core/paths/timeutils.h"
#include "cpputils/qtut.h"
#include "gui/foundation/buttonbox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/widthequalizer.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace OB {

namespace {

// The estimate jumps about when it is recomputed on every report.
constexpr qint64 remainingTimeInterval = 500;

}

TaskProgressDialog::TaskProgressDialog(QWidget* parent)
    : BaseDialog(QStringLiteral("task_progress"), parent)
    , m_statusLabel(new ElidedLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_pauseButton(new PushButton(Texts::get(Texts::Id::Pause), this))
    , m_resumeButton(new PushButton(this))
    , m_minimizeButton(new PushButton(Texts::get(Texts::Id::Minimize), this))
    , m_abortButton(new PushButton(Texts::get(Texts::Id::Abort), this))
    , m_clock(StopWatch::monotonicMilliseconds)
{
    // CustomizeWindowHint drops the default title bar buttons, which leaves a title without a
    // close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    QtUt::connect(escape, &QShortcut::activated, this, &TaskProgressDialog::abortTask);

    m_progressBar->setRange(0, 100);
    layout()->addWidget(m_statusLabel);
    layout()->addWidget(m_progressBar);

    QtUt::connect(m_pauseButton, &PushButton::clicked, this, &TaskProgressDialog::pauseRequested);
    QtUt::connect(m_resumeButton, &PushButton::clicked, this, &TaskProgressDialog::resumeRequested);
    QtUt::connect(m_minimizeButton, &PushButton::clicked, this, &TaskProgressDialog::minimizeButtonClicked);
    QtUt::connect(m_abortButton, &PushButton::clicked, this, &TaskProgressDialog::abortTask);
    // Both stay hidden until the first report tells through updateButtons which of them applies.
    m_pauseButton->hide();
    m_resumeButton->hide();

    auto* equalizer = new WidthEqualizer(this);
    for (PushButton* button : {m_minimizeButton, m_resumeButton, m_pauseButton, m_abortButton})
        button->setWidthEqualizer(equalizer);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    ButtonBox buttons;
    buttons << m_minimizeButton << m_resumeButton << m_pauseButton << m_abortButton;
    row->addLayout(buttons.layout());
    layout()->addLayout(row);

    WindowSizePersistor::watchSize(this, 0.3, 0.2);
    m_minimizeButton->setFocus();
}

void TaskProgressDialog::setTaskStatus(TaskInfo info)
{
    updateRemainingTime(info);
    // Rounded to the nearest whole percent, so 99.5 already shows as 100.
    m_progressBar->setValue(int(std::lround(info.percent)));
    updateButtons(info);
    updateStatusLine(info);
}

QString TaskProgressDialog::statusText() const
{
    return m_statusLabel->text();
}

void TaskProgressDialog::updateRemainingTime(const TaskInfo& info)
{
    // The first report passes because m_remainingTimeAt is -1. After one handled at 0 ms, reports
    // at 300 and 500 ms return here and one at 501 ms is handled.
    const qint64 now = m_clock();
    if (m_remainingTimeAt >= 0 && now - m_remainingTimeAt <= remainingTimeInterval)
        return;
    // No estimate from nothing done: the bar keeps the format it has.
    if (info.percent > 0) {
        // Only %1 is filled in here; %p stays in the format, and the bar replaces it with the
        // current percent on each repaint, also between two estimates.
        m_progressBar->setFormat(
            QStringLiteral("%p% (%1)").arg(TimeUtils::getTimeRemaining(info.percent, info.elapsed)));
        // The style wraps a text wider than the bar and cuts it off: the
        // window grows instead. The percent may still reach 100.
        const QString widest = m_progressBar->format().replace(QLatin1String("%p"), QLatin1String("100"));
        const int textWidth = m_progressBar->fontMetrics().horizontalAdvance(widest);
        // The minimum only grows, so a shorter estimate does not make the window shrink again. A
        // text of 180 pixels in a font 16 pixels high asks for 180 + 2 * 16 = 212.
        m_progressBar->setMinimumWidth(std::max(m_progressBar->minimumWidth(), textWidth + 2 * m_progressBar->fontMetrics().height()));
    }
    // Set even when nothing was done yet, so the first estimate may come up to half a second after
    // the percent leaves 0.
    m_remainingTimeAt = now;
}

void TaskProgressDialog::updateButtons(const TaskInfo& info)
{
    // A queued task can be started by hand even if it does not allow pausing, so this state shows
    // the resume button in both branches.
    const bool enqueued = info.status == TaskStatus::Enqueued;
    if (info.pauseAllowed) {
        m_pauseButton->setVisible(info.status == TaskStatus::Running);
        m_resumeButton->setVisible(enqueued || info.status == TaskStatus::Paused);
    } else {
        m_pauseButton->setVisible(false);
        m_resumeButton->setVisible(enqueued);
    }
}

void TaskProgressDialog::updateStatusLine(const TaskInfo& info)
{
    switch (info.status) {
    case TaskStatus::None:
        // The line keeps the text of the report before.
        break;
    case TaskStatus::Preparing:
        m_statusLabel->setText(info.message.isEmpty() ? Texts::get(Texts::Id::Preparing) : info.message);
        break;
    case TaskStatus::Enqueued:
        m_statusLabel->setText(Texts::get(Texts::Id::TaskEnqueued));
        // One button serves as Start and as Resume, so each of the two states that show it must
        // set its text.
        m_resumeButton->setText(Texts::get(Texts::Id::Start));
        break;
    case TaskStatus::Running:
        m_statusLabel->setText(info.message);
        break;
    case TaskStatus::Paused:
        m_statusLabel->setText(Texts::get(Texts::Id::TaskPaused));
        m_resumeButton->setText(Texts::get(Texts::Id::Resume));
        // updateButtons has run before, so where pausing is allowed the button is already set
        // visible when it gets the focus.
        m_resumeButton->setFocus();
        break;
    case TaskStatus::Aborted:
        m_statusLabel->setText(Texts::get(Texts::Id::TaskAborted));
        break;
    case TaskStatus::Finished:
        m_statusLabel->setText(Texts::get(Texts::Id::TaskFinished));
        break;
    }
}

void TaskProgressDialog::abortTask()
{
    // While a confirmation exists, a further Escape or click brings it to the front instead of
    // stacking a second box.
    if (m_abortConfirmation) {
        WidgetUtils::activateWindow(m_abortConfirmation);
        return;
    }
    QMessageBox* box = WidgetUtils::openYesNoMessageBox(this, windowTitle(), tr("Abort the task?"), true);
    m_abortConfirmation = box;
    // Decided by role: the box's own result codes do not tell Yes from No.
    QtUt::connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
        if (box->buttonRole(button) == QMessageBox::AcceptRole)
            emit abortRequested();
    });
}

void TaskProgressDialog::reject()
{
    // The base class is not called, so the dialog stays open whatever the user answers.
    abortTask();
}

}
