// Opening, viewing and editing items, and the temporary copies of archived files they work on.

#include "gui/operations/operations.h"

#include "core/paths/executableheader.h"
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/filetype.h"
#include "core/paths/texts.h"
#include "core/paths/textutils.h"
#include "core/services/corepreferences.h"
#include "core/services/fileassociations.h"
#include "core/services/history.h"
#include "core/services/shellutils.h"
#include "core/tasks/archives/archivechange.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/mainarchivercallback.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/offthreadwait.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/scopedcursoroverride.h"
#include "gui/foundation/shortcutmanager.h"
#include "gui/foundation/texteditorlauncher.h"
#include "gui/foundation/widgetutils.h"
#include "gui/operations/execline.h"
#include "gui/operations/openwithdialog.h"
#include "gui/tasks/archiveupdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <cstdlib>
#include <sys/stat.h>

namespace OB {

namespace {

Operations::Viewers& viewers()
{
    static Operations::Viewers openers;
    return openers;
}

Operations::DesktopOpener& desktopOpener()
{
    static Operations::DesktopOpener opener;
    return opener;
}

void warn(QWidget* parent, const QString& text, const QList<std::pair<QString, QString>>& details = {})
{
    MessageBox::execPlain(MessageBox::Warning, parent, QString(), text, details);
}

void record(const Path& path, History::Type type)
{
    CoreObjects::history()->addPath(path, type);
}

QString extractTitle()
{
    return Operations::tr("Extract file");
}

bool inheritsAny(const QMimeType& type, const QStringList& names)
{
    return std::any_of(names.cbegin(), names.cend(), [&type](const QString& name) { return type.inherits(name); });
}

// The kinds of file that are programs of their own: the system's executables
// (AppImages among them) and shell scripts. Any other file, even with the exec
// bit (which FAT, exFAT and NTFS sticks set on everything), is a document:
// scripts of other languages, and the data the database ranks below them
// (JSON below JavaScript), also inherit "application/x-executable".
bool isProgramType(const QMimeType& type)
{
    static const QStringList binaries = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
    };
    if (!type.name().startsWith(QLatin1String("application/")))
        return false;
    if (type.inherits(QStringLiteral("application/x-shellscript")))
        return true;
    return inheritsAny(type, binaries) && !type.inherits(QStringLiteral("text/plain"));
}

// A file that is a program by its type is one by its first bytes too: an
// ELF program, or a shell script (a "#!" line naming a shell, or no such line
// in a file whose type is a shell script). A script of another language under
// a program's name (".AppImage", ".so", ".sh") is none.
bool isProgramContent(const QByteArray& head, const QMimeType& type)
{
    static const QList<QByteArray> shells = {"sh",  "bash", "dash", "ash",   "zsh",  "ksh", "ksh93",
                                             "mksh", "pdksh", "oksh", "loksh", "yash", "posh", "rbash",
                                             "csh",  "tcsh", "fish"};
    if (ExecutableHeader::isElfProgram(head))
        return true;
    if (!ExecutableHeader::hasInterpreterLine(head))
        return type.inherits(QStringLiteral("application/x-shellscript"));
    return shells.contains(ExecutableHeader::interpreter(head));
}

// Files the desktop starts programs from when it opens them: launchers,
// foreign programs and runnable archives.
bool isLauncherType(const QMimeType& type)
{
    static const QStringList launchers = {
        QStringLiteral("application/x-desktop"),         QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),      QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),    QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/vnd.appimage"),      QStringLiteral("application/x-iso9660-appimage"),
    };
    return inheritsAny(type, launchers);
}

// A member that may start something when the desktop opens it: a launcher,
// or a file that carried the exec bit and is a script or no known kind of
// document.
bool mayStartPrograms(const Path& file, const QMimeType& type)
{
    return isLauncherType(type)
        || (FileSystem::isExecutable(file)
            && (!type.isValid() || type.isDefault() || type.inherits(QStringLiteral("application/x-executable"))));
}

QString realPath(const QString& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(FileNameCodec::encode(path).constData(), buffer))
        return QString();
    return FileNameCodec::decode(QByteArray(buffer));
}

