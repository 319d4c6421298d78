/*
 * Checks Operations by its visible effects: the program started and its working folder, the
 * dialogs shown, the tool tip text and the stored preference. A test sets up the preference or
 * environment first, then queues answers in ModalAnswerer, and only then makes the call, so that a
 * modal dialog finds its answer waiting. FakeProgram reports the calls made to it, and a test
 * waits for the expected number before reading them. The temporary tree and the widget passed as
 * parent are shared through members that initFunction() fills and cleanupFunction() clears.
 */
#include "core/paths/filesystem.h"
#include "core/tasks/coreobjects.h"
#include "gui/dirlist/iteminfo.h"
#include "gui/foundation/preferences.h"
#include "gui/operations/operations.h"

#include "fakeprogram.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "scopedenvironmentvariable.h"
#include "temptree.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QToolTip>

using OB::DirContentInfo;
using OB::Operations;
using OB::Path;
using OB::PathInfo;
using OB::Preferences;
using OB::Test::FakeProgram;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestShellOperations : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;
    std::unique_ptr<QWidget> m_widget;

    Path dir(const QString& name) const { return Path::fromString(m_dir->path(name), true); }
    // Reads the settings directly rather than through Preferences::terminal, so a test can tell
    // what was written from what the preference object reports. A missing key reads as an empty
    // string, so only contains() can show that it is absent.
    static QString storedTerminal()
    {
        return OB::CoreObjects::settings()->value(Preferences::terminal.key()).toString();
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        // QVERIFY returns from this function on failure, so without a usable tree m_widget is not
        // created either.
        QVERIFY(m_dir->isValid());
        m_widget = std::make_unique<QWidget>();
    }

    void cleanupFunction() override
    {
        // The tool tip belongs to the application, not to m_widget, so resetting the widget cannot
        // be relied on to take it down.
        QToolTip::hideText();
        m_widget.reset();
        m_dir.reset();
    }

