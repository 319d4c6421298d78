/*
 * Starts the editor command of the preferences in one of two ways. start() splits the command into
 * words and asks needsTerminal() about the first; the answer leads either to a shell line for the
 * terminal or to ShellUtils::openEditor with a callback for a later error. What keeps the editor
 * from starting goes through one lambda, which picks between the caller's string and a box. The
 * answers about programs are kept in a static table without a lock, so the calls must stay on one
 * thread.
 */
#include "gui/foundation/texteditorlauncher.h"

#include "core/paths/commandline.h"
#include "core/paths/path.h"
#include "core/services/shellutils.h"
#include "gui/foundation/desktopentry.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace OB {

namespace {

// Free functions have no tr() of their own, so the context is named here and the texts are looked
// up under the class.
QString tr(const char* text)
{
    return QCoreApplication::translate("OB::TextEditorLauncher", text);
}

// The reason below the message, whole: it may be long, and it is what tells.
void warn(QWidget* parent, const QString& text, const QString& reason = QString())
{
    MessageBox::execPlain(MessageBox::Warning, parent, QString(),
                          reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason);
}

// Editors of the console, which show nothing without a terminal.
bool isConsoleEditor(const QString& name)
{
    // Compared as whole names and by case: "vim" is found, "gvim" is not.
    static const QStringList names = {
        QStringLiteral("vi"),    QStringLiteral("vim"),   QStringLiteral("vim.basic"), QStringLiteral("vim.tiny"),
        QStringLiteral("nvim"),  QStringLiteral("view"),  QStringLiteral("nvi"),       QStringLiteral("elvis"),
        QStringLiteral("nano"),  QStringLiteral("rnano"), QStringLiteral("pico"),      QStringLiteral("micro"),
        QStringLiteral("joe"),   QStringLiteral("jed"),   QStringLiteral("ne"),        QStringLiteral("mcedit"),
        QStringLiteral("ed"),    QStringLiteral("ex"),    QStringLiteral("emacs-nox"), QStringLiteral("mg"),
        QStringLiteral("zile"),  QStringLiteral("jove"),  QStringLiteral("kak"),       QStringLiteral("hx"),
        QStringLiteral("helix"), QStringLiteral("vis"),
    };
    return names.contains(name);
}

// The first application entry of the XDG folders that runs the program.
bool entryRunsInTerminal(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    // A bare "foo" also matches an entry that runs /usr/bin/foo, while a program given with a
    // folder must equal the entry's command exactly.
    const bool bare = !program.contains(QLatin1Char('/'));
    const QStringList folders = DesktopEntry::applicationFolders();
    for (const QString& folder : folders) {
        // Sorted by name, so that the same entry wins each time when several in a folder run the
        // program.
        const QStringList entries = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& entry : entries) {
            const QString file = folder + QLatin1Char('/') + entry;
            // An entry without a command gives an empty string here and is passed over.
            const QString runs = DesktopEntry::splitExec(DesktopEntry::readExec(file)).value(0);
            if (runs.isEmpty() || (runs != program && !(bare && QFileInfo(runs).fileName() == name)))
                continue;
            // The first match decides, even when a later entry says otherwise; any value but
            // "true" means no terminal.
            return DesktopEntry::readValue(file, QStringLiteral("Terminal")).trimmed() == QLatin1String("true");
        }
    }
    return false;
}

}

bool TextEditorLauncher::needsTerminal(const QString& program)
{
    if (program.isEmpty())
        return false;
    if (isConsoleEditor(QFileInfo(program).fileName()))
        return true;
    // Read once a run: the entries do not change under a running program often
    // enough to read them at every key press.
    static QHash<QString, bool> known;
    const auto it = known.constFind(program);
    if (it != known.cend())
        return it.value();
    // A "no" is remembered as well, so a program without an entry costs one search of the folders
    // and not one at each call.
    const bool terminal = entryRunsInTerminal(program);
    known.insert(program, terminal);
    return terminal;
}

bool TextEditorLauncher::start(const QString& file, const QString& workingDir, QWidget* parent, QString* why,
                               const Ended& ended)
{
    // Returns false in both cases, so that a failing step can report and leave in one statement.
    const auto fail = [parent, why](const QString& text, const QString& reason = QString()) {
        if (why)
            *why = reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason;
        else
            warn(parent, text, reason);
        return false;
    };
    const QString editor = Preferences::textEditor.value().trimmed();
    const QStringList command = ShellUtils::editorCommand(editor);
    if (command.isEmpty())
        return fail(tr("Text editor is not selected."));
    const QString program = command.first();
    if (needsTerminal(program)) {
        const QString terminal = Preferences::terminal.value().trimmed();
        if (terminal.isEmpty())
            return fail(tr("Text editor \"%1\" runs in a terminal, but no terminal is selected.").arg(editor));
        QStringList words;
        // The words are joined into one line for a shell, so each goes through shellWord first to
        // remain a word of its own.
        for (const QString& word : command)
            words.append(CommandLine::shellWord(word));
        // The file as the shell's own parameter: one word, whatever its name.
        QString line = words.join(QLatin1Char(' '));
        // Only a null file means the editor alone; an empty string that is not null is still
        // passed on.
        if (!file.isNull())
            line = CommandLine::preEvaluateCommand(line + QStringLiteral(" $1"), Path::fromString(file, false));
        // Success here means that the terminal opened. The `ended` callback takes no part on this
        // way; PauseOnFailure is asked of the terminal instead.
        if (!ShellUtils::openTerminal(terminal, workingDir, line, QProcessEnvironment(),
                                      ShellUtils::TerminalFlag::CloseTerminal
                                          | ShellUtils::TerminalFlag::PauseOnFailure))
            return fail(tr("Cannot start text editor \"%1\" in terminal \"%2\".").arg(editor, terminal));
        return true;
    }
    // The error may come long after start() has returned and the parent is gone; the pointer is
    // null by then and the box has no parent. The editor's name and `ended` are captured as copies
    // for the same reason.
    QPointer<QWidget> asking(parent);
    QString failure;
    const auto failed = [asking, editor, ended](const QString& reason) {
        const QString text = tr("Text editor \"%1\" ended with an error.").arg(editor);
        if (ended)
            ended(text + QStringLiteral("\n\n") + reason);
        else
            warn(asking, text, reason);
    };
    const bool started = ShellUtils::openEditor(editor, file, workingDir, qApp, failed, &failure);
    if (!started)
        return fail(tr("Cannot start text editor \"%1\".").arg(editor), failure);
    return true;
}

}
