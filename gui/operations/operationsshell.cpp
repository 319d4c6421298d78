// The terminal, item tool tips, restarting the program and its colour theme.

#include "gui/operations/operations.h"

#include "core/paths/texts.h"
#include "core/services/programfile.h"
#include "core/services/shellutils.h"
#include "gui/dirlist/itemtooltip.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/tasks/taskmanager.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QProcess>
#include <QProcessEnvironment>

namespace OB {

namespace {

void warn(QWidget* parent, const QString& title, const QString& text)
{
    MessageBox::execPlain(MessageBox::Warning, parent, title, text);
}

}

// Keeps trying until a terminal starts, the user cancels or the answer is empty. After a failed
// start the loop asks again, with the program that failed already in the input field.
void Operations::openTerminal(Path folder, QWidget* parent)
{
    // A folder inside an archive is no working directory for a process, so the terminal opens in
    // the folder that holds the archive file.
    if (folder.isArchived())
        folder = folder.archiveFile().parent();
    QString program = Preferences::terminal.value();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (;;) {
        QString prompt;
        if (program.isEmpty()) {
            prompt = tr("Enter terminal program:");
        } else {
            if (ShellUtils::openTerminal(program, folder.toNativePath(), QString(), environment,
                                         ShellUtils::TerminalFlag::NoTerminalFlags))
                return;
            prompt = Texts::get(Texts::Id::TerminalFailedToStart);
        }
        bool accepted = false;
        const QString answer =
            QInputDialog::getText(parent, tr("Terminal program"), prompt, QLineEdit::Normal, program, &accepted)
                .trimmed();
        // The answer is stored before it is tried, so a program that fails to start is still
        // remembered. Accepting an empty answer clears the preference and then ends the loop
        // below.
        if (accepted && answer != Preferences::terminal.value())
            Preferences::terminal.setValue(answer);
        if (!accepted || answer.isEmpty())
            return;
        program = answer;
    }
}

void Operations::showItemToolTip(const QPoint& globalPos, const PathInfo& item, DirContentInfo content, bool preview)
{
    ItemToolTip::show(globalPos, item, content, preview);
}

void Operations::showItemToolTip(const QPoint& globalPos, const Path& item, bool preview, QWidget* parent)
{
    ItemToolTip::show(globalPos, item, preview, parent);
}

bool Operations::restartApplication(QWidget* parent)
{
    // The new process is started before this one quits, so a refused or failed start leaves the
    // running program as it was.
    if (!startApplication(parent, QProcessEnvironment::systemEnvironment(), nullptr))
        return false;
    // quit() only asks the event loop to end; control comes back here and the caller still gets
    // its result.
    QCoreApplication::quit();
    return true;
}

bool Operations::startApplication(QWidget* parent, const QProcessEnvironment& environment, qint64* pid)
{
    // Running tasks belong to this process and would be cut off by the quit that follows a
    // restart, so the start is refused with a message.
    if (TaskManager::anyTaskRunning()) {
        warn(parent, QString(),
             tr("The application cannot be restarted because some tasks are running. You should restart it later "
                "manually."));
        return false;
    }
    QProcess process;
    process.setProgram(ProgramFile::executablePath());
    process.setProcessEnvironment(environment);
    // A detached process lives on after this one exits. A null pid, as restartApplication passes,
    // means the caller does not want the process id.
    if (!process.startDetached(pid)) {
        warn(parent, QString(), tr("Failed to restart Ombrix."));
        return false;
    }
    return true;
}

void Operations::setTheme(const QString& theme, QWidget* parent)
{
    // Choosing the theme already in use ends here, without applying it again.
    if (theme == Preferences::applicationTheme.value())
        return;
    if (!Preferences::applyTheme(theme))
        warn(parent, Texts::get(Texts::Id::Preferences), tr("Setting theme \"%1\" failed.").arg(theme));
}

}
