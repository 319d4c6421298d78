/*
 * Keeps, by class name, the fake dialogs made and the answers queued for them. made() logs a new
 * dialog and, if an answer is queued, attaches a ShowAnswerer that finishes it after its Show
 * event; answer() finishes one directly. Both ways go through finish(), and answerOf() then gives
 * the stored answer to the fake's getters.
 */
#include "fakedialogs.h"

#include "fakelog.h"

#include <QEvent>
#include <QHash>
#include <QMetaObject>

namespace OB::Test {

namespace {

struct State
{
    QHash<QString, QList<DialogAnswer>> queued;
    QHash<QString, QList<QPointer<QDialog>>> made;
    QHash<const QDialog*, DialogAnswer> answers;
};

State& state()
{
    return fakeState<State>();
}

void finish(QDialog* dialog, const DialogAnswer& answer)
{
    // Stored before done(), whose signals may run code that already reads answerOf().
    state().answers.insert(dialog, answer);
    dialog->done(answer.accept ? QDialog::Accepted : QDialog::Rejected);
}

// Answers its dialog once the dialog is on screen and the event loop turns.
class ShowAnswerer : public QObject
{
public:
    ShowAnswerer(QDialog* dialog, const DialogAnswer& answer) : QObject(dialog), m_dialog(dialog), m_answer(answer)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show && !m_posted) {
            m_posted = true;
            // Queued because the Show event arrives while the dialog is still being shown. This
            // object is a child of the dialog and the context of the call, so deleting the dialog
            // drops a pending answer.
            QMetaObject::invokeMethod(
                this, [this] { finish(m_dialog, m_answer); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QDialog* m_dialog;
    DialogAnswer m_answer;
    bool m_posted = false;
};

}

void FakeDialogs::answerNext(const QString& className, const DialogAnswer& answer)
{
    state().queued[className].append(answer);
}

void FakeDialogs::answer(QDialog* dialog, const DialogAnswer& answer)
{
    finish(dialog, answer);
}

QList<QPointer<QDialog>> FakeDialogs::dialogs(const QString& className)
{
    return state().made.value(className);
}

void FakeDialogs::made(QDialog* dialog, const QString& className, const QVariantList& arguments, QWidget* parent)
{
    FakeLog::record(className, arguments, parent);
    state().made[className].append(dialog);
    // The answers are keyed by address, so a later dialog at the same address must not find an old
    // one.
    QObject::connect(dialog, &QObject::destroyed, [dialog] { state().answers.remove(dialog); });
    QList<DialogAnswer>& queued = state().queued[className];
    // Each dialog uses up one answer: with two queued, a third dialog of the class stays open
    // until answer() is called.
    if (!queued.isEmpty())
        new ShowAnswerer(dialog, queued.takeFirst());
}

DialogAnswer FakeDialogs::answerOf(const QDialog* dialog)
{
    // An unanswered dialog reads as rejected, although a default-made DialogAnswer accepts.
    return state().answers.value(dialog, DialogAnswer{false, Path(), QString()});
}

}
