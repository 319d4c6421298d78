/*
 * Runs a program and copies what it prints into a read-only field, with standard error in red and
 * a status line above. The process reports through signals, and m_process, a QPointer, turns null
 * by itself when the object is deleted, so each slot checks it first. A finished process is
 * scheduled for deletion. Closing the window during a run asks whether to kill or detach it, and
 * destroying the window deletes it. Before the window lets go of a process it cuts the signals.
 */
#include "gui/operations/commandoutputdialog.h"

#include "core/paths/texts.h"
#include "core/services/detachableprocess.h"
#include "cpputils/qtut.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/foundation/widgetutils.h"
#include "gui/foundation/windowsizepersistor.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace OB {

namespace {

// The longest that reject() blocks while a killed process ends: 30 seconds.
constexpr int killTimeoutMs = 30000;

}

CommandOutputDialog::CommandOutputDialog(QWidget* parent)
    : Dialog(QStringLiteral("command_output"), parent)
    , m_statusLabel(new MultilineLabel(this))
    , m_outputEdit(new QPlainTextEdit(this))
{
    updateWindowTitle();
    // Error texts name the program, which comes from the user's command.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_outputEdit->setReadOnly(true);
    m_outputEdit->setFont(Preferences::fixedWidthFont());
    // Without a preferences object the font set above simply stays.
    if (Preferences* preferences = Preferences::instance()) {
        QtUt::connect(preferences, &Preferences::fixedWidthFontChanged, m_outputEdit,
                      [this] { m_outputEdit->setFont(Preferences::fixedWidthFont()); });
    }
    layout()->addWidget(m_statusLabel);
    layout()->addWidget(m_outputEdit);

    QDialogButtonBox* buttonBox = createButtonBox();
    buttonBox->addButton(new PushButton(Texts::get(Texts::Id::Close), this), QDialogButtonBox::RejectRole);
    layout()->addWidget(buttonBox);

    WindowSizePersistor::watchSize(this, 0.4, 0.4);
}

CommandOutputDialog::~CommandOutputDialog()
{
    // Ending a running process reports its end, which must not reach a
    // half-destroyed window.
    if (m_process) {
        m_process->disconnect(this);
        delete m_process;
    }
}

void CommandOutputDialog::runCommand(const QString& title, const QString& commandLine,
                                     const QProcessEnvironment& environment, const QString& workingDirectory)
{
    m_title = title;
    updateWindowTitle();

    // Splits at spaces and honours double quotes, but involves no shell, so pipes and redirections
    // are passed on as plain arguments. The line tool "a b" c gives the program tool with the
    // arguments a b and c.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty()) {
        m_statusLabel->setText(tr("There is no program to run."));
        return;
    }
    m_process = new DetachableProcess(this);
    // takeFirst() also removes the program from the list, so this has to come before
    // setArguments().
    m_process->setProgram(arguments.takeFirst());
    m_process->setArguments(arguments);
    if (!environment.isEmpty())
        m_process->setProcessEnvironment(environment);
    m_process->setWorkingDirectory(workingDirectory);
    // All signals are connected before start(), so a failure reported during the start is not
    // missed.
    QtUt::connect(m_process.data(), &QProcess::readyReadStandardOutput, this, &CommandOutputDialog::onReadyReadStdOut);
    QtUt::connect(m_process.data(), &QProcess::readyReadStandardError, this, &CommandOutputDialog::onReadyReadStdErr);
    QtUt::connect(m_process.data(), &QProcess::started, this, &CommandOutputDialog::onStarted);
    QtUt::connect(m_process.data(), &QProcess::finished, this, &CommandOutputDialog::onFinished);
    QtUt::connect(m_process.data(), &QProcess::errorOccurred, this, &CommandOutputDialog::onErrorOccurred);
    // Merged channels would deliver errors as standard output, and they could no longer be
    // coloured.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QIODevice::ReadWrite);
}

