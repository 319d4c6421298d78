/*
 * Runs the functions of Operations that open, view and edit files against real files in a
 * temporary tree and checks what reaches the user and the system. A test makes its files or
 * archives, queues answers to the dialogs it expects, calls the operation, waits for the answerer
 * to finish, and then compares the dialogs seen, the URLs handed to the desktop, the calls of fake
 * programs and the history. The answers must be queued before the call, because the dialogs come
 * up while it runs. Rows come from the slots with the suffix _data, and the fixture supplies the
 * tree, a parent widget and a desktop opener that records instead of opening.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/paths/textsearchparams.h"
#include "core/services/corepreferences.h"
#include "core/services/history.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/iteminfo.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/iconlabel.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/execline.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/archiveupdater.h"
#include "gui/viewers/fileviewerwindow.h"
#include "gui/viewers/findandreplacetextwidget.h"
#include "gui/viewers/imageviewerwindow.h"
#include "gui/viewers/pdfviewerwindow.h"

#include "archivertesthelpers.h"
#include "fakemainwindow.h"
#include "fakeprogram.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "pngtesting.h"
#include "scaledchild.h"
#include "scopedenvironmentvariable.h"
#include "smallvolume.h"
#include "temptree.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using OB::History;
using OB::Operations;
using OB::Path;
using OB::PathInfo;
using OB::Test::FakeProgram;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// The icons of the message boxes shown while it lives.
class MessageBoxIcons : public QObject
{
public:
    // A filter on the application object sees the events of the widgets before they do, so a box
    // is noticed without a pointer to it. The object must therefore exist before the operation
    // that shows the box; QObject's destructor takes the filter out again.
    MessageBoxIcons() { qApp->installEventFilter(this); }

    // In the order of showing. A box that is hidden and shown again adds a second entry, so a test
    // that compares the whole list also proves that there was one box.
    QList<QStyle::StandardPixmap> shown;

protected:
    // The icon is read at the Show event, which reaches the filter before the box handles it. An
    // icon set on the box later than that would not be noticed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<OB::MessageBox*>(watched)) {
                // findChild searches the whole tree below the box and returns null when there is
                // no icon label; such a box adds nothing to the list.
                if (const auto* icon = box->findChild<OB::IconLabel*>())
                    shown.append(icon->standardPixmap());
            }
        }
        // False passes the event on to its receiver. True would swallow it, and as the filter sits
        // on the application, no widget would get its events any more.
        return false;
    }
};

}

// The slots share the tree, the parent widget, the recorded URLs and the opener's answer.
// Comparisons of m_opened with a whole list hold only because initFunction empties it, so state
// that a new test adds here must be reset there too. QVERIFY and QCOMPARE leave the slot at once
// when they fail, which is why the tests undo lasting changes with scope guards and not with
// statements at their end.
class TestOpenItems : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Declared before the widget, so that even without cleanupFunction the folder would be removed
    // after the widget is destroyed.
    std::unique_ptr<OB::Test::TempTree> m_dir;
    // Passed to the operations as the parent of what they show. The tests do not show it
    // themselves.
    std::unique_ptr<QWidget> m_widget;
    // The URLs handed to the desktop, in order. A URL is added before the opener answers, so one
    // that it refuses is listed as well.
    QList<QUrl> m_opened;
    // What the replaced desktop opener returns. False stands for a desktop that could not open the
    // file and sends the operation on to the program xdg-open.
    bool m_openerWorks = true;

    QString file(const QString& name) const { return m_dir->path(name); }
    // QFileInfo::isDir follows symbolic links: a link to a folder gives a path marked as a folder,
    // while a dangling link gives one marked as a file. The path of the link itself is kept in
    // both cases.
    PathInfo infoOf(const QString& name) const
    {
        return OB::FileSystem::getPathInfo(Path::fromString(file(name), QFileInfo(file(name)).isDir()));
    }
    // Keeps the order of the history, which puts the latest first and a repeated path once:
    // viewing a.txt twice and then REPORT.PDF twice gives REPORT.PDF, a.txt. Comparing the whole
    // list therefore also shows that nothing else was recorded.
    static QStringList recorded(History::Type type)
    {
        QStringList paths;
        for (const OB::HistoryItem& item : OB::CoreObjects::history()->items(type))
            paths.append(item.path.toString());
        return paths;
    }
    // A data folder holding the system's MIME database and nothing else, one
    // for the whole run: the toolkit keeps reading from the folders it found
    // until it looks again seconds later, so a folder named by one test must
    // still hold the database when the next test asks for a type's name.
    static QString systemMimeData()
    {
        static QTemporaryDir folder;
        // Both statics are set on the first call, the folder before the link that needs its path.
        // A failure is remembered too: later calls then return the empty string again, which the
        // callers check before they set XDG_DATA_DIRS.
        static const bool linked = folder.isValid() && OB::Test::linkSystemMimeDatabase(folder.path());
        return linked ? folder.path() : QString();
    }
    // The text viewers open, shown or not.
    static QList<OB::FileViewerWindow*> viewerWindows()
    {
        QList<OB::FileViewerWindow*> viewers;
        // The list holds hidden windows as well, and one that was closed but is not deleted yet. A
        // test that closes a viewer and goes on to count must wait until this list is empty.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* viewer = qobject_cast<OB::FileViewerWindow*>(window))
                viewers.append(viewer);
        }
        return viewers;
    }
    // An archive made with the real archiver from files of the fixture's "work" folder.
    Path makeArchive(const QString& name, const QStringList& members, const QStringList& options = {})
    {
        // "a" adds files to an archive and -bd turns off the progress indicator. The options stand
        // before the archive's name and the members after it. The archive's path is taken from the
        // tree's root and the members from "work", so an archive that is to become a member of
        // another is itself named with "work/" in front.
        QStringList arguments{QStringLiteral("a"), QStringLiteral("-bd")};
        arguments << options << file(name) << members;
        // A null path tells the caller that the archiver failed; the tests check it before they go
        // on. Otherwise the result is the root folder inside the archive, from which childFile and
        // childDir lead to members.
        if (OB::Test::runArchiver(arguments, file(QStringLiteral("work"))) != 0)
            return Path();
        return Path::archiveRoot(Path::fromString(file(name), false));
    }

protected:
    // Builds the state afresh. The tree comes first, because the tests write to it before they do
    // anything else, and the recorder is put in last, when the fields that it uses have been
    // reset.
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        m_widget = std::make_unique<QWidget>();
        m_opened.clear();
        m_openerWorks = true;
        // The function keeps a pointer to this object, so it must be taken out again before the
        // object goes; cleanupFunction does that. The answer is read at the time of the call,
        // which lets a test change m_openerWorks after this point.
        Operations::setDesktopOpener([this](const QUrl& url) {
            m_opened.append(url);
            return m_openerWorks;
        });
    }

    // Takes the recorder out first, so that nothing left over can reach this object, then deletes
    // the widget with its children, and last the folder whose files they may show.
    void cleanupFunction() override
    {
        Operations::setDesktopOpener({});
        m_widget.reset();
        m_dir.reset();
    }

private slots:
    // An empty answer means that no dialog is scripted and an empty message that none is expected.
    // shownFolder is relative to the tree's root, where the panel starts, and is empty when the
    // panel must stay there; openedFile is what the desktop gets, if anything.
    void openItemDecides_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownFolder");
        QTest::addColumn<QString>("openedFile");
        QTest::newRow("dangling link") << "dangling" << "OK" << "Target path does not exist." << "" << "";
        QTest::newRow("archive with browsing on") << "archive" << "" << "" << "pack.zip" << "";
        QTest::newRow("nested archive, No") << "nested" << "No"
                                            << "Browsing of nested archives is not supported. Do you want to "
                                               "open it as a file?"
                                            << "" << "";
        QTest::newRow("folder") << "folder" << "" << "" << "docs" << "";
        // The panel must show "docs link", the path that was chosen, and not "docs", to which the
        // link leads.
        QTest::newRow("link to a folder, by its own path") << "dirlink" << "" << "" << "docs link" << "";
        QTest::newRow("file") << "file" << "" << "" << "" << "a.txt";
    }

    // Sends one kind of item through openItem and checks both ways it can go, into the panel or to
    // the desktop. The row's item is compared against both outcomes, so that a folder handed to
    // the desktop or a file that moves the panel is noticed.
    void openItemDecides()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, shownFolder);
        QFETCH(QString, openedFile);
        QVERIFY(m_dir->makeFile("a.txt", "a"));
        // These bytes are no archive. The file serves as a member to be listed in pack.zip and to
        // be asked about in outer.zip, and neither needs its content.
        QVERIFY(m_dir->makeFile("work/inner.zip", "not really"));
        QVERIFY(m_dir->makeDir("docs"));
        QVERIFY(m_dir->makeSymlink("docs link", file("docs")));
        QVERIFY(m_dir->makeSymlink("dangling", file("gone")));
        const Path outer = makeArchive(QStringLiteral("outer.zip"), {QStringLiteral("inner.zip")});
        QVERIFY(!outer.isNull());
        // A real archive: browsing it opens it in the panel.
        QVERIFY(!makeArchive(QStringLiteral("pack.zip"), {QStringLiteral("inner.zip")}).isNull());

        // The main window's active panel, showing the fixture's root.
        OB::MainWindow window;
        OB::DirListPanel panel(nullptr, nullptr);
        panel.resize(640, 400);
        panel.show();
        // Declared after the panel, so it runs before the panel is destroyed, also when a check
        // fails and leaves the slot early. Otherwise the fake main window would keep pointers to a
        // panel that is gone.
        const auto unhook = qScopeGuard([] { OB::Test::FakeMainWindow::setPanels(nullptr, nullptr); });
        OB::Test::FakeMainWindow::setPanels(&panel, nullptr);
        const Path root = Path::fromString(m_dir->root(), true);
        // The starting folder has to be known: rows that must not move the panel are checked by
        // finding it still at the root.
        QVERIFY(panel.listView()->goToDir(root));

        // Two items are put together by hand with the file mode a listing would give. 0100644 is a
        // regular file that its owner may write, here a member of outer.zip; 0120777 is a symbolic
        // link, here with its path marked as a folder. The others are read from the disk by
        // infoOf.
        PathInfo item;
        if (kind == "dangling")
            item = infoOf("dangling");
        else if (kind == "archive")
            item = infoOf("pack.zip");
        else if (kind == "nested")
            item = PathInfo(outer.childFile(QStringLiteral("inner.zip")), 10, 0, 0100644);
        else if (kind == "folder")
            item = infoOf("docs");
        else if (kind == "dirlink")
            item = PathInfo(Path::fromString(file("docs link"), true), 0, 0, 0120777);
        else
            item = infoOf("a.txt");

        ModalAnswerer answerer;
        // Only the rows that expect a dialog queue an answer. Below, value(0) gives an empty entry
        // when no dialog was seen, so the comparison with an empty message serves the silent rows
        // without a branch of their own.
        if (!answer.isEmpty())
            answerer.answer(ModalAnswer::button(answer));
        Operations::openItem(item, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // The first line: detail rows follow.
        QCOMPARE(answerer.seen().value(0).text.section('\n', 0, 0), message);

        // Browsing replaces opening by the desktop, yet it still counts as an opened file: the
        // history gets the archive's own path, while m_opened stays empty, as the last check of
        // the slot confirms. Finding inner.zip in the model proves that the archive was read and
        // not just named as the folder.
        if (kind == "archive") {
            QCOMPARE(panel.currentDir(), Path::archiveRoot(item.path));
            QVERIFY(panel.listView()->model()->findItemByName(QStringLiteral("inner.zip")) >= 0);
            QCOMPARE(recorded(History::FilesOpened), QStringList{file("pack.zip")});
        } else {
            QCOMPARE(panel.currentDir(), shownFolder.isEmpty() ? root : Path::fromString(file(shownFolder), true));
        }
        // The comparison takes the whole list, so it fails on a second hand-over of the same file
        // as well as on a missing or unwanted one.
        QCOMPARE(m_opened, openedFile.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl::fromLocalFile(file(openedFile))});
    }

    // Only programs run; any other file with the exec bit is a document.
    void executablesRunOnlyWhenPrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("runs");
        // A real binary is needed for the rows that run one. Its bytes are read here and written
        // under other names, which shows that the file is judged as it lies there and not by where
        // it came from.
        QFile program(QStringLiteral("/bin/true"));
        QVERIFY(program.open(QIODevice::ReadOnly));
        const QByteArray trueProgram = program.readAll();
        QTest::newRow("a copy of true") << "true copy" << trueProgram << true;
        // The name has a blank and double quotes, which must come through unharmed both when the
        // script is started and when it is recorded. The script writes its working folder to a
        // file, which the test reads back.
        QTest::newRow("shell script") << "script \"x\".sh" << QByteArray("#!/bin/sh\npwd > marker\n") << true;
        QTest::newRow("text file") << "notes" << QByteArray("just some words\n") << false;
        QTest::newRow("pdf") << "a.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") << false;
        // Scripts of other languages and JSON inherit "application/x-executable"
        // in the MIME database, and carry the exec bit on FAT, exFAT and NTFS.
        QTest::newRow("python script")
            << "tool.py" << QByteArray("#!/usr/bin/env python3\nopen('marker', 'w').write('ran')\n") << false;
        QTest::newRow("javascript") << "tool.js" << QByteArray("#!/usr/bin/env node\nconsole.log(1);\n") << false;
        QTest::newRow("lua script") << "tool.lua" << QByteArray("#!/usr/bin/env lua\nprint(1)\n") << false;
        QTest::newRow("json") << "data.json" << QByteArray("{\"a\": [1, 2]}\n") << false;
        // A program by its name is one by its first bytes too.
        const QByteArray python("#!/usr/bin/python3\nopen('marker', 'w').write('ran')\n");
        // This content turns up under three names that belong to programs. The first line names
        // Python, so the name does not win: the file goes to the desktop like a document.
        QTest::newRow("python script named as an AppImage") << "tool.AppImage" << python << false;
        QTest::newRow("python script named as a library") << "tool.so" << python << false;
        QTest::newRow("python script named as a shell script") << "tool.sh" << python << false;
        QTest::newRow("python through env, named as a shell script")
            << "env tool.sh" << QByteArray("#!/usr/bin/env python3\nopen('marker', 'w').write('ran')\n") << false;
        // The system ends the interpreter's name at the line feed, so the carriage return would
        // belong to it and "/bin/sh\r" is not there to be started. The row expects the file to be
        // opened as a document.
        QTest::newRow("shell script with a line end of another system")
            << "dos.sh" << QByteArray("#!/bin/sh\r\npwd > marker\r\n") << false;
        QTest::newRow("shell script through env") << "env script.sh" << QByteArray("#!/usr/bin/env sh\npwd > marker\n")
                                                  << true;
        // The interpreter is still a shell with an option after it: "-e" does not change what the
        // file is. The script writes no marker, so this row checks the history and not the working
        // folder.
        QTest::newRow("bash script named as an AppImage") << "tool.AppImage" << QByteArray("#!/bin/bash -e\npwd\n")
                                                          << true;
        QTest::newRow("a copy of true named as a shell script") << "true.sh" << trueProgram << true;
        // A shared library names no interpreter: it is no program, whatever its name.
        QString library;
        // Takes a library that this process has loaded, so no folder of the system needs to be
        // known. A line of the map ends with the mapped file: for one ending in
        // "/usr/lib/libz.so.1.3" the part from the last slash is "/libz.so.1.3", which matches,
        // and the part from the first slash is the whole path. Several lines match, one for each
        // mapped piece, and name the same file.
        for (const QByteArray& line : OB::Test::readFile(QStringLiteral("/proc/self/maps")).split('\n')) {
            if (line.mid(line.lastIndexOf('/')).startsWith("/libz.so.1"))
                library = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        }
        // Without a match the name is empty and the open fails, which stops the slot with a
        // message instead of adding rows with empty content.
        QFile libz(library);
        QVERIFY2(libz.open(QIODevice::ReadOnly), "libz.so.1 is not loaded");
        const QByteArray libraryContent = libz.readAll();
        QTest::newRow("a copy of a library") << "libz.so.1" << libraryContent << false;
        QTest::newRow("a copy of a library named as a picture's") << "photo.jpg.so" << libraryContent << false;
        // The argument of env's -u is no command.
        QTest::newRow("python through env -S -u sh, named as a shell script")
            << "tool.sh" << QByteArray("#!/usr/bin/env -S -u sh python3\nopen('marker', 'w').write('ran')\n")
            << false;
    }

    // Opens a file of mode 0755 and follows it to one of two ends: started and recorded as a
    // program run, or handed to the desktop and recorded as a file opened. Either way there must
    // be no dialog and no use of xdg-open, as the replaced opener does its work.
    void executablesRunOnlyWhenPrograms()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, runs);
        QVERIFY(m_dir->makeFile("bin/" + name, content, 0755));
        const Path path = Path::fromString(file("bin/" + name), false);
        // Nothing should call it. It stands on the search path so that a wrong fallback is caught
        // by the last check and does not start a real opener.
        FakeProgram opener(QStringLiteral("xdg-open"));
        // Nothing to ask or tell ("Running "data.json" failed." was).
        ModalAnswerer answerer;
        Operations::openFile(path, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 0);
        if (runs) {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(recorded(History::ProgramsRun), QStringList{path.toString()});
            // The program runs on its own after openFile returns, so the result is waited for. The
            // wait is for a size above zero and not for the file to exist, because the shell
            // creates "marker" for the redirection before pwd writes to it; reading in between
            // would give an empty text.
            if (content.contains("pwd > marker")) {
                // Started in its own folder.
                QTRY_VERIFY(QFileInfo(file("bin/marker")).size() > 0);
                QFile marker(file("bin/marker"));
                QVERIFY(marker.open(QIODevice::ReadOnly));
                QCOMPARE(QString::fromUtf8(marker.readAll()).trimmed(), file("bin"));
            }
        } else {
            QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path.toString())});
            QVERIFY(recorded(History::ProgramsRun).isEmpty());
            QCOMPARE(recorded(History::FilesOpened), QStringList{path.toString()});
        }
        QVERIFY(opener.calls().isEmpty());
    }

    // The three answers of the question. "Run" and "Open" exclude each other, and "Cancel" does
    // neither.
    void extractedProgramAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("opened");
        QTest::newRow("Run") << "Run" << true << false;
        QTest::newRow("Open") << "Open" << false << true;
        QTest::newRow("Cancel") << "Cancel" << false << false;
    }

    // A program taken out of an archive is not started at once, as the same script on the disk
    // would be. The copy is extracted before the question, so it exists and is registered with the
    // archive updater whatever the answer is; only what happens to it afterwards differs.
    void extractedProgramAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, runs);
        QFETCH(bool, opened);
        QVERIFY(m_dir->makeFile("work/run.sh", "#!/bin/sh\ntouch ran\n", 0755));
        const Path root = makeArchive(QStringLiteral("tools.zip"), {QStringLiteral("run.sh")});
        QVERIFY(!root.isNull());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(answer));
        Operations::openFile(root.childFile(QStringLiteral("run.sh")), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).buttons, (QStringList{"Run", "Open", "Cancel"}));

        // The second of a pair is the extracted copy, which is what runs or opens, so history and
        // URL are compared with it and not with the path in the archive. The size of 1 also needs
        // a registry without entries from an earlier row.
        const QList<std::pair<Path, Path>> registered = OB::Application::archiveUpdater()->registeredFiles();
        QCOMPARE(registered.size(), 1);
        const Path copy = registered.first().second;
        QCOMPARE(recorded(History::ProgramsRun), runs ? QStringList{copy.toString()} : QStringList());
        QCOMPARE(m_opened, opened ? QList<QUrl>{QUrl::fromLocalFile(copy.toString())} : QList<QUrl>());
        // The script makes "ran" in its working folder, so finding it beside the copy shows both
        // that it ran and where. It ends after openFile has returned, hence the wait.
        if (runs)
            QTRY_VERIFY(QFileInfo::exists(copy.parent().childFile("ran").toString()));
    }

    // A member the desktop could start something from, a launcher or one that
    // carried the exec bit and is no known document, is asked about first;
    // a document is opened at once, exec bit or not.
    void extractedLauncherAsksFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");  // empty: not asked
        QTest::addColumn<bool>("opened");
        // The launcher has no exec bit in its rows and is asked about all the same: what it can
        // start depends on its Exec line and not on its own mode.
        const QByteArray launcher("[Desktop Entry]\nType=Application\nName=x\nExec=touch ran\n");
        // The length is given because the bytes hold a zero: read as a C string, the array would
        // end after 7 of its 9 bytes.
        const QByteArray unknown("\x01\x02\x03\x04\x05\xfe\xff\x00\x10", 9);
        QTest::newRow("launcher, opened") << "start.desktop" << launcher << 0644 << "Open" << true;
        QTest::newRow("launcher, cancelled") << "start.desktop" << launcher << 0644 << "Cancel" << false;
        QTest::newRow("unknown with exec bit") << "tool" << unknown << 0755 << "Cancel" << false;
        QTest::newRow("unknown without exec bit") << "tool" << unknown << 0644 << "" << true;
        QTest::newRow("text with exec bit") << "notes.txt" << QByteArray("just words\n") << 0755 << "" << true;
        // No program to run, but the desktop may run it when it opens it.
        const QByteArray python("#!/usr/bin/env python3\nopen('ran', 'w')\n");
        QTest::newRow("python script with exec bit") << "tool.py" << python << 0755 << "Cancel" << false;
        QTest::newRow("python script without exec bit") << "tool.py" << python << 0644 << "" << true;
    }

    // Packs one file with the row's content and mode, opens it from the archive and checks whether
    // it was asked about. The mode travels through the archive: two rows with the same bytes and
    // the same name differ in the question only because of it.
    void extractedLauncherAsksFirst()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        QVERIFY(m_dir->makeFile("work/" + name, content, mode));
        const Path root = makeArchive(QStringLiteral("things.zip"), {name});
        QVERIFY(!root.isNull());
        ModalAnswerer answerer;
        if (!answer.isEmpty())
            answerer.answer(ModalAnswer::button(answer));
        Operations::openFile(root.childFile(name), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), answer.isEmpty() ? 0 : 1);
        // The question has no "Run" button, unlike the one for a program: the application would
        // not start this file itself, it could only hand it to the desktop.
        if (!answer.isEmpty()) {
            QCOMPARE(answerer.seen().first().text.section('\n', 0, 0),
                     QStringLiteral("The file extracted from the archive may start a program when it is opened. Do "
                                    "you want to open it?"));
            QCOMPARE(answerer.seen().first().buttons, (QStringList{"Open", "Cancel"}));
        }
        const Path copy = OB::Application::archiveUpdater()->registeredFiles().value(0).second;
        QCOMPARE(m_opened, opened ? QList<QUrl>{QUrl::fromLocalFile(copy.toString())} : QList<QUrl>());
        // Opening after a question remains opening. Even the launcher the user agreed to counts as
        // no program run.
        QVERIFY(recorded(History::ProgramsRun).isEmpty());
    }

    // Each row combines the state of xdg-open, a desktop entry for text files and the MIME
    // database, and gives a part of the explanation that must follow. The same failing opener
    // yields different reasons: without a registered program the type is named, with one the
    // opener's own error output is passed on.
    void desktopOpenerFallsBackToTheOpenerProgram_data()
    {
        QTest::addColumn<QString>("opener"); // "works", "fails" or "missing"
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("typed");      // the system's MIME database is there
        QTest::addColumn<QString>("reason"); // empty: opened
        QTest::newRow("opens") << "works" << true << true << "";
        QTest::newRow("no program for the type")
            << "fails" << false << true
            << "No program is registered to open files of the type \"plain text document\" (text/plain).";
        QTest::newRow("the program fails") << "fails" << true << true << "notes: cannot open display";
        QTest::newRow("no opener program")
            << "missing" << true << true
            << "The program \"xdg-open\", which opens files with the desktop's programs, cannot be started: ";
        // No type, so no program registered for it; the text names no empty type.
        QTest::newRow("no MIME database")
            << "fails" << true << false << "No program is registered to open the file; its type is unknown.";
    }

    // When the desktop cannot open a file, the user learns why.
    void desktopOpenerFallsBackToTheOpenerProgram()
    {
        QFETCH(QString, opener);
        QFETCH(bool, registered);
        QFETCH(bool, typed);
        QFETCH(QString, reason);
        if (!typed && !OB::Test::ScaledChild::isChild()) {
            // The toolkit keeps the database it found until it looks again a
            // few seconds later: a process without one from its start has none.
            QTemporaryDir noData;
            // Set before the child starts, as a child process takes over the environment of its
            // parent. The child runs this same row, finds isChild true and goes on to the body
            // below; the parent only takes over its result and leaves.
            OB::Test::ScopedEnvironmentVariable dataDirs("XDG_DATA_DIRS", noData.path());
            const OB::Test::ScaledChild::Outcome outcome = OB::Test::ScaledChild::runCurrentTest(1.0);
            QVERIFY2(outcome.passed, outcome.output.constData());
            return;
        }
        QVERIFY(m_dir->makeFile("my \"odd\" file.txt", "x"));
        const Path path = Path::fromString(file("my \"odd\" file.txt"), false);
        m_openerWorks = false;
        // The desktop's types and applications: the system's MIME database
        // (found whenever the toolkit looks for it again), and only the
        // applications that the test registers.
        QTemporaryDir noData;
        const QString dataFolder = typed ? systemMimeData() : noData.path();
        QVERIFY(!dataFolder.isEmpty());
        // Declared after the folders it points to, so the variable gets its old value back before
        // the temporary folder is deleted.
        OB::Test::ScopedEnvironmentVariable dataDirs("XDG_DATA_DIRS", dataFolder);
        FakeProgram notes(QStringLiteral("notes"));
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        // Holds its own copy of the path and removes the whole folder of applications, also when a
        // check ends the row early. An entry left behind would make the next row, which may want
        // none, find a registered program.
        const auto unregister = qScopeGuard([applications] { QDir(applications).removeRecursively(); });
        if (registered) {
            QVERIFY(QDir().mkpath(applications));
            // The cache maps a MIME type to the name of a desktop entry, and the entry gives the
            // command. Both are needed to make "notes" the program for text/plain. The cache is
            // closed by hand and the entry by the end of the block, so both are on the disk before
            // the file is opened.
            QFile cache(applications + QStringLiteral("/mimeinfo.cache"));
            QVERIFY(cache.open(QIODevice::WriteOnly));
            cache.write("[MIME Cache]\ntext/plain=notes.desktop;\n");
            cache.close();
            QFile entry(applications + QStringLiteral("/notes.desktop"));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=notes %f\n");
        }
        // Stays empty in the "missing" row, where a file that cannot be started takes the place of
        // the fake program. The calls are checked further down only if there is a fake to ask.
        std::optional<FakeProgram> xdgOpen;
        const QString broken = FakeProgram::folder() + QStringLiteral("/xdg-open");
        // The file lies in the folder shared by the fake programs, so it must not outlive the row:
        // a later test would find a broken xdg-open there. The guard reads the path and the row's
        // value by reference; both are declared before it and outlive it.
        const auto removeBroken = qScopeGuard([&] {
            if (opener == QLatin1String("missing"))
                QFile::remove(broken);
        });
        if (opener == QLatin1String("missing")) {
            // Found first on the path, but the system cannot start it.
            QFile script(broken);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/nonexistent/interpreter\n");
            script.close();
            // The exec bits matter: a search of the path could pass over a file without them and
            // go on to a real xdg-open. With them the file is found, and the start then fails
            // because its interpreter does not exist.
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
        } else {
            // The error text is set for the opener that works too. With the exit code 0 it must be
            // ignored, so the row "opens" also shows that output alone does not make a failure.
            xdgOpen.emplace(QStringLiteral("xdg-open"), QByteArray(), opener == QLatin1String("works") ? 0 : 4);
            xdgOpen->setErrorOutput("notes: cannot open display\n");
        }
        ModalAnswerer answerer;
        if (!reason.isEmpty())
            answerer.answer(ModalAnswer::button("OK"));
        Operations::openFile(path, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (reason.isEmpty()) {
            QVERIFY(answerer.seen().isEmpty());
        } else {
            // The first line names the file and the lines after it give the reason. Only a part of
            // those is compared, as the reason for an opener that does not start goes on with
            // words of the system.
            const QString text = answerer.seen().value(0).text;
            QCOMPARE(text.section('\n', 0, 0), QStringLiteral("Opening \"my \"odd\" file.txt\" failed."));
            QVERIFY2(text.section('\n', 1).contains(reason), qPrintable(text));
        }
        // One call with the plain path as its sole argument: quotes and blanks in the name reach
        // the program as they are, without a shell between.
        if (xdgOpen) {
            QCOMPARE(xdgOpen->calls().size(), 1);
            QCOMPARE(xdgOpen->calls().first().arguments, QStringList{path.toString()});
        }
        // A file that could not be opened is left out of the history, even though the attempt was
        // made.
        QCOMPARE(recorded(History::FilesOpened), reason.isEmpty() ? QStringList{path.toString()} : QStringList());
        // Past the toolkit's interval, a lookup makes it take this row's data
        // folder, from which the next row then reads its type's description.
        if (typed) {
            QTest::qWait(5200);
            (void)QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain"));
        }
    }

    // The inner file of a .tar.gz that nothing on the system opens: the user
    // learns that extracting the outer archive shows its files.
    void nestedArchiveThatNothingOpens()
    {
        // Two archives are made one inside the other: foo.tar goes into "work", from where the
        // second call can take it as a member. -tgzip states the format of the outer one, which
        // holds that single file.
        QVERIFY(m_dir->makeFile("work/secret.txt", "s"));
        QVERIFY(!makeArchive(QStringLiteral("work/foo.tar"), {QStringLiteral("secret.txt")}).isNull());
        const Path outer =
            makeArchive(QStringLiteral("foo.tar.gz"), {QStringLiteral("foo.tar")}, {QStringLiteral("-tgzip")});
        QVERIFY(!outer.isNull());
        // Both ways out are closed: the desktop refuses and xdg-open ends with an error. As no
        // desktop entry is written here, the reason given must be that no program is registered.
        m_openerWorks = false;
        QVERIFY(!systemMimeData().isEmpty());
        OB::Test::ScopedEnvironmentVariable dataDirs("XDG_DATA_DIRS", systemMimeData());
        FakeProgram xdgOpen(QStringLiteral("xdg-open"), QByteArray(), 4);

        // The answers are used in the order of the dialogs. "Yes" agrees to open the nested
        // archive as a file, which fails, and "OK" closes the message about it. Swapped, neither
        // dialog would have the button it is asked for.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("Yes"));
        answerer.answer(ModalAnswer::button("OK"));
        const qint64 size = QFileInfo(file(QStringLiteral("work/foo.tar"))).size();
        Operations::openItem(PathInfo(outer.childFile(QStringLiteral("foo.tar")), size, 0, 0100644), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 2);
        QVERIFY(answerer.seen().first().text.startsWith(QStringLiteral("Browsing of nested archives")));
        const QString text = answerer.seen().last().text;
        QCOMPARE(text.section('\n', 0, 0), QStringLiteral("Opening \"foo.tar\" failed."));
        QVERIFY2(text.contains(QStringLiteral("No program is registered")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\n\nTo see the files in \"foo.tar\", extract \"foo.tar.gz\" with "
                                              "Extract from archive (Shift+F6) and open \"foo.tar\" there.")),
                 qPrintable(text));
    }

    // The file is "/f" in every row and belongs at the end of the result, wherever the line had
    // its code. The codes do not mark a place; as words of their own they are dropped.
    void execLineSplits_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("file code removed") << "app --new %U" << QStringList{"app", "--new", "/f"};
        QTest::newRow("code inside a word stays") << "app %f-x" << QStringList{"app", "%f-x", "/f"};
        QTest::newRow("quoted program with blanks")
            << "\"/opt/My App/run\" --x" << QStringList{"/opt/My App/run", "--x", "/f"};
        QTest::newRow("escapes inside quotes")
            << "sh \"a \\\"b\\\" \\$c \\\\ d\"" << QStringList{"sh", "a \"b\" $c \\ d", "/f"};
        // %i, %c, %k and %F are words of their own and vanish; the doubled percent sign in
        // "--rate=100%%" becomes a single one. What remains is app, --rate=100% and then the file.
        QTest::newRow("icon, caption, entry codes and percent")
            << "app %i %c %k --rate=100%% %F" << QStringList{"app", "--rate=100%", "/f"};
        // A line without a program gives an empty list, without even the file in it: otherwise the
        // file would stand in the first place and be taken for the program. An empty quoted word
        // as the program counts as none, whatever follows it.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blanks only") << "   " << QStringList();
        QTest::newRow("empty quoted program") << "\"\" x" << QStringList();
    }

    void execLineSplits()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
        QCOMPARE(OB::ExecLine::withFile(line, QStringLiteral("/f")), expected);
    }

    // Ties the splitting of the line to a real start: "%U" goes, "--new" stays, and the name with
    // a blank arrives as one argument. The start does not wait for the program, hence waitForCalls
    // before the calls are read.
    void openWithStartsTheProgramWithTheFileLast()
    {
        FakeProgram app(QStringLiteral("app"));
        QVERIFY(m_dir->makeFile("a b.txt", "x"));
        const Path path = Path::fromString(file("a b.txt"), false);
        Operations::openWith(QStringLiteral("app --new %U"), path, m_widget.get());
        QVERIFY(app.waitForCalls(1));
        QCOMPARE(app.calls().first().arguments, (QStringList{"--new", path.toString()}));

        // Nothing to start: nothing is started, nothing asked.
        ModalAnswerer answerer;
        // Blanks split into an empty list, so there is nothing to start; that is no error worth a
        // message.
        Operations::openWith(QStringLiteral("  "), path, m_widget.get());
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(answerer.seen().isEmpty());
    }

    // Beside "bad\xff.txt" lies "bad" U+FFFD ".txt", which the toolkit's own
    // conversion of the first name would give: each is opened as itself, by
    // the desktop through the URL of its exact bytes, and recorded as itself.
    void aNameThatIsNotUtf8OpensThatFile_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("openerWorks");
        QTest::newRow("not UTF-8") << QByteArray("bad\xff.txt") << true;
        QTest::newRow("its lookalike") << QByteArray("bad\xef\xbf\xbd.txt") << true;
        QTest::newRow("not UTF-8, the opener program") << QByteArray("bad\xff.txt") << false;
        QTest::newRow("its lookalike, the opener program") << QByteArray("bad\xef\xbf\xbd.txt") << false;
    }

    // Both files lie in the folder in every row, so opening the wrong one would succeed without a
    // word. The test therefore compares the exact URL, the argument and the recorded path.
    void aNameThatIsNotUtf8OpensThatFile()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, openerWorks);
        QVERIFY(m_dir->makeFileRaw("bad\xff.txt", "raw"));
        QVERIFY(m_dir->makeFileRaw("bad\xef\xbf\xbd.txt", "lookalike"));
        // FileNameCodec keeps bytes that are not UTF-8 apart within the string, so the two names
        // give two different paths. The toolkit's own conversion would make them one.
        const Path path(OB::FileNameCodec::decode(m_dir->rawPath(name)));
        // The slash is left out of the encoding to keep the path's parts. The first name ends as
        // "bad%FF.txt" in the URL and its lookalike as "bad%EF%BF%BD.txt", so the two can be told
        // apart in plain ASCII.
        const QByteArray encodedUrl = "file://" + m_dir->rawPath(name).toPercentEncoding("/");
        m_openerWorks = openerWorks;
        FakeProgram xdgOpen(QStringLiteral("xdg-open"));
        ModalAnswerer answerer;
        Operations::openFile(path, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(answerer.seen().isEmpty());
        // Holds for the rows with the opener program as well: the desktop is tried first and its
        // refusal is recorded before xdg-open gets its turn.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().toEncoded(), encodedUrl);
        if (openerWorks) {
            QVERIFY(xdgOpen.calls().isEmpty());
        } else {
            QCOMPARE(xdgOpen.calls().size(), 1);
            // The opener reads its argument as a URL or a path; a path would
            // arrive with its bytes replaced.
            const QString argument = xdgOpen.calls().first().arguments.value(0);
            // The name that is not UTF-8 goes to the program as its URL, whose characters are
            // plain ASCII and survive the conversion of the arguments. The lookalike is valid
            // UTF-8 and goes as an ordinary path.
            if (name.contains('\xff'))
                QCOMPARE(argument.toLatin1(), encodedUrl);
            else
                QCOMPARE(argument, path.toString());
        }
        QCOMPARE(OB::CoreObjects::history()->items(History::FilesOpened).size(), 1);
        // Compared as paths, not as texts shown to the user, because the difference between the
        // two names lies in the raw byte.
        QCOMPARE(OB::CoreObjects::history()->items(History::FilesOpened).first().path, path);
    }

    // The program would get the other file's name: it is not started, and
    // the user learns why; the lookalike opens as usual.
    void openWithRefusesANameThatIsNotUtf8()
    {
        QVERIFY(m_dir->makeFileRaw("bad\xff.txt", "raw"));
        QVERIFY(m_dir->makeFileRaw("bad\xef\xbf\xbd.txt", "lookalike"));
        const Path raw(OB::FileNameCodec::decode(m_dir->rawPath("bad\xff.txt")));
        const Path lookalike(OB::FileNameCodec::decode(m_dir->rawPath("bad\xef\xbf\xbd.txt")));
        // Serves both calls. The refused one must leave no trace in it, so the count of 1 at the
        // end stands for the lookalike alone.
        FakeProgram app(QStringLiteral("app"));
        {
            // The answerer lives only for the refused call; the second call is expected to show
            // nothing and has no answer waiting.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button("OK"));
            Operations::openWith(QStringLiteral("app %f"), raw, m_widget.get());
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(answerer.seen().size(), 1);
            const QString text = answerer.seen().first().text;
            QVERIFY2(text.contains(QStringLiteral("A name that is not valid UTF-8 cannot be passed to a program.")),
                     qPrintable(text));
            // The message writes the byte out as 0xFF between angle brackets, so the user can see
            // which file is meant and not its lookalike.
            QVERIFY2(text.contains(QStringLiteral("bad\u27E80xFF\u27E9.txt")), qPrintable(text));
        }
        Operations::openWith(QStringLiteral("app %f"), lookalike, m_widget.get());
        QVERIFY(app.waitForCalls(1));
        QCOMPARE(app.calls().size(), 1);
        QCOMPARE(app.calls().first().arguments, QStringList{lookalike.toString()});
    }

    // A program whose name holds characters that are not seen as they are
    // (it may pass for a document) is run only when the user says so, shown
    // its whole name; one whose name is not UTF-8 cannot be started as
    // itself and is not started.
    void disguisedProgramsAskFirst_data()
    {
        // "shown" is how the dialog must write the name, with the unseen character spelled out
        // between brackets. The answer doubles as the kind of dialog: "OK" belongs to the refusal
        // of a name that is not UTF-8, the other buttons to the question.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("answer");  // empty: not asked
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("opened");
        // The literal is in two parts because a hex escape takes as many hex digits as follow:
        // joined, "\xae" would run on into the "f" and "d" of the name.
        const QByteArray override("invoice_\xe2\x80\xae" "fdp.sh");
        const QString overrideShown = QStringLiteral("invoice_\u27E8U+202E\u27E9fdp.sh");
        QTest::newRow("right-to-left override, Cancel") << override << "Cancel" << overrideShown << false << false;
        QTest::newRow("right-to-left override, Run") << override << "Run" << overrideShown << true << false;
        QTest::newRow("right-to-left override, Open") << override << "Open" << overrideShown << false << true;
        QTest::newRow("isolate") << QByteArray("photo\xe2\x81\xa7gnp.sh") << "Cancel"
                                 << QStringLiteral("photo\u27E8U+2067\u27E9gnp.sh") << false << false;
        QTest::newRow("zero-width space") << QByteArray("run\xe2\x80\x8b.sh") << "Cancel"
                                          << QStringLiteral("run\u27E8U+200B\u27E9.sh") << false << false;
        QTest::newRow("line feed") << QByteArray("two\nlines.sh") << "Cancel"
                                   << QStringLiteral("two\u27E8U+000A\u27E9lines.sh") << false << false;
        QTest::newRow("tab") << QByteArray("a\tb.sh") << "Cancel" << QStringLiteral("a\u27E8U+0009\u27E9b.sh") << false
                             << false;
        QTest::newRow("plain name") << QByteArray("plain.sh") << "" << "" << true << false;
        QTest::newRow("not UTF-8") << QByteArray("bad\xff.sh") << "OK" << QStringLiteral("bad\u27E80xFF\u27E9.sh")
                                   << false << false;
    }

    // Makes a script whose only oddity is its name and opens it. The content and mode are the same
    // in each row, so the question, or its absence in the row "plain name", comes from the name
    // alone.
    void disguisedProgramsAskFirst()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QFETCH(bool, runs);
        QFETCH(bool, opened);
        QVERIFY(m_dir->makeFileRaw("bin/" + name, "#!/bin/sh\ntouch ran\n"));
        // Done on the raw bytes of the name. A call that goes through the toolkit's conversion
        // could miss the file whose name is not UTF-8.
        QVERIFY(::chmod(m_dir->rawPath("bin/" + name).constData(), 0755) == 0);
        const Path path(OB::FileNameCodec::decode(m_dir->rawPath("bin/" + name)));
        ModalAnswerer answerer;
        if (!answer.isEmpty())
            answerer.answer(ModalAnswer::button(answer));
        Operations::openFile(path, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (answer.isEmpty()) {
            QVERIFY(answerer.seen().isEmpty());
        } else {
            QCOMPARE(answerer.seen().size(), 1);
            QVERIFY2(answerer.seen().first().text.contains(shown), qPrintable(answerer.seen().first().text));
            // Two dialogs share this branch. The question offers the three ways, while the refusal
            // has nothing to choose and states its reason instead; no row with "OK" may run or
            // open the file.
            if (answer != QLatin1String("OK")) {
                QCOMPARE(answerer.seen().first().buttons, (QStringList{"Run", "Open", "Cancel"}));
            } else {
                QVERIFY(answerer.seen().first().text.contains(
                    QStringLiteral("A name that is not valid UTF-8 cannot be passed to a program.")));
            }
        }
        QCOMPARE(recorded(History::ProgramsRun), runs ? QStringList{path.toString()} : QStringList());
        // The expected URL is made by the codec from the path, so that characters such as the
        // override are compared in their encoded form.
        QCOMPARE(m_opened, opened ? QList<QUrl>{OB::FileNameCodec::fileUrl(path.toString())} : QList<QUrl>());
        if (runs)
            QTRY_VERIFY(QFileInfo::exists(m_dir->path("bin/ran")));
        else
            QVERIFY(!QFileInfo::exists(m_dir->path("bin/ran")));
    }

    // Beside a name that is not UTF-8 lies the twin that the toolkit's own
    // reading of the name opens. What the program tells and decides of the
    // file from its content comes from the file itself: the type in its tool
    // tip, whether the editor may take it as text, and what the viewer shows.
    void typesAndViewsAreOfTheFileChosen()
    {
        // The contents are crossed: where the chosen file is text its twin is a picture, and the
        // other way round. Any step that reads the twin thus comes to the opposite type and fails
        // the check, instead of passing by luck. The names have no extension, so the type can only
        // come from the content.
        const QByteArray words("THE FILE CHOSEN\n");
        const QByteArray picture = OB::Test::blackPng(8, 8);
        QVERIFY(m_dir->makeFileRaw("notes\xff", words));
        QVERIFY(m_dir->makeFileRaw("notes\xef\xbf\xbd", picture));
        QVERIFY(m_dir->makeFileRaw("picture\xff", picture));
        QVERIFY(m_dir->makeFileRaw("picture\xef\xbf\xbd", QByteArray("THE OTHER FILE\n")));
        const Path notes(OB::FileNameCodec::decode(m_dir->rawPath("notes\xff")));
        const Path image(OB::FileNameCodec::decode(m_dir->rawPath("picture\xff")));

        const QString tip = OB::ItemInfo(OB::FileSystem::getPathInfo(image), OB::DirContentInfo(), false).toHtml();
        QVERIFY2(tip.contains(QStringLiteral("image/png")), qPrintable(tip));
        const QString notesTip =
            OB::ItemInfo(OB::FileSystem::getPathInfo(notes), OB::DirContentInfo(), false).toHtml();
        QVERIFY2(notesTip.contains(QStringLiteral("text/plain")), qPrintable(notesTip));

        // Text as it is: no question whether to edit it as text. The
        // editor cannot be handed the name; the program's own one opens it.
        OB::Preferences::textEditor.setValue(QStringLiteral("editor"));
        FakeProgram editor(QStringLiteral("editor"));
        {
            // The dialog expected here is the refusal to pass the name to the editor, not the
            // question about the format of the text. Its first words are checked to tell the two
            // apart, since both would be answered before the program goes on.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button("OK"));
            Operations::editText(notes, notes.parent(), m_widget.get());
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QVERIFY(!answerer.seen().isEmpty());
            QVERIFY2(!answerer.seen().first().text.startsWith(QStringLiteral("The file does not seem")),
                     qPrintable(answerer.seen().first().text));
        }
        QVERIFY(editor.calls().isEmpty());
        // Closes whatever viewer is left, also after a failed check. The attribute is set first,
        // because a window without it would merely be hidden by close and would still be counted
        // by the next test.
        const auto closeViewers = qScopeGuard([] {
            for (OB::FileViewerWindow* viewer : viewerWindows()) {
                viewer->setAttribute(Qt::WA_DeleteOnClose);
                viewer->close();
            }
        });
        // The editor that came up in place of the configured one is a text viewer window. Its
        // content has to be the text of the chosen file; the twin would have given the bytes of a
        // picture.
        QList<OB::FileViewerWindow*> viewers = viewerWindows();
        QCOMPARE(viewers.size(), 1);
        QVERIFY(viewers.first()->isTextMode());
        QVERIFY(viewers.first()->findChild<QPlainTextEdit*>());
        QCOMPARE(viewers.first()->findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("THE FILE CHOSEN\n"));
        viewers.first()->close();
        // Deleting takes place after close returns. Without the wait the old window could still be
        // listed, or be taken for the one that viewFile opens next.
        QTRY_VERIFY(viewerWindows().isEmpty());

        // F3: the text, as text.
        Operations::viewFile(notes, m_widget.get(), OB::TextSearchParams());
        viewers = viewerWindows();
        QCOMPARE(viewers.size(), 1);
        QCOMPARE(viewers.first()->filePath(), notes);
        QVERIFY(viewers.first()->isTextMode());
        QVERIFY(viewers.first()->findChild<QPlainTextEdit*>());
        QVERIFY(viewers.first()->findChild<QPlainTextEdit*>()->toPlainText().startsWith(QStringLiteral("THE FILE CHOSEN")));
    }

    // A program runs on Enter unasked only where its name says it is one:
    // no extension, or a program's in ASCII letters. A shell script of mode
    // 0755 that shows as "invoice.pdf" (a blank or an invisible letter after
    // it defeats the type by name, so its type comes from its content) asks,
    // and both the panel and the question write out what is not seen.
    void programsRunUnaskedOnlyUnderAProgramsName_data()
    {
        // The panel and the question may write the same name differently, hence "shown" and
        // "detail". An empty question means that the program runs at once.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");     // in the panel
        QTest::addColumn<QString>("question");  // its first words; empty: none
        QTest::addColumn<QString>("detail");    // the name in the question
        // Puts a code between the brackets the program uses for characters that are not seen:
        // "U+0020" gives ⟨U+0020⟩.
        const auto mark = [](const char* code) { return QStringLiteral("\u27E8%1\u27E9").arg(QLatin1String(code)); };
        const QString hidden = QStringLiteral("The file is a program whose name holds characters that are not seen");
        const QString extension = QStringLiteral("The file is a program, but its name ends as that of a file of "
                                                 "another kind.");
        const struct
        {
            const char* tag;
            QByteArray bytes;
            const char* code;
        } invisibles[] = {
            {"blank", " ", "U+0020"},
            {"no-break space", "\xc2\xa0", "U+00A0"},
            {"ideographic space", "\xe3\x80\x80", "U+3000"},
            {"braille blank", "\xe2\xa0\x80", "U+2800"},
            {"Hangul filler", "\xe3\x85\xa4", "U+3164"},
            {"Hangul choseong filler", "\xe1\x85\x9f", "U+115F"},
            {"variation selector", "\xef\xb8\x8f", "U+FE0F"},
            {"combining grapheme joiner", "\xcd\x8f", "U+034F"},
        };
        // Adds two rows for each character: at the end of "invoice.pdf", where it hides that the
        // extension is not a document's, and within "tool.sh". The bytes are the UTF-8 form of the
        // code beside them.
        for (const auto& invisible : invisibles) {
            const QString shownEnd = "invoice.pdf" + mark(invisible.code);
            QTest::addRow("%s at the end", invisible.tag)
                << "invoice.pdf" + invisible.bytes << shownEnd << hidden << shownEnd;
            // The plain blank is the exception inside a name: "to ol.sh" is shown as it stands and
            // runs unasked. At the end, "invoice.pdf⟨U+0020⟩" is written out and asked about like
            // the others.
            const bool blank = invisible.bytes == " ";
            const QString shownInside =
                blank ? QStringLiteral("to ol.sh") : "to" + mark(invisible.code) + "ol.sh";
            // A blank inside a name is seen: the name is a program's.
            QTest::addRow("%s inside", invisible.tag) << "to" + invisible.bytes + "ol.sh" << shownInside
                                                      << (blank ? QString() : hidden)
                                                      << (blank ? QString() : shownInside);
        }
        // The letter is visible, so the panel shows it as it is, but it is not ASCII, so the
        // extension is not a program's. The question then writes it out as ⟨U+0440⟩, because it
        // looks like a Latin "p". The literal is split to keep "d" and "f" out of the hex escape.
        QTest::newRow("Cyrillic er in the extension")
            << QByteArray("invoice.\xd1\x80" "df") << QStringLiteral("invoice.\u0440df") << extension
            << "invoice." + mark("U+0440") + "df";
        QTest::newRow("long s in the extension")
            << QByteArray("tool.\xc5\xbfh") << QStringLiteral("tool.\u017Fh") << extension
            << "tool." + mark("U+017F") + "h";
        // Plain ASCII and nothing hidden, yet it asks: an extension that is not a program's is
        // enough. The name is then shown unchanged in both places.
        QTest::newRow("a document's extension the type does not follow")
            << QByteArray("notes.draft") << QStringLiteral("notes.draft") << extension << QStringLiteral("notes.draft");
        QTest::newRow("no extension") << QByteArray("tool") << QStringLiteral("tool") << QString() << QString();
        QTest::newRow("a shell script's") << QByteArray("tool.sh") << QStringLiteral("tool.sh") << QString()
                                          << QString();
        QTest::newRow("a program's, in capitals") << QByteArray("TOOL.RUN") << QStringLiteral("TOOL.RUN") << QString()
                                                  << QString();
        QTest::newRow("an AppImage") << QByteArray("Tool-x86_64.AppImage") << QStringLiteral("Tool-x86_64.AppImage")
                                     << QString() << QString();
    }

    // The same shell script is made under the row's name, looked up in a panel and then opened. A
    // row that asks is cancelled, and afterwards there must be no trace of a run: no history, no
    // URL and no file "ran".
    void programsRunUnaskedOnlyUnderAProgramsName()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(QString, question);
        QFETCH(QString, detail);
        QVERIFY(m_dir->makeFileRaw("bin/" + name, "#!/bin/sh\ntouch ran\n"));
        QVERIFY(::chmod(m_dir->rawPath("bin/" + name).constData(), 0755) == 0);
        const Path path(OB::FileNameCodec::decode(m_dir->rawPath("bin/" + name)));

        OB::DirListPanel panel(nullptr, nullptr);
        panel.resize(640, 400);
        QVERIFY(panel.listView()->goToDir(path.parent()));
        // The row is found by its path and not by the shown text, which is what the next check is
        // about. The panel is not shown; its model is enough to read the text of the name column.
        const int row = panel.listView()->model()->findRow(path);
        QVERIFY(row >= 0);
        QCOMPARE(panel.listView()->model()->rowData(row).texts.value(0), shown);

        ModalAnswerer answerer;
        if (!question.isEmpty())
            answerer.answer(ModalAnswer::button("Cancel"));
        Operations::openFile(path, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (question.isEmpty()) {
            QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
            QCOMPARE(recorded(History::ProgramsRun), QStringList{path.toString()});
            QTRY_VERIFY(QFileInfo::exists(m_dir->path("bin/ran")));
        } else {
            QCOMPARE(answerer.seen().size(), 1);
            const QString text = answerer.seen().first().text;
            QVERIFY2(text.startsWith(question), qPrintable(text));
            QVERIFY2(text.contains(detail), qPrintable(text));
            QCOMPARE(answerer.seen().first().buttons, (QStringList{"Run", "Open", "Cancel"}));
            QVERIFY(recorded(History::ProgramsRun).isEmpty());
            QVERIFY(m_opened.isEmpty());
            QVERIFY(!QFileInfo::exists(m_dir->path("bin/ran")));
        }
    }

    // Enter, pressed again at once, meets the question and does not run the
    // program: the focus rests on Cancel, for a disguised name as for a
    // program taken out of an archive.
    void enterOnTheQuestionCancels_data()
    {
        QTest::addColumn<bool>("archived");
        QTest::newRow("disguised name") << false;
        QTest::newRow("extracted") << true;
    }

    // Presses Return on the dialog as a hasty user would and learns which button had the focus.
    // ModalAnswerer is not used, since it picks a button by name and would hide where the focus
    // lies.
    void enterOnTheQuestionCancels()
    {
        QFETCH(bool, archived);
        Path path;
        if (archived) {
            QVERIFY(m_dir->makeFile("work/run.sh", "#!/bin/sh\ntouch ran\n", 0755));
            const Path root = makeArchive(QStringLiteral("tools.zip"), {QStringLiteral("run.sh")});
            QVERIFY(!root.isNull());
            path = root.childFile(QStringLiteral("run.sh"));
        } else {
            const QByteArray name("bin/invoice_\xe2\x80\xae" "fdp.sh");
            QVERIFY(m_dir->makeFileRaw(name, "#!/bin/sh\ntouch ran\n"));
            QVERIFY(::chmod(m_dir->rawPath(name).constData(), 0755) == 0);
            path = Path(OB::FileNameCodec::decode(m_dir->rawPath(name)));
        }
        // Stays empty if no dialog appears or the focus is on something other than a button, so
        // the comparison with "Cancel" fails in these cases too.
        QString focused;
        // openFile does not return while its dialog is open. The timer goes on firing in the
        // dialog's own event loop, which is the chance to look at it and press the key.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The first ticks may come before the dialog exists or is visible, when its focus is
            // not settled yet; the next tick tries again.
            if (!modal || !modal->isVisible())
                return;
            // Stopped before the key is sent, so that one press is all there is: another tick
            // while the dialog closes could send a second.
            poll.stop();
            QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
            if (auto* button = qobject_cast<QAbstractButton*>(target))
                focused = button->text();
            QTest::keyClick(target, Qt::Key_Return);
        });
        poll.start(10);
        Operations::openFile(path, m_widget.get());
        QCOMPARE(focused, QStringLiteral("Cancel"));
        QVERIFY(recorded(History::ProgramsRun).isEmpty());
        QVERIFY(m_opened.isEmpty());
    }

    // The message gives the command line as the user wrote it, with "%f" still in it, and not the
    // list of arguments made from it.
    void openWithReportsAProgramThatDoesNotStart()
    {
        QVERIFY(m_dir->makeFile("a.txt", "x"));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("OK"));
        Operations::openWith(QStringLiteral("no-such-program-here %f"), Path::fromString(file("a.txt"), false),
                             m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("\"no-such-program-here %f\" failed to start."));
    }

    void wrongPasswordOfAMemberIsAskedAgain_data()
    {
        QTest::addColumn<QString>("second"); // empty: the second question is cancelled
        QTest::newRow("right the second time") << "Open-88";
        QTest::newRow("cancelled the second time") << "";
    }

    // Opening a file of a zip with a password, with a wrong password first:
    // the question comes again, saying so; the copy is whole, or, given up,
    // leaves no folder in the temporary folder and no message.
    void wrongPasswordOfAMemberIsAskedAgain()
    {
        // The first password is wrong in both rows, so the second question must come. It is
        // answered with the right one or cancelled, and the text of the second question must open
        // with the words about the wrong password.
        QFETCH(QString, second);
        QVERIFY(m_dir->makeFile("work/docs/a.txt", "inside"));
        const Path root = makeArchive(QStringLiteral("pack.zip"), {QStringLiteral("docs")},
                                      {QStringLiteral("-tzip"), QStringLiteral("-pOpen-88")});
        QVERIFY(!root.isNull());
        const Path member = root.childDir(QStringLiteral("docs")).childFile(QStringLiteral("a.txt"));
        // Taken before the call. After giving up, the folder must hold the same entries, which
        // shows that a folder made for the copy was removed with it.
        const QStringList before = OB::Test::TempTree::entryNames(OB::CorePreferences::temporaryDir().toString());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::typed(QStringLiteral("Sesame-77"), QDialogButtonBox::Ok));
        answerer.answer(second.isEmpty() ? ModalAnswer::reject() : ModalAnswer::typed(second, QDialogButtonBox::Ok));
        const Path copy = Operations::getArchiveTemporaryFile(member, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Wrong password\n\nPassword for \"pack.zip\":"));
        // Giving up gives a null path, which the caller has to expect. With the right password the
        // whole content is read back, so nothing of the failed first attempt is left in the copy.
        if (second.isEmpty()) {
            QVERIFY(copy.isNull());
            QCOMPARE(OB::Test::TempTree::entryNames(OB::CorePreferences::temporaryDir().toString()), before);
        } else {
            QFile extracted(copy.toString());
            QVERIFY(extracted.open(QIODevice::ReadOnly));
            QCOMPARE(extracted.readAll(), QByteArray("inside"));
        }
    }

    // Extracts the same member twice. The second copy must not replace the first, which may still
    // be open in a program.
    void temporaryCopiesGetTheirOwnFolders()
    {
        QVERIFY(m_dir->makeFile("work/docs/a.txt", "inside"));
        const Path root = makeArchive(QStringLiteral("pack.zip"), {QStringLiteral("docs")});
        QVERIFY(!root.isNull());
        const Path member = root.childDir(QStringLiteral("docs")).childFile(QStringLiteral("a.txt"));
        const Path first = Operations::getArchiveTemporaryFile(member, m_widget.get());
        const Path second = Operations::getArchiveTemporaryFile(member, m_widget.get());
        const Path temporary = OB::CorePreferences::temporaryDir();
        for (const Path& copy : {first, second}) {
            QVERIFY(!copy.isNull());
            // A copy lies at a path such as <temporary>/123456/docs/a.txt: its parent is docs, the
            // next one the folder of six digits, and the one above that the temporary folder. The
            // member keeps its folders from the archive below the numbered one.
            QCOMPARE(copy.parent().parent().parent(), temporary);
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{6}$")).match(copy.parent().parent().name()).hasMatch());
            QFile data(copy.toString());
            QVERIFY(data.open(QIODevice::ReadOnly));
            QCOMPARE(data.readAll(), QByteArray("inside"));
        }
        QVERIFY(first.parent().parent() != second.parent().parent());
    }

    // "where" holds a placeholder because the real path depends on the tree and the user and is
    // known only when the test runs.
    void temporaryFolderRefusalSaysWhereAndWhy_data()
    {
        QTest::addColumn<QString>("standing"); // what is in the way
        QTest::addColumn<QString>("where");    // COMMON and INSTANCE stand for those folders
        QTest::addColumn<QString>("reason");
        QTest::newRow("common folder made by another user") << "other user" << "COMMON"
                                                            << "It belongs to another user.";
        QTest::newRow("file as the common folder") << "file" << "COMMON" << "It is not a folder.";
        QTest::newRow("instance folder on a read-only volume") << "read-only" << "INSTANCE"
                                                               << "Read-only file system.";
    }

    // Another local user who makes the common folder first keeps members from
    // being opened: the message says which folder and why.
    void temporaryFolderRefusalSaysWhereAndWhy()
    {
        QFETCH(QString, standing);
        QFETCH(QString, where);
        QFETCH(QString, reason);
        QVERIFY(m_dir->makeFile("work/a.txt", "inside"));
        const Path root = makeArchive(QStringLiteral("pack.zip"), {QStringLiteral("a.txt")});
        QVERIFY(!root.isNull());
        OB::Test::SmallVolume volume;
        QString system = file(QStringLiteral("system temporary"));
        // Only this row needs a volume of its own, as a mounted file system cannot be replaced by
        // permissions: root would pass those. Where nothing can be mounted the row is skipped with
        // the reason.
        if (standing == QLatin1String("read-only")) {
            if (!volume.isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume.reason());
            system = volume.root();
        }
        QVERIFY(QDir().mkpath(system));
        // The folder for temporary files is looked up through TMPDIR. The old value comes back at
        // the end of the slot, so the obstacle does not reach other tests.
        OB::Test::ScopedEnvironmentVariable tmpDir("TMPDIR", system);
        // The folder's name carries the effective user id: for the user 1000 it is "ombrix-1000".
        // That makes it predictable, and the test can put something in its place.
        const QString common = system + QStringLiteral("/ombrix-%1").arg(::geteuid());
        QString instance;
        if (standing == QLatin1String("other user")) {
            // Giving a folder to another user is allowed to root alone, so the row is skipped for
            // other users.
            if (!OB::Test::isRoot())
                QSKIP("Making a folder owned by another user needs root");
            QVERIFY(QDir().mkdir(common));
            QVERIFY(::chown(QFile::encodeName(common).constData(), OB::Test::unprivilegedUid,
                            OB::Test::unprivilegedGid)
                    == 0);
        } else if (standing == QLatin1String("file")) {
            // makeFile wants a name relative to the tree. Cutting off the root and the slash after
            // it leaves "system temporary/ombrix-" with the user id.
            QVERIFY(m_dir->makeFile(common.mid(m_dir->root().size() + 1), "x"));
        } else {
            // Asked for while the volume can still be written, so the common and the instance
            // folder both exist. The later failure then has to name the instance folder and not
            // the common one.
            instance = OB::CorePreferences::temporaryDir().toString();
            QVERIFY(instance.startsWith(common + QLatin1Char('/')));
            // The lock file, open for writing, would keep the volume writable.
            OB::CorePreferences::takeTemporaryDirLock().reset();
            QVERIFY(volume.remountReadOnly());
        }
        where.replace(QLatin1String("COMMON"), common).replace(QLatin1String("INSTANCE"), instance);

        // In the rows where the common folder itself is refused a warning is logged, and it must
        // contain the reason. ignoreMessage does more than hide it: the test fails if the warning
        // does not come. The text is escaped because its full stop would match any character.
        if (instance.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(reason)));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("OK"));
        const Path copy = Operations::getArchiveTemporaryFile(root.childFile(QStringLiteral("a.txt")), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(copy.isNull());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Extract file"));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Cannot create a temporary folder in \"%1\".\n\n%2").arg(where, reason));
    }

    // -snl stores the link as a link and not the file it leads to. Opening such a member must not
    // lead to a file outside the archive: the message about the extraction appears, nothing is
    // registered as a copy and the desktop gets nothing.
    void linkMemberIsNoTemporaryCopy()
    {
        QVERIFY(m_dir->makeSymlink("work/link", "/etc/hostname"));
        const Path root = makeArchive(QStringLiteral("links.zip"), {QStringLiteral("link")}, {QStringLiteral("-snl")});
        QVERIFY(!root.isNull());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("OK"));
        Operations::openFile(root.childFile(QStringLiteral("link")), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Extract file"));
        QVERIFY(OB::Application::archiveUpdater()->registeredFiles().isEmpty());
        QVERIFY(m_opened.isEmpty());
    }

    // Text and PDF files follow different rules. The same text viewed twice stays in one window,
    // which takes over the search of the second call; a PDF gets a new window for each call, and
    // each deletes itself when closed.
    void viewersAreReusedAsTheyShouldBe()
    {
        QVERIFY(m_dir->makeFile("a.txt", "a"));
        QVERIFY(m_dir->makeFile("REPORT.PDF", "%PDF-1.4"));
        const Path text = Path::fromString(file("a.txt"), false);
        const Path pdf = Path::fromString(file("REPORT.PDF"), false);
        const OB::TextSearchParams none;
        Operations::viewFile(text, m_widget.get(), none);
        // The second call differs by the text to search for, so finding "a" in the search box
        // proves that the open window was given the new search and not merely raised.
        Operations::viewFile(text, m_widget.get(), OB::TextSearchParams{QStringLiteral("a"), false, false, false});
        const QList<OB::FileViewerWindow*> viewers = viewerWindows();
        QCOMPARE(viewers.size(), 1);
        QCOMPARE(viewers.first()->filePath(), text);
        QCOMPARE(viewers.first()->findBar()->searchBox()->currentText(), QStringLiteral("a"));
        Operations::viewFile(pdf, m_widget.get(), none);
        Operations::viewFile(pdf, m_widget.get(), none);
        int pdfWindows = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* viewer = qobject_cast<OB::PdfViewerWindow*>(window)) {
                QCOMPARE(viewer->filePath(), pdf);
                QVERIFY(viewer->testAttribute(Qt::WA_DeleteOnClose));
                ++pdfWindows;
            }
        }
        QCOMPARE(pdfWindows, 2);
        // Four calls leave two entries: a repeated view does not add the path again, and the
        // latest file comes first.
        QCOMPARE(recorded(History::FilesViewed), (QStringList{pdf.toString(), text.toString()}));
        // The windows would otherwise stay and be counted by later tests. Closing goes through the
        // common base class, so it reaches the text viewer as well as the PDF ones.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(window))
                window->close();
        }
    }

    void imageViewerThatFailsGoesAway()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(file("b.png"), "PNG"));
        QVERIFY(picture.save(file("a.png"), "PNG"));
        // A named pipe exists under an image's name but holds nothing to show, and reading one
        // that nobody writes to would block. The viewer has to refuse it.
        QVERIFY(m_dir->makeFifo("c.png"));
        const Path a = Path::fromString(file("a.png"), false);
        const Path b = Path::fromString(file("b.png"), false);
        const Path c = Path::fromString(file("c.png"), false);
        const auto viewers = [] {
            QList<OB::ImageViewerWindow*> found;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* viewer = qobject_cast<OB::ImageViewerWindow*>(widget))
                    found.append(viewer);
            }
            return found;
        };
        // The list is handed over as b, a and expected as a, b: the viewer keeps it sorted, while
        // the image it starts with is still the one asked for.
        Operations::viewImage(b, {b, a}, m_widget.get());
        QCOMPARE(viewers().size(), 1);
        // Becomes null when the window is deleted, so the checks below can tell deletion from mere
        // hiding without touching a dead object.
        QPointer<OB::ImageViewerWindow> viewer = viewers().first();
        QCOMPARE(viewer->currentPath(), b);
        QCOMPARE(viewer->imageList(), (OB::Paths{a, b}));

        // The open viewer is reused; one that cannot show the image goes.
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::reject());
        Operations::viewImage(c, {a, b, c}, m_widget.get());
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(answerer.seen().value(0).text.startsWith(QLatin1String("File does not exist.")));
        // The window goes after the call has returned, so its end is waited for. With the old
        // window gone, the empty list shows that no new one took its place.
        QTRY_VERIFY(!viewer);
        QVERIFY(viewers().isEmpty());
    }

    void editText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("edited");
        QTest::newRow("text") << QByteArray("words\n") << "editor" << "" << "" << true;
        // An empty file has no bytes that could speak against text, so it is edited without a
        // question.
        QTest::newRow("empty file, no question") << QByteArray() << "editor" << "" << "" << true;
        // The length of 18 is given because the bytes hold zeros, at which a C string would end.
        // The literal is split after "\x7f" since the "E" that follows is a hex digit and would be
        // read as part of the escape.
        QTest::newRow("binary, No") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0", 18) << "editor"
                                    << "No"
                                    << "The file does not seem to have a valid text format. Do you really want to "
                                       "open it in text editor?"
                                    << false;
        QTest::newRow("editor with its own arguments") << QByteArray("words\n") << "editor --new-window" << "" << ""
                                                       << true;
    }

    // One path with the configured editor replaced by a fake. A refused question must leave
    // neither a history entry nor a start; otherwise the editor gets its own arguments first and
    // the file last.
    void editText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, editor);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, edited);
        FakeProgram program(QStringLiteral("editor"));
        OB::Preferences::textEditor.setValue(editor);
        QVERIFY(m_dir->makeFile("f", content));
        const Path path = Path::fromString(file("f"), false);
        ModalAnswerer answerer;
        if (!answer.isEmpty())
            answerer.answer(ModalAnswer::button(answer));
        Operations::editText(path, path.parent(), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().value(0).text.section('\n', 0, 0), message);
        QCOMPARE(recorded(History::FilesEdited), edited ? QStringList{path.toString()} : QStringList());
        if (edited) {
            QVERIFY(program.waitForCalls(1));
            // The expected list is derived from the setting: "editor --new-window" splits into two
            // words, mid(1) drops the program, and the path is added, giving --new-window and the
            // file. For plain "editor" only the file remains.
            QCOMPARE(program.calls().first().arguments,
                     QProcess::splitCommand(editor).mid(1) + QStringList{path.toString()});
            QCOMPARE(program.calls().first().workingDir, m_dir->root());
        }
    }

    void editorFailuresAreTold_data()
    {
        QTest::addColumn<bool>("writes"); // the editor saves the file before it fails
        QTest::newRow("ends at once with an error") << false;
        QTest::newRow("ends with an error after saving") << true;
    }

    // An editor that ends with an error is told about, with its reason. One
    // that left the file as it was did not edit it, as when it cannot start:
    // the file opens in the program's own editor, and the message says so.
    void editorFailuresAreTold()
    {
        QFETCH(bool, writes);
        OB::Preferences::terminal.setValue(QStringLiteral("test-terminal"));
        // "$1" is the file, quoted for the shell. The line that appends to it is left out in the
        // first row, so both scripts fail alike and differ only in whether the file was changed.
        const QString editor = OB::Test::writeScript(file("editor"),
            QByteArray(writes ? "printf 'more\\n' >> \"$1\"\n" : "")
                + "echo 'editor: cannot open display :0' >&2\nexit 1\n");
        QVERIFY(!editor.isEmpty());
        OB::Preferences::textEditor.setValue(editor);
        QVERIFY(m_dir->makeFile("f", "words\n"));
        const Path path = Path::fromString(file("f"), false);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        Operations::editText(path, path.parent(), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        const QString text = answerer.seen().first().text;
        QCOMPARE(text.section('\n', 0, 0), QStringLiteral("Text editor \"%1\" ended with an error.").arg(editor));
        for (const QString& part : {QStringLiteral("It ended with the exit code 1."),
                                    QStringLiteral("editor: cannot open display :0")})
            QVERIFY2(text.section('\n', 1).contains(part), qPrintable(text));
        // Started, it counts as edited, whatever became of it.
        QCOMPARE(recorded(History::FilesEdited), QStringList{path.toString()});
        QCOMPARE(m_dir->read(QStringLiteral("f")), QByteArray(writes ? "words\nmore\n" : "words\n"));

        const QList<OB::FileViewerWindow*> windows = viewerWindows();
        // The viewers are collected before the checks that may leave the slot, so the guard
        // deletes them in any case. In the row that saves the list is empty and nothing happens.
        const auto closeViewers = qScopeGuard([&windows] { qDeleteAll(windows); });
        const QString ownEditor = QStringLiteral("The file is open in the program's own editor instead. A text "
                                                 "editor, or a terminal for it, can be chosen in Tools > Preferences "
                                                 "> General.");
        // After a save the user's work is in the file and the editor did its part, so no second
        // editor opens and the message does not speak of one.
        if (writes) {
            QCOMPARE(windows.size(), 0);
            QVERIFY2(!text.contains(ownEditor), qPrintable(text));
        } else {
            QCOMPARE(windows.size(), 1);
            QCOMPARE(windows.first()->filePath(), path);
            QVERIFY(windows.first()->isTextMode());
            QVERIFY2(text.endsWith(QStringLiteral("\n\n") + ownEditor), qPrintable(text));
        }
    }

    // "why" is the first line of the message and "reason" the paragraph after it. The reason is
    // given where the system or the search can say more than that the start failed; it is empty
    // where the first line already says it.
    void ownEditorWhenTheEditorCannotStart_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("reason"); // the paragraph after `why`, when there is one
        QTest::newRow("vi without a terminal (a fresh account)")
            << "vi" << "" << "Text editor \"vi\" runs in a terminal, but no terminal is selected." << "";
        QTest::newRow("a terminal that does not start")
            << "vi" << "/no/such/terminal" << "Cannot start text editor \"vi\" in terminal \"/no/such/terminal\"."
            << "";
        QTest::newRow("an editor that does not start")
            << "/no/such/editor" << "" << "Cannot start text editor \"/no/such/editor\"."
            << "\"/no/such/editor\": No such file or directory.";
        QTest::newRow("an editor not on the search path")
            << "no-such-editor" << "" << "Cannot start text editor \"no-such-editor\"."
            << "No program \"no-such-editor\" is found on the search path (PATH).";
        QTest::newRow("an editor that is a folder")
            << "/" << "" << "Cannot start text editor \"/\"." << "\"/\" is a folder, not a program.";
        QTest::newRow("no editor") << "  " << "" << "Text editor is not selected." << "";
    }

    // F4 edits even when the configured editor cannot start: the file opens
    // in the program's own editor, which writes it back byte for byte, and
    // the user learns why and where to choose an editor or a terminal.
    void ownEditorWhenTheEditorCannotStart()
    {
        QFETCH(QString, editor);
        QFETCH(QString, terminal);
        QFETCH(QString, why);
        QFETCH(QString, reason);
        // An editor "vi" is there to be found, so the rows that use it fail because of the
        // terminal alone. It must not be started without one: its count of calls has to stay 0.
        FakeProgram vi(QStringLiteral("vi"));
        OB::Preferences::textEditor.setValue(editor);
        OB::Preferences::terminal.setValue(terminal);
        // Line ends of two characters and a letter of two bytes would show any change that loading
        // and saving make to the rest of the file.
        QVERIFY(m_dir->makeFile("notes.txt", "first\r\nsecond \xc3\xa9\r\n"));
        const Path path = Path::fromString(file("notes.txt"), false);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        // Made before the call, as it notices boxes only while it lives.
        const MessageBoxIcons icons;
        Operations::editText(path, path.parent(), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        const QList<OB::FileViewerWindow*> windows = viewerWindows();
        const auto closeViewers = qScopeGuard([&windows] { qDeleteAll(windows); });
        QCOMPARE(answerer.seen().size(), 1);
        // A warning: the editor chosen did not start.
        QCOMPARE(icons.shown, QList<QStyle::StandardPixmap>{QStyle::SP_MessageBoxWarning});
        const QString text = answerer.seen().first().text;
        QCOMPARE(text.section('\n', 0, 0), why);
        // Blank lines separate the paragraphs of the message, so section 1 is the second one. Rows
        // without a reason have other text there and are not compared.
        if (!reason.isEmpty())
            QCOMPARE(text.section(QStringLiteral("\n\n"), 1, 1), reason);
        QVERIFY2(text.endsWith(QStringLiteral("A text editor, or a terminal for it, can be chosen in Tools > "
                                              "Preferences > General.")),
                 qPrintable(text));
        QCOMPARE(vi.calls().size(), 0);
        // The edit in the program's own editor counts as one, so the history gets the file
        // although the configured editor never ran.
        QCOMPARE(recorded(History::FilesEdited), QStringList{path.toString()});

        QCOMPARE(windows.size(), 1);
        OB::FileViewerWindow* viewer = windows.first();
        QCOMPARE(viewer->filePath(), path);
        QVERIFY(viewer->isTextMode());
        auto* edit = qobject_cast<QPlainTextEdit*>(viewer->currentView());
        QVERIFY(edit && !edit->isReadOnly());
        // The cursor is at the start of a freshly opened file, so the letter lands before "first".
        // The check at the end depends on that.
        QTest::keyClicks(edit, QStringLiteral("X"));
        QAction* save = nullptr;
        // The action is not offered by the window under a method, so it is looked up by its text.
        // It is enabled because the typed letter changed the text; triggering it writes the file
        // without a further question.
        for (QAction* action : viewer->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Save"))
                save = action;
        }
        QVERIFY(save && save->isEnabled());
        save->trigger();
        QCOMPARE(m_dir->read(QStringLiteral("notes.txt")), QByteArray("Xfirst\r\nsecond \xc3\xa9\r\n"));
    }

    // Two ways by which an editor is known to need a terminal: its own name, or a desktop entry
    // with Terminal=true whose command is the editor.
    void terminalEditors_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("entry"); // a desktop entry of the program, when not empty
        QTest::newRow("an editor of the console") << "nano" << "";
        QTest::newRow("marked by its desktop entry")
            << "notes-tui" << "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes-tui %F\nTerminal=true\n";
    }

    // An editor that needs a terminal runs in the configured one, the file
    // one word of its command whatever its name.
    void terminalEditors()
    {
        QFETCH(QString, editor);
        QFETCH(QString, entry);
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        // Set up before the entry is written, so the folder goes even if writing fails. In the row
        // without an entry there is nothing to remove.
        const auto unregister = qScopeGuard([applications] { QDir(applications).removeRecursively(); });
        if (!entry.isEmpty()) {
            QVERIFY(QDir().mkpath(applications));
            // Within this block the variable hides the method file(). Its end closes the entry, so
            // the content is on the disk before the editor is looked up.
            QFile file(applications + QStringLiteral("/notes-tui.desktop"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry.toUtf8());
        }
        FakeProgram editorProgram(editor);
        FakeProgram terminal(QStringLiteral("test-terminal"));
        OB::Preferences::textEditor.setValue(editor);
        OB::Preferences::terminal.setValue(terminal.name());
        // A name a shell would take apart: an apostrophe, double quotes, blanks and a command
        // substitution. As the command goes through bash, it comes out whole only if it was quoted
        // rightly.
        QVERIFY(m_dir->makeFile("it's a \"file\" $(x).txt", "words\n"));
        const Path path = Path::fromString(file("it's a \"file\" $(x).txt"), false);
        ModalAnswerer answerer;
        Operations::editText(path, path.parent(), m_widget.get());
        QVERIFY(answerer.waitUntilDone());
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(terminal.waitForCalls(1));
        // The fake terminal records its arguments and runs nothing, so at this point the editor
        // must not have been called. A call here would mean that it was started beside the
        // terminal.
        QCOMPARE(editorProgram.calls().size(), 0);
        const FakeProgram::Call call = terminal.calls().first();
        QCOMPARE(call.workingDir, m_dir->root());
        // The terminal gets "-e bash -c" and then the command as a single word, the fourth
        // argument, which is taken up below.
        QCOMPARE(call.arguments.mid(0, 3), (QStringList{"-e", "bash", "-c"}));
        // What the terminal runs starts the editor with the file alone.
        QProcess bash;
        // Reading from the null device ends at once, so a command that waits for a key cannot hold
        // up the test.
        bash.setStandardInputFile(QProcess::nullDevice());
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), call.arguments.value(3)});
        QVERIFY(bash.waitForFinished());
        QCOMPARE(bash.exitCode(), 0);
        // Runs the recorded command in a real bash, which is the proof of its quoting: the editor
        // must get the path as one argument, unchanged.
        QVERIFY(editorProgram.waitForCalls(1));
        QCOMPARE(editorProgram.calls().first().arguments, QStringList{path.toString()});
        QCOMPARE(recorded(History::FilesEdited), QStringList{path.toString()});
    }
};

// The class has Q_OBJECT and is defined in a source file, so the generated code has to be included
// after it, as is done below; without it the program would not link.
OB_GUI_TEST_MAIN(TestOpenItems)

#include "tst_openitems.moc"
