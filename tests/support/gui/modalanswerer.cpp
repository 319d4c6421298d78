/*
 * Answers dialogs and menus from a script in place of a user. An event filter on the application
 * notices a window being shown and queues handle, which records what the window says, takes the
 * next ModalAnswer and clicks or types it. A window that does not fit the script is noted as a
 * failure and closed, so that its event loop does not hold up the test. The destructor reports
 * failures that takeFailures has not fetched, and answers left over count as one.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace OB::Test {

namespace {

QString withoutMnemonic(QString text)
{
    // "&&" stands for a literal ampersand.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    // Each ampersand left now marks a shortcut letter, so "R&&D &Files" ends as "R&D Files".
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Buttons top to bottom, left to right, as the user reads them.
QList<QAbstractButton*> buttonsOf(QWidget* window)
{
    QList<QAbstractButton*> buttons;
    // isVisibleTo asks whether the button shows whenever the window does, which leaves out buttons
    // on hidden pages. Those without a text, such as icon buttons, are left out too.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(window) && !button->text().isEmpty())
            buttons.append(button);
    std::stable_sort(buttons.begin(), buttons.end(), [window](QAbstractButton* a, QAbstractButton* b) {
        // Buttons may sit in different parents, so their positions are compared in the window's
        // coordinates. Two share a line only when their y is equal.
        const QPoint pa = a->mapTo(window, QPoint());
        const QPoint pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return buttons;
}

QAbstractButton* standardButtonOf(QWidget* window, QDialogButtonBox::StandardButton which)
{
    // Both classes give their standard buttons the same numbers, which makes the cast valid.
    if (auto* box = qobject_cast<QMessageBox*>(window))
        return box->button(QMessageBox::StandardButton(int(which)));
    for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>())
        if (QAbstractButton* button = box->button(which))
            return button;
    return nullptr;
}

// Answerers alive; while there is one, it answers every window.
int& livingAnswerers()
{
    static int count = 0;
    return count;
}

}

void closeWithoutAnswer(QWidget* window)
{
    // Escape makes a message box press its own escape button. A box without one ignores the key,
    // stays visible and is rejected below.
    if (qobject_cast<QMessageBox*>(window))
        QTest::keyClick(window, Qt::Key_Escape);
    if (!window->isVisible())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

SeenModal describeModal(QWidget* window)
{
    SeenModal seen;
    seen.className = QString::fromLatin1(window->metaObject()->className());
    seen.title = window->windowTitle();
    if (auto* menu = qobject_cast<QMenu*>(window)) {
        // Menu entries are listed as the buttons, without separators but with the disabled ones.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                seen.buttons.append(withoutMnemonic(action->text()));
    } else {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            seen.text = box->text();
            // AutoText leaves the choice to Qt, which goes by the content, so the same test is
            // made here.
            seen.richText = box->textFormat() == Qt::RichText
                            || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text()));
        } else {
            QStringList texts;
            // Other dialogs have no single text, so the visible labels are joined, one to a line;
            // one rich label marks the whole as rich.
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->isVisibleTo(window) && !label->text().isEmpty()) {
                    texts.append(label->text());
                    if (label->textFormat() == Qt::RichText
                        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                        seen.richText = true;
                }
            }
            seen.text = texts.join(QLatin1Char('\n'));
        }
        for (QAbstractButton* button : buttonsOf(window))
            seen.buttons.append(withoutMnemonic(button->text()));
    }
    // Read while the window is up, so that a wait cursor still in force is seen.
    if (const QCursor* cursor = QGuiApplication::overrideCursor())
        seen.overrideCursor = cursor->shape();
    return seen;
}

ModalAnswer ModalAnswer::button(const QString& text)
{
    return ModalAnswer{Kind::Button, text, QDialogButtonBox::NoButton, std::nullopt};
}

ModalAnswer ModalAnswer::button(QDialogButtonBox::StandardButton button)
{
    // The text stays empty: handle goes by the standard button unless that is NoButton.
    return ModalAnswer{Kind::Button, QString(), button, std::nullopt};
}

ModalAnswer ModalAnswer::entry(const QString& text)
{
    return ModalAnswer{Kind::MenuEntry, text, QDialogButtonBox::NoButton, std::nullopt};
}

ModalAnswer ModalAnswer::reject()
{
    return ModalAnswer{Kind::Reject, QString(), QDialogButtonBox::NoButton, std::nullopt};
}

ModalAnswer ModalAnswer::typed(const QString& input, QDialogButtonBox::StandardButton button)
{
    ModalAnswer answer{Kind::Button, QString(), button, std::nullopt};
    // handle puts this text into the first visible line edit before it clicks the button.
    answer.input = input;
    return answer;
}

ModalAnswerer::ModalAnswerer()
{
    // A filter on the application sees the events of the objects in its thread, so windows need
    // not be registered.
    qApp->installEventFilter(this);
    ++livingAnswerers();
}

ModalAnswerer::~ModalAnswerer()
{
    qApp->removeEventFilter(this);
    --livingAnswerers();
    // An answer no window took means the window the test meant never came.
    noteUnusedAnswers();
    // A test that already failed has said enough.
    if (m_failures.isEmpty() || QTest::currentTestFailed())
        return;
    const QByteArray message = "modal answerer: " + m_failures.join(QLatin1String("; ")).toUtf8();
    // Outside a test function there is no test to mark as failed, so the message ends the process.
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData());
    QTest::qFail(message.constData(), __FILE__, __LINE__);
}

bool ModalAnswerer::isAnswering()
{
    return livingAnswerers() > 0;
}

QStringList ModalAnswerer::takeFailures()
{
    // Leaves the list empty, so that the destructor does not report these failures again.
    return std::exchange(m_failures, {});
}

void ModalAnswerer::answer(const ModalAnswer& answer)
{
    m_script.append(answer);
}

bool ModalAnswerer::waitUntilDone(int timeoutMs)
{
    // Runs the event loop, so windows are answered during the wait. A failure ends it early, since
    // the rest of the script may no longer fit.
    const bool settled = QTest::qWaitFor([this] { return !m_failures.isEmpty() || m_script.isEmpty(); }, timeoutMs);
    Q_UNUSED(settled)
    noteUnusedAnswers();
    return isDone();
}

void ModalAnswerer::noteUnusedAnswers()
{
    if (m_script.isEmpty())
        return;
    // An earlier failure already explains why answers are left, so no second one is added.
    if (m_failures.isEmpty())
        m_failures.append(QStringLiteral("%1 scripted answer(s) left: no window appeared for them")
                              .arg(m_script.size()));
    // Noted once: a test that takes the failure has dealt with them.
    m_script.clear();
}

bool ModalAnswerer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // A task's progress is no question: it shows by itself when the task
        // takes long, and the test goes on while it shows.
        if (widget->isWindow() && (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget))
            && !widget->inherits("OB::TaskProgressDialog") && !m_handled.contains(widget)) {
            // Remembered from its first showing, so that hiding and showing it again does not use
            // up another answer.
            m_handled.append(widget);
            // The window may be gone before the timer fires; the pointer is then null and nothing
            // is handled.
            QPointer<QWidget> guarded(widget);
            // Answered once the window's own event loop runs.
            QTimer::singleShot(0, this, [this, guarded] {
                if (guarded && guarded->isVisible())
                    handle(guarded);
            });
        }
    }
    // The filter only watches: the event still reaches the window.
    return QObject::eventFilter(watched, event);
}

void ModalAnswerer::handle(QWidget* window)
{
    // Taken before the answer, which may close or delete the window; the failure texts below still
    // need its class and title.
    const SeenModal seen = describeModal(window);
    auto* menu = qobject_cast<QMenu*>(window);
    m_seen.append(seen);

    if (m_script.isEmpty()) {
        m_failures.append(QStringLiteral("unexpected %1 \"%2\"").arg(seen.className, seen.title));
        closeWithoutAnswer(window);
        return;
    }
    // Removed before it is carried out, because a click can open another window, whose own handle
    // call must find the following answer.
    const ModalAnswer answer = m_script.takeFirst();
    switch (answer.kind) {
    case ModalAnswer::Kind::Reject:
        if (menu)
            menu->close();
        else
            QTest::keyClick(window, Qt::Key_Escape);
        // A window may ignore Escape, so one still open is closed by other means.
        if (window->isVisible())
            closeWithoutAnswer(window);
        return;
    case ModalAnswer::Kind::MenuEntry:
        if (menu) {
            for (QAction* action : menu->actions()) {
                // A disabled entry counts as missing. Only the menu's own entries are searched,
                // not those of its submenus.
                if (withoutMnemonic(action->text()) == answer.text && action->isEnabled()) {
                    // Return triggers the active action, so the entry must be made active first;
                    // the menu then closes as it does for a user.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
        }
        m_failures.append(QStringLiteral("no entry \"%1\" in %2 \"%3\"").arg(answer.text, seen.className, seen.title));
        closeWithoutAnswer(window);
        return;
    case ModalAnswer::Kind::Button: {
        QAbstractButton* target = nullptr;
        // A button answer that meets a menu finds no target and ends as a failure below.
        if (!menu) {
            if (answer.standardButton != QDialogButtonBox::NoButton) {
                target = standardButtonOf(window, answer.standardButton);
            } else {
                for (QAbstractButton* button : buttonsOf(window))
                    if (withoutMnemonic(button->text()) == answer.text)
                        target = button;
            }
        }
        // Without a visible line edit the text has nowhere to go, so the target is dropped and the
        // answer fails instead of clicking with the text missing.
        if (target && answer.input) {
            const QList<QLineEdit*> edits = window->findChildren<QLineEdit*>();
            const auto edit = std::find_if(edits.begin(), edits.end(),
                                           [window](QLineEdit* e) { return e->isVisibleTo(window); });
            if (edit != edits.end())
                (*edit)->setText(*answer.input);
            else
                target = nullptr;
        }
        // A click on a disabled button does nothing, so it is treated like a missing one.
        if (target && target->isEnabled()) {
            // The click may delete the window, or return only after a dialog it opened has been
            // answered and closed.
            QPointer<QWidget> guarded(window);
            target->click();
            // A window that stays open (its button opened another one, or
            // does not close it) takes the next answer.
            if (guarded && guarded->isVisible())
                QTimer::singleShot(0, this, [this, guarded] {
                    if (guarded && guarded->isVisible())
                        handle(guarded);
                });
            return;
        }
        // An answer by standard button has no text, so its number is given, 1024 for Ok.
        m_failures.append(QStringLiteral("no button \"%1\" in %2 \"%3\"")
                              .arg(answer.text.isEmpty() ? QString::number(int(answer.standardButton)) : answer.text,
                                   seen.className, seen.title));
        closeWithoutAnswer(window);
        return;
    }
    }
}

}