void CommandOutputDialog::onStarted()
{
    if (m_process && m_process->state() == QProcess::Running)
        m_statusLabel->setText(tr("The process is running..."));
}

void CommandOutputDialog::appendOutput(QStringDecoder& decoder, const QByteArray& output)
{
    // A character split between two reads waits in the decoder for its rest.
    const QString text = decoder.decode(output);
    // Empty when the chunk held only the beginning of a character. If the UTF-8 bytes C3 A9 arrive
    // in two reads, the first adds nothing and the second adds the whole letter.
    if (text.isEmpty())
        return;
    // Each chunk as a paragraph of its own: output without a final line end
    // never runs into the next chunk.
    m_outputEdit->appendPlainText(text);
}

void CommandOutputDialog::onReadyReadStdOut()
{
    if (m_process)
        appendOutput(m_outputDecoder, m_process->readAllStandardOutput());
}

void CommandOutputDialog::onReadyReadStdErr()
{
    if (!m_process)
        return;
    // Appended text takes the current format. It is put back afterwards so that the next standard
    // output does not turn red.
    const QTextCharFormat format = m_outputEdit->currentCharFormat();
    QTextCharFormat errorFormat = format;
    errorFormat.setForeground(QBrush(Qt::red));
    m_outputEdit->setCurrentCharFormat(errorFormat);
    appendOutput(m_errorDecoder, m_process->readAllStandardError());
    m_outputEdit->setCurrentCharFormat(format);
}

void CommandOutputDialog::onFinished()
{
    if (!m_process)
        return;
    // Checked first because the exit code means something only after a normal exit.
    if (m_process->exitStatus() == QProcess::CrashExit)
        m_statusLabel->setText(tr("The process has crashed."));
    else if (m_process->exitCode() == 0)
        m_statusLabel->setText(tr("The process has successfully finished."));
    else
        m_statusLabel->setText(tr("The process has failed with exit code %1.").arg(m_process->exitCode()));
    // This runs inside a signal of the process, so it must not be deleted on the spot. Until the
    // deletion m_process stays set, but its state is no longer Running and reject() asks nothing.
    m_process->deleteLater();
}

void CommandOutputDialog::onErrorOccurred()
{
    // A program that cannot be started never emits finished, so this is its only report. After a
    // crash, finished follows and replaces the text.
    if (m_process)
        m_statusLabel->setText(m_process->errorString());
}

void CommandOutputDialog::updateWindowTitle()
{
    QString title = tr("Command output");
    if (!m_title.isEmpty())
        title += QStringLiteral(" - %1").arg(m_title);
    setWindowTitle(title);
}

void CommandOutputDialog::reject()
{
    if (m_process && m_process->state() == QProcess::Running) {
        // The answer follows the order in which the buttons are added: 0 aborts, 1 keeps the
        // process running, anything else leaves the window open.
        const int answer = WidgetUtils::question(this, QCoreApplication::applicationName(),
                                                 tr("The process is still running."), [](QMessageBox* box) {
                                                     box->addButton(tr("Abort process"), QMessageBox::AcceptRole);
                                                     box->addButton(tr("Keep running"), QMessageBox::AcceptRole);
                                                     box->addButton(Texts::get(Texts::Id::Cancel),
                                                                    QMessageBox::RejectRole);
                                                 });
        // The process may have ended while the question was open.
        if (answer == 0) {
            if (m_process) {
                // Cut first, so the end of the killed process does not call back into this window.
                m_process->disconnect(this);
                m_process->kill();
                // kill() does not wait by itself; this gives the process time to end before its
                // object is deleted.
                m_process->waitForFinished(killTimeoutMs);
                delete m_process;
            }
        } else if (answer == 1) {
            if (m_process) {
                m_process->disconnect(this);
                // It leaves the dialog and takes care of itself from now on.
                DetachableProcess* process = m_process;
                // Cleared so that the destructor does not delete a process that was meant to go
                // on.
                m_process = nullptr;
                process->detach();
            }
        } else {
            return;
        }
    }
    Dialog::reject();
}

}