// The extracted file must be the regular file at its expected place, reached
// through no link: anything else could open a file outside the copy's folder.
bool isPlainFileBelow(const Path& file, const Path& dir)
{
    const QString canonicalDir = realPath(dir.toString());
    if (canonicalDir.isEmpty() || realPath(file.toString()) != canonicalDir + QLatin1Char('/')
                                                                   + file.relativePath(dir).toString())
        return false;
    struct stat status {};
    return ::lstat(FileNameCodec::encode(file.toString()).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// The archived file as its temporary copy, registered for write-back; the
// null path when it could not be made (already reported).
Path localCopy(const Path& file, QWidget* parent)
{
    if (!file.isArchived())
        return file;
    // As it was before the member was taken out: the write-back goes into no other file.
    const FileSystem::Stamp origin = ArchiveChange::originOf(file.archiveFile());
    const Path copy = Operations::getArchiveTemporaryFile(file, parent);
    if (!copy.isNull())
        ArchiveUpdater::instance()->registerFile(file, copy, origin);
    return copy;
}

enum class ProgramAnswer { Run, Open, Cancel };

// The name as the question shows it: what is not seen written out, and an
// extension of any letters but ASCII ones in full ("invoice." U+0440 "df"
// reads "invoice.pdf" with a Cyrillic er).
QString questionName(const Path& file)
{
    const QString extension = file.fileExtension();
    const bool ascii = std::all_of(extension.cbegin(), extension.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return FileNameCodec::displayText(file.name());
    const QString name = file.name();
    const QString base = name.left(name.size() - extension.size());
    return FileNameCodec::displayText(base) + FileNameCodec::writtenOutText(extension);
}

// Shows the whole name; Cancel is the default.
ProgramAnswer askAboutProgram(const Path& file, const QString& question, bool program, QWidget* parent)
{
    MessageBox box(MessageBox::Question, parent);
    box.setWindowModality(Qt::WindowModal);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setText(question);
    box.setDetail(Texts::get(Texts::Id::File), questionName(file));
    ProgramAnswer answer = ProgramAnswer::Cancel;
    auto* row = new QHBoxLayout;
    const auto addButton = [&](const QString& text, ProgramAnswer value) {
        auto* button = new QPushButton(text, &box);
        QObject::connect(button, &QPushButton::clicked, &box, [&answer, &box, value] {
            answer = value;
            box.accept();
        });
        row->addWidget(button);
        return button;
    };
    row->addStretch();
    if (program)
        addButton(Operations::tr("Run"), ProgramAnswer::Run);
    addButton(Texts::get(Texts::Id::Open), ProgramAnswer::Open);
    QPushButton* cancel = addButton(Texts::get(Texts::Id::Cancel), ProgramAnswer::Cancel);
    box.setButtons(row);
    // Enter answers with the focused button: a quick second Enter must not run it.
    cancel->setDefault(true);
    cancel->setFocus();
    box.exec();
    return answer;
}

// A program may be run or opened as a document; any other member that may
// start something may only be opened.
ProgramAnswer askAboutExtractedProgram(const Path& file, bool program, QWidget* parent)
{
    return askAboutProgram(file,
                           program ? Operations::tr("The file extracted from the archive is a program. Do you want "
                                                    "to run it?")
                                   : Operations::tr("The file extracted from the archive may start a program when "
                                                    "it is opened. Do you want to open it?"),
                           program, parent);
}

// The name says the file is a program: it has no extension, or one of a
// program's, in ASCII letters ("ſh" with a long s folds to "sh" and is none).
bool hasProgramExtension(const Path& file)
{
    static const QStringList extensions = {
        QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("ksh"),
        QStringLiteral("csh"), QStringLiteral("tcsh"), QStringLiteral("fish"), QStringLiteral("run"),
        QStringLiteral("bin"), QStringLiteral("appimage"), QStringLiteral("out"), QStringLiteral("elf"),
        QStringLiteral("x86_64"), QStringLiteral("aarch64"),
    };
    const QString extension = file.fileExtension();
    if (extension.isEmpty())
        return true;
    QString lower;
    for (const QChar c : extension) {
        if (c.unicode() >= 0x80)
            return false;
        lower.append(c.toLower());
    }
    return extensions.contains(lower);
}

// A program whose name does not say it is one may pass for a document: a
// character that is not seen ("invoice_" U+202E "fdp.sh" reads
// "invoice_hs.pdf", "invoice.pdf" U+3164 reads "invoice.pdf") or the
// extension of another kind of file ("invoice.pdf", a shell script of mode
// 0755 from a FAT stick, or with a Cyrillic letter in "pdf"). It runs when
// the user, shown the whole name, says so.
ProgramAnswer askAboutDisguisedProgram(const Path& file, QWidget* parent)
{
    if (FileNameCodec::hasHiddenCharacters(file.name()))
        return askAboutProgram(file,
                               Operations::tr("The file is a program whose name holds characters that are not seen "
                                              "as they are, so it may look like a file of another kind. Do you want "
                                              "to run it?"),
                               true, parent);
    if (!hasProgramExtension(file))
        return askAboutProgram(file,
                               Operations::tr("The file is a program, but its name ends as that of a file of "
                                              "another kind. Do you want to run it?"),
                               true, parent);
    return ProgramAnswer::Run;
}

// The toolkit hands a program its path and arguments with the bytes of a name
// that are not UTF-8 replaced, which would name another item.
QString rawNameRefusal()
{
    return Operations::tr("A name that is not valid UTF-8 cannot be passed to a program.");
}

// Why the desktop could not open the file: no program for its type, or the
// opener program that did not start or said why it failed.
QString openingFailure(const Path& file, QProcess& opener)
{
    if (FileAssociations::getFileAssociations(file).isEmpty()) {
        const QMimeType type = FileType::of(file.toString());
        // Without a type database (none installed, or none where the data
        // folders point) no file has a type.
        if (!type.isValid())
            return Operations::tr("No program is registered to open the file; its type is unknown.");
        return Operations::tr("No program is registered to open files of the type \"%1\" (%2).")
            .arg(type.comment(), type.name());
    }
    if (opener.error() == QProcess::FailedToStart)
        return Operations::tr("The program \"%1\", which opens files with the desktop's programs, cannot be "
                              "started: %2")
            .arg(opener.program(), opener.errorString());
    const QString said = QString::fromLocal8Bit(opener.readAllStandardError()).trimmed();
    if (!said.isEmpty())
        return said;
    return opener.exitStatus() == QProcess::NormalExit
        ? Operations::tr("The program \"%1\" ended with the exit code %2.").arg(opener.program()).arg(opener.exitCode())
        : Operations::tr("The program \"%1\" ended abnormally.").arg(opener.program());
}

// An archive inside an archive is no folder the panel can enter; once
// extracted, it is.
QString nestedArchiveHint(const Path& member)
{
    const ShortcutManager* keys = ShortcutManager::instance();
    const QList<QKeySequence> shortcuts =
        keys ? keys->m_extractFromArchive.currentShortcuts() : QList<QKeySequence>();
    const QString extract = TextUtils::textWithShortcut(Texts::get(Texts::Id::ExtractFromArchive),
                                                        shortcuts.value(0));
    return Operations::tr("To see the files in \"%1\", extract \"%2\" with %3 and open \"%1\" there.")
        .arg(FileNameCodec::displayText(member.name()), FileNameCodec::displayText(member.archiveFile().name()),
             extract);
}

bool openWithDesktop(const Path& file, QString& why)
{
    // Byte for byte: the opener finds this file, not the one its replacement
    // characters would name.
    const QUrl url = FileNameCodec::fileUrl(file.toString());
    if (desktopOpener() ? desktopOpener()(url) : QDesktopServices::openUrl(url))
        return true;
    // The opener program directly, the path as its one argument (a name that
    // is not UTF-8 as its URL, which the toolkit passes unchanged); it may go
    // on running after the wait, which then counts as success.
    const QString argument =
        FileNameCodec::hasRawBytes(file.toString()) ? QString::fromLatin1(url.toEncoded()) : file.toString();
    auto* opener = new QProcess(qApp);
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    opener->start(QStringLiteral("xdg-open"), {argument}, QIODevice::ReadWrite);
    if (!opener->waitForStarted()) {
        why = openingFailure(file, *opener);
        opener->deleteLater();
        return false;
    }
    if (!opener->waitForFinished(30000))
        return opener->state() != QProcess::NotRunning;
    if (opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0)
        return true;
    why = openingFailure(file, *opener);
    return false;
}

}

void Operations::setViewers(Viewers openers)
{
    viewers() = std::move(openers);
}

void Operations::setDesktopOpener(DesktopOpener opener)
{
    desktopOpener() = std::move(opener);
}

void Operations::openItem(const PathInfo& item, QWidget* parent)
{
    const PathInfo target = getFinalPathInfo(item, parent);
    const Path& path = target.path;
    if (path.isNull())
        return;
    if (path.isFile() && CorePreferences::browseArchives() && CorePreferences::isEnabledArchiveFormat(path)) {
        if (!path.isArchived()) {
            record(path, History::FilesOpened);
            goToPath(Path::archiveRoot(item.path), nullptr);
            return;
        }
        if (!WidgetUtils::yesNoQuestion(
                parent, tr("Browsing of nested archives is not supported. Do you want to open it as a file?"), true))
            return;
    }
    if (path.isDir())
        goToPath(path, nullptr);
    else
        openFile(path, parent);
}

void Operations::openFile(Path file, QWidget* parent)
{
    if (file.isNull())
        return;
    const Path archived = file;
    const bool extracted = file.isArchived();
    file = localCopy(file, parent);
    if (file.isNull())
        return;

    // Its type and first bytes are read off this thread: a slow disk holds
    // only the opening.
    const QMimeType type = OffThreadWait::result<QMimeType>([&file] { return FileType::of(file.toString()); });
    if (FileSystem::isExecutable(file) && isProgramType(type)
        && isProgramContent(OffThreadWait::result<QByteArray>([&file] { return ExecutableHeader::read(file); }),
                            type)) {
        const ProgramAnswer answer =
            extracted ? askAboutExtractedProgram(file, true, parent) : askAboutDisguisedProgram(file, parent);
        if (answer == ProgramAnswer::Cancel)
            return;
        if (answer == ProgramAnswer::Run) {
            if (FileNameCodec::hasRawBytes(file.toString())) {
                warn(parent,
                     tr("Running \"%1\" failed.").arg(FileNameCodec::displayText(file.name())) + QStringLiteral("\n\n")
                         + rawNameRefusal());
                return;
            }
            // The folder goes with the start: changing the process's own
            // folder would move it under every running task as well.
            if (QProcess::startDetached(file.toString(), {}, file.parent().toString()))
                record(file, History::ProgramsRun);
            else
                warn(parent, tr("Running \"%1\" failed.").arg(FileNameCodec::displayText(file.name())));
            return;
        }
    } else if (extracted && mayStartPrograms(file, type)
               && askAboutExtractedProgram(file, false, parent) != ProgramAnswer::Open) {
        return;
    }

    QString why;
    if (!openWithDesktop(file, why)) {
        QString text = tr("Opening \"%1\" failed.").arg(FileNameCodec::displayText(file.name())) + QStringLiteral("\n\n")
            + why;
        if (extracted && CorePreferences::isEnabledArchiveFormat(file))
            text += QStringLiteral("\n\n") + nestedArchiveHint(archived);
        warn(parent, text);
        return;
    }
    record(file, History::FilesOpened);
}

void Operations::openWithDialog(Path item, QWidget* parent)
{
    auto* dialog = new OpenWithDialog(item, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void Operations::openWith(const QString& commandLine, Path file, QWidget* parent)
{
    file = localCopy(file, parent);
    if (file.isNull())
        return;
    if (FileNameCodec::hasRawBytes(file.toString())) {
        warn(parent, rawNameRefusal(), {{Texts::get(Texts::Id::File), FileNameCodec::displayText(file.name())}});
        return;
    }
    QStringList arguments = ExecLine::withFile(commandLine, file.toString());
    if (arguments.isEmpty()) {
        qWarning() << "Open with: no program in" << commandLine;
        return;
    }
    const QString program = arguments.takeFirst();
    if (!QProcess::startDetached(program, arguments, QString())) {
        warn(parent, Texts::get(Texts::Id::ProgramFailedToStart).arg(commandLine));
        qWarning() << "Open with failed:" << program << arguments;
    }
}

void Operations::viewFile(Path file, QWidget* parent, const TextSearchParams& search)
{
    if (!checkFileReadPermissions(file, parent))
        return;
    file = localCopy(file, parent);
    if (file.isNull())
        return;
    record(file, History::FilesViewed);

    if (file.fileExtension().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        if (viewers().viewPdf)
            viewers().viewPdf(file);
        return;
    }
    if (viewers().viewText)
        viewers().viewText(file, search);
}

void Operations::viewImage(const Path& image, const Paths& images, QWidget* parent)
{
    if (!checkFileReadPermissions(image, parent))
        return;
    record(image, History::FilesViewed);
    if (viewers().viewImage)
        viewers().viewImage(image, images);
}

void Operations::editText(const Path& file, const Path& workingDir, QWidget* parent)
{
    const QMimeType type = OffThreadWait::result<QMimeType>([&file] { return FileType::of(file.toString()); });
    const bool text = type.inherits(QStringLiteral("text/plain")) || FileSystem::fileSize(file.toString()) == 0;
    if (!text
        && !WidgetUtils::yesNoWarning(parent, Texts::get(Texts::Id::EditFile),
                                      tr("The file does not seem to have a valid text format. Do you really want "
                                         "to open it in text editor?"),
                                      false))
        return;
    // The program's own editor, which writes the file back byte for byte,
    // rather than no editor at all: when the configured one cannot start, or
    // ends with an error and leaves the file as it was (it did not edit it).
    // True when it shows the file; else the reason is told alone.
    const FileSystem::Stamp before = FileSystem::stamp(file.toString(), true);
    QPointer<QWidget> asking(parent);
    const auto fallBack = [file, before, asking](const QString& reason) {
        QWidget* editor = viewers().editText && FileSystem::stamp(file.toString(), true).isSameContent(before)
                              ? viewers().editText(file)
                              : nullptr;
        if (!editor) {
            warn(asking, reason);
            return false;
        }
        // A warning still: the editor chosen did not do its work.
        MessageBox::execPlain(MessageBox::Warning, editor, QString(),
                              reason + QStringLiteral("\n\n")
                                  + tr("The file is open in the program's own editor instead. A text editor, or a "
                                       "terminal for it, can be chosen in Tools > Preferences > General."));
        return true;
    };
    QString why;
    if (TextEditorLauncher::start(file.toString(), workingDir.toString(), parent, &why, fallBack) || fallBack(why))
        record(file, History::FilesEdited);
}

bool Operations::extractFile(const Path& archivedFile, const Path& targetDir, QWidget* parent)
{
    MainArchiverCallback callback(parent, extractTitle());
    Result result;
    {
        ScopedCursorOverride cursor(Qt::WaitCursor);
        result = OffThreadWait::result<Result>(
            [&] { return ArchiveUtils::extractFile(archivedFile, targetDir, &callback); });
    }
    if (result.isOk())
        return true;
    if (!callback.isAborted() && !result.isCanceledByUser())
        MessageBox::execPlain(MessageBox::Warning, parent, extractTitle(), result.errorMessage());
    return false;
}

Path Operations::getArchiveTemporaryFile(const Path& archivedFile, QWidget* parent)
{
    CorePreferences::TemporaryDirFailure failure;
    const Path temporary = CorePreferences::temporaryDir(&failure);
    Path dir;
    if (!temporary.isNull()) {
        dir = FileSystem::makeUniqueDir(temporary, QString());
        if (dir.isNull()) {
            const int error = errno;
            failure = {temporary.toString(), qt_error_string(error) + QLatin1Char('.')};
        }
    }
    if (dir.isNull()) {
        // Never anywhere else: the copy would escape the cleanup at exit.
        MessageBox::execPlain(MessageBox::Warning, parent, extractTitle(),
                tr("Cannot create a temporary folder in \"%1\".")
                        .arg(FileNameCodec::displayText(failure.folder))
                    + QStringLiteral("\n\n") + failure.reason);
        return Path();
    }
    // A failed or refused extraction leaves no folder of its own behind.
    if (!extractFile(archivedFile, dir, parent)) {
        FileSystem::forceDeleteDir(dir.toString());
        return Path();
    }
    const Path file = dir.child(archivedFile.relativeArchivePart());
    if (!isPlainFileBelow(file, dir)) {
        FileSystem::forceDeleteDir(dir.toString());
        MessageBox::execPlain(MessageBox::Warning, parent, extractTitle(),
                tr("The extracted item \"%1\" is not a regular file.")
                    .arg(FileNameCodec::displayText(archivedFile.name())));
        return Path();
    }
    return file;
}

bool Operations::checkActualFileExists(const Path& path, QWidget* parent)
{
    if (FileSystem::isFile(path.toString()))
        return true;
    showFileDoesNotExistWarning(path, parent);
    return false;
}

void Operations::showFileDoesNotExistWarning(const Path& path, QWidget* parent)
{
    warn(parent, tr("File does not exist."),
         {{Texts::get(Texts::Id::File), FileNameCodec::displayText(path.toNativePath())}});
}

bool Operations::checkFileReadPermissions(const Path& path, QWidget* parent)
{
    if (path.isArchived() || FileSystem::isReadable(path.toString()))
        return true;
    warn(parent, tr("You do not have read permissions for this file."));
    return false;
}

PathInfo Operations::getLinkTarget(const PathInfo& link, QWidget* parent)
{
    const QString target = FileSystem::absoluteLinkTarget(link);
    MainArchiverCallback callback(parent, QString());
    const PathInfo info = PathParser::parsePath(target, &callback).pathInfo;
    if (info.path.isNull())
        warn(parent, tr("Target path does not exist."),
             {{Texts::get(Texts::Id::Target), FileNameCodec::displayText(target)}});
    return info;
}

PathInfo Operations::getFinalPathInfo(const PathInfo& item, QWidget* parent)
{
    if (!item.isSymLink())
        return item;
    return getLinkTarget(item, parent).path.isNull() ? PathInfo() : item;
}

}
