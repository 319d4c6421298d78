#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QDialog;
class QMenu;
class QWidget;

namespace OB::Test {

// How the answerer closes one message box, dialog or menu.
struct ModalAnswer
{
    enum class Kind
    {
        Button,       // clicks the button with that text (mnemonics ignored) or standard role
        MenuEntry,    // chooses the menu entry with that text
        Reject,       // Escape: rejects a dialog, closes a menu
    };

    static ModalAnswer button(const QString& text);
    static ModalAnswer button(QDialogButtonBox::StandardButton button);
    static ModalAnswer entry(const QString& text);
    static ModalAnswer reject();
    // Types the input into the window's first visible line edit, then clicks.
    static ModalAnswer typed(const QString& input, QDialogButtonBox::StandardButton button);

    Kind kind = Kind::Reject;
    QString text;
    QDialogButtonBox::StandardButton standardButton = QDialogButtonBox::NoButton;
    std::optional<QString> input;
};

// What the answerer saw of a window it answered.
struct SeenModal
{
    QString className;
    QString title;
    // A message box's text, else the texts of the window's labels, one per line.
    QString text;
    // Button texts, or a menu's entries, without mnemonics, in layout order.
    QStringList buttons;
    // Some label of the window renders its text as markup.
    bool richText = false;
    // The cursor shown over the window (the application's override cursor).
    std::optional<Qt::CursorShape> overrideCursor;
};

// What a test sees of the window: its class, title, text, buttons or entries.
SeenModal describeModal(QWidget* window);
// Closes the window as Escape would: a message box's escape button, else a
// rejection of the dialog, else a close.
void closeWithoutAnswer(QWidget* window);

// While it lives, answers each message box, dialog or menu that appears, in
// the order they appear (nested ones included), from the script the test
// gave; a window that stays open after a button was clicked takes the next
// answer too. One that appears with the script used up, or whose answer does not
// fit, is still closed (rejected) and noted as a failure: a test never hangs
// on a window nobody answers. So is an answer that no window took by the time
// the answerer goes. A failure the test did not take fails the current test
// function when the answerer goes, whether the test looked or not.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    void answer(const ModalAnswer& answer);

    QList<SeenModal> seen() const { return m_seen; }
    QStringList failures() const { return m_failures; }
    // For a test that expects failures: hands them over, so that they no
    // longer fail the test.
    QStringList takeFailures();
    // Every answer given and no failure.
    bool isDone() const { return m_script.isEmpty() && m_failures.isEmpty(); }
    // Handles events until isDone() or the time is up; false on a failure or
    // when a scripted window never appeared.
    bool waitUntilDone(int timeoutMs = 20000);

    // Whether an answerer lives, which then answers every window that opens.
    static bool isAnswering();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handle(QWidget* window);
    void noteUnusedAnswers();

    QList<ModalAnswer> m_script;
    QList<SeenModal> m_seen;
    QStringList m_failures;
    QList<QPointer<QWidget>> m_handled;
};

}