private slots:
    void terminalOpensInTheFolder_data()
    {
        QTest::addColumn<bool>("archived");
        QTest::newRow("folder") << false;
        QTest::newRow("folder inside an archive") << true;
    }

    void terminalOpensInTheFolder()
    {
        QFETCH(bool, archived);
        QVERIFY(m_dir->makeDir(QStringLiteral("work")));
        FakeProgram terminal(QStringLiteral("obterm"));
        QVERIFY(terminal.isValid());
        Preferences::terminal.setValue(terminal.name());
        // The archived row asks for "sub" inside work/a.zip. A process cannot have its working
        // directory inside an archive, so the expected one is "work", the folder holding the
        // archive. The test never creates a.zip, so the result must come from the path alone.
        const Path folder = archived ? Path::archiveRoot(dir(QStringLiteral("work")).childFile("a.zip")).childDir("sub")
                                     : dir(QStringLiteral("work"));
        ModalAnswerer answerer;
        Operations::openTerminal(folder, m_widget.get());
        // The program runs as a separate process. Without this wait, first() below could be called
        // on an empty list.
        QVERIFY(terminal.waitForCalls(1));
        QCOMPARE(terminal.calls().first().arguments, QStringList());
        QCOMPARE(terminal.calls().first().workingDir, m_dir->path(QStringLiteral("work")));
        QVERIFY(answerer.seen().isEmpty());
    }

    // Needs to start with no terminal stored, as only then does the prompt appear. The typed "
    // obterm " has to be trimmed to "obterm" both to start the program and to be stored. The
    // second call must then use the stored name without a dialog.
    void terminalAskedWhenNoneIsSet()
    {
        FakeProgram terminal(QStringLiteral("obterm"));
        QVERIFY(terminal.isValid());
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::typed(QStringLiteral("  obterm "), QDialogButtonBox::Ok));
        Operations::openTerminal(dir(QString()), m_widget.get());
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Terminal program"));
        QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Enter terminal program:"));
        QVERIFY(terminal.waitForCalls(1));
        QCOMPARE(storedTerminal(), QStringLiteral("obterm"));

        // Not asked again.
        Operations::openTerminal(dir(QString()), m_widget.get());
        // The count runs over the whole life of the FakeProgram, so the second launch is awaited
        // as 2, not 1.
        QVERIFY(terminal.waitForCalls(2));
        QCOMPARE(answerer.seen().size(), 1);
    }

    // Each accepted answer is kept, even one that fails; cancelling or
    // clearing the field stops asking.
    void terminalFailures_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("cancel after a failing stored one") << "ob-no-term" << "" << "ob-no-term";
        QTest::newRow("accepted failing one, then cancel") << "" << "ob-no-term2" << "ob-no-term2";
        QTest::newRow("cleared field stops and clears") << "ob-no-term" << "-" << "";
    }

    // With "ob-no-term" stored, the first dialog already reports the failure, and Cancel leaves
    // the name stored. With nothing stored, "ob-no-term2" is typed into the first dialog, fails to
    // start, and a second dialog reports that and is cancelled. In each row the last dialog seen
    // is therefore the failure one. The names must not exist as programs on the test machine.
    void terminalFailures()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, storedAfter);
        Preferences::terminal.setValue(stored);
        ModalAnswerer answerer;
        // "-" in the data stands for a field holding only blanks, since an empty "typed" already
        // means that the only answer is Cancel.
        if (typed == QLatin1String("-")) {
            answerer.answer(ModalAnswer::typed(QStringLiteral("   "), QDialogButtonBox::Ok));
        } else if (!typed.isEmpty()) {
            answerer.answer(ModalAnswer::typed(typed, QDialogButtonBox::Ok));
            answerer.answer(ModalAnswer::button(QDialogButtonBox::Cancel));
        } else {
            answerer.answer(ModalAnswer::button(QDialogButtonBox::Cancel));
        }
        Operations::openTerminal(dir(QString()), m_widget.get());
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(answerer.seen().last().text, QStringLiteral("Terminal failed to start."));
        QCOMPARE(Preferences::terminal.value(), storedAfter);
        QCOMPARE(storedTerminal(), storedAfter);
        // An empty terminal is stored by removing the key, not by writing an empty string.
        QCOMPARE(OB::CoreObjects::settings()->contains(Preferences::terminal.key()), !storedAfter.isEmpty());
    }

    // Only a real folder shows one directory fewer than was collected: 5 becomes 4, while 0 stays
    // 0 instead of dropping to -1. A link to a folder and a file keep their 5.
    void folderToolTipCount_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("collected");
        QTest::addColumn<int>("shown");
        QTest::newRow("folder") << "dir" << 5 << 4;
        QTest::newRow("folder with nothing counted") << "dir" << 0 << 0;
        QTest::newRow("link to a folder") << "link" << 5 << 5;
        QTest::newRow("file") << "file" << 5 << 5;
    }

    void folderToolTipCount()
    {
        QFETCH(QString, kind);
        QFETCH(int, collected);
        QFETCH(int, shown);
        QVERIFY(m_dir->makeDir(QStringLiteral("dir")));
        QVERIFY(m_dir->makeFile(QStringLiteral("file"), "x"));
        QVERIFY(m_dir->makeSymlink(QStringLiteral("link"), QStringLiteral("dir")));
        // The tool tip reads the file for its type, which moves an access time
        // that is not after the file's other times (relatime): the expected
        // tool tip, made a moment later, could show another second. An access
        // time ahead of them all stays.
        QFile file(m_dir->path(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileAccessTime));
        file.close();
        const PathInfo info =
            OB::FileSystem::getPathInfo(Path::fromString(m_dir->path(kind), kind == QLatin1String("dir")));
        DirContentInfo content;
        content.status = DirContentInfo::Complete;
        content.dirs = collected;
        content.files = 2;
        Operations::showItemToolTip(QPoint(10, 10), info, content, false);
        // Only the directory count differs between the two contents. The expected text uses the
        // same info, so any other difference in the HTML fails the test.
        DirContentInfo expected = content;
        expected.dirs = shown;
        QCOMPARE(QToolTip::text(), OB::ItemInfo(info, expected, false).toHtml());
    }

    // An empty PathInfo must leave the current tool tip alone, neither replacing nor hiding it.
    // The text "before" is set first so that either would be noticed.
    void noToolTipForNoItem()
    {
        QToolTip::showText(QPoint(10, 10), QStringLiteral("before"));
        Operations::showItemToolTip(QPoint(10, 10), PathInfo(), DirContentInfo(), false);
        QCOMPARE(QToolTip::text(), QStringLiteral("before"));
    }

    void toolTipOfAPath()
    {
        QVERIFY(m_dir->makeFile(QStringLiteral("<b>x</b>.txt"), "abc"));
        const Path path = Path::fromString(m_dir->path(QStringLiteral("<b>x</b>.txt")), false);
        // This overload gets a path instead of a PathInfo, so it has to look up the information
        // itself. The expected text is built from a separate getPathInfo() call and empty folder
        // contents.
        Operations::showItemToolTip(QPoint(10, 10), path, false, m_widget.get());
        QCOMPARE(QToolTip::text(), OB::ItemInfo(path, OB::FileSystem::getPathInfo(path), DirContentInfo(), false)
                                       .toHtml());
    }

    void restart_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::newRow("started") << true;
        QTest::newRow("cannot start") << false;
    }

    // The program to start is taken from APPIMAGE. In the failing row it names a path that was
    // never created in the temporary tree, so the call must show a message and return false. In
    // the other row no answer is queued, as no dialog is expected.
    void restart()
    {
        QFETCH(bool, starts);
        FakeProgram program(QStringLiteral("obnext"));
        QVERIFY(program.isValid());
        OB::Test::ScopedEnvironmentVariable appImage(
            "APPIMAGE", starts ? program.path() : m_dir->path(QStringLiteral("missing")));
        ModalAnswerer answerer;
        if (!starts)
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        QCOMPARE(Operations::restartApplication(m_widget.get()), starts);
        QVERIFY(answerer.waitUntilDone());
        if (starts) {
            QVERIFY(program.waitForCalls(1));
            QCOMPARE(program.calls().first().arguments, QStringList());
        } else {
            QCOMPARE(answerer.seen().value(0).text, QStringLiteral("Failed to restart Ombrix."));
        }
    }

    void theme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("paletteChanges");
        QTest::addColumn<QString>("warning");
        QTest::newRow("the current one") << "Light" << 0 << "";
        QTest::newRow("another") << "Dark" << 1 << "";
        QTest::newRow("a file that is not there") << "/ob/none.json" << 0
                                                  << "Setting theme \"/ob/none.json\" failed.";
    }

    // A non-empty warning marks the row as a failing one. Choosing "Light" again must not emit
    // paletteChanged, "Dark" emits it once, and the missing file emits nothing and leaves "Light"
    // in place.
    void theme()
    {
        QFETCH(QString, theme);
        QFETCH(int, paletteChanges);
        QFETCH(QString, warning);
        // The expected signal counts hold only when starting from "Light": with "Dark" already
        // set, the second row would be no change.
        QCOMPARE(Preferences::applicationTheme.value(), QStringLiteral("Light"));
        QSignalSpy palette(Preferences::instance(), &Preferences::paletteChanged);
        ModalAnswerer answerer;
        if (!warning.isEmpty())
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        Operations::setTheme(theme, m_widget.get());
        QVERIFY(answerer.waitUntilDone());
        QCOMPARE(palette.count(), paletteChanges);
        QCOMPARE(Preferences::applicationTheme.value(), warning.isEmpty() ? theme : QStringLiteral("Light"));
        if (!warning.isEmpty()) {
            QCOMPARE(answerer.seen().value(0).title, QStringLiteral("Preferences"));
            QCOMPARE(answerer.seen().value(0).text, warning);
        }
    }
};

OB_GUI_TEST_MAIN(TestShellOperations)

#include "tst_shelloperations.moc"
