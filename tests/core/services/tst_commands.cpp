/*
 * Checks the command list: labels, item filters, shortcut lookup, edits and storage. init()
 * creates a private core with its settings and then a Commands object, on which the static
 * Commands functions work; cleanup() takes them down in reverse order. Edits change the list in
 * memory, save() writes it to the settings and load() reads it back, so storage tests call
 * restart() in between to be sure that the values come from the file. The last test adds a second
 * process on the same settings and checks what save() keeps from both.
 */
#include "core/paths/path.h"
#include "core/paths/texts.h"
#include "core/services/commands.h"
#include "core/tasks/coreobjects.h"

#include "otherinstance.h"
#include "privatecore.h"
#include "testmain.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

using OB::Command;
using OB::Commands;
using OB::CoreObjects;
using OB::Path;
using OB::Test::OtherInstance;

namespace {

const QString commandsKey = QStringLiteral("Commands");

// Fields not given here keep the defaults of Command, such as execution mode 1. An empty shortcut
// text gives an empty key sequence, which means no shortcut.
Command makeCommand(const QString& title, const QString& code, const QString& shortcut = QString())
{
    Command c;
    c.title = title;
    c.code = code;
    c.keyShortcut = QKeySequence(shortcut);
    return c;
}

QStringList titles()
{
    QStringList result;
    for (const Command& c : Commands::instance()->items())
        result.append(c.title);
    return result;
}

}

// Each test has its own settings file and its own command list.
class TestCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::PrivateCore> m_core;
    std::unique_ptr<Commands> m_commands;

    // A fresh process: new store object on the same file, new command list.
    void restart(const std::function<void()>& whileStopped = {})
    {
        // The list goes before the core and comes back after it, so no list exists while the
        // settings are being replaced.
        m_commands.reset();
        m_core->restart(whileStopped);
        m_commands = std::make_unique<Commands>();
    }

    // "append <title>", "remove <title>", "edit <title> <new title>", "swap
    // <first> <second>", or nothing, as the command center does it.
    static bool change(const QString& what)
    {
        // An empty text gives no words, and value() returns an empty string for a missing word. So
        // "" ends with an empty verb, changes nothing and returns true.
        const QStringList words = what.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        const int index = int(titles().indexOf(words.value(1)));
        if (verb == QLatin1String("append")) {
            Commands::append(makeCommand(words.value(1), words.value(1).toLower()));
        } else if (verb == QLatin1String("remove") && index >= 0) {
            Commands::removeAt(index);
        } else if (verb == QLatin1String("edit") && index >= 0) {
            // A changed copy is written back, so the other fields stay: "edit C Sea" gives the
            // title Sea with the code still c.
            Command edited = Commands::at(index);
            edited.title = words.value(2);
            Commands::setCommand(index, edited);
        } else if (verb == QLatin1String("swap")) {
            // These two words are list positions, not titles: "swap 0 1" turns A, B, C into B, A,
            // C.
            Commands::swapCommands(words.value(1).toInt(), words.value(2).toInt());
        } else if (!verb.isEmpty()) {
            // Also reached by remove or edit with an unknown title, as the index is part of those
            // conditions. The caller's QVERIFY then fails instead of testing an unchanged list.
            return false;
        }
        return true;
    }

private slots:
    void init()
    {
        m_core = std::make_unique<OB::Test::PrivateCore>();
        QVERIFY(m_core->isValid());
        m_commands = std::make_unique<Commands>();
    }

    void cleanup()
    {
        m_commands.reset();
        m_core.reset();
    }

    void label_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");

        // Stars in the title are replaced by the code, and an empty title gives the code itself. A
        // result that ends up empty shows the blank text: "*" without code becomes "", hence
        // blank.
        const QString blank = OB::Texts::get(OB::Texts::Id::Blank);
        QTest::newRow("title with code") << "Open * here" << "gedit" << "Open gedit here";
        QTest::newRow("every star") << "* and *" << "ls" << "ls and ls";
        QTest::newRow("no title") << "" << "ls -l" << "ls -l";
        QTest::newRow("star without code") << "*" << "" << blank;
        QTest::newRow("nothing") << "" << "" << blank;
        QTest::newRow("plain title") << "List" << "ls" << "List";
    }

    void label()
    {
        QFETCH(QString, title);
        QFETCH(QString, code);
        QFETCH(QString, label);
        QCOMPARE(makeCommand(title, code).label(), label);
        // The rows fetch the blank text through Texts and would follow any change of wording; this
        // check pins the wording itself.
        QCOMPARE(OB::Texts::get(OB::Texts::Id::Blank), QStringLiteral("(blank)"));
    }

    void validity()
    {
        QVERIFY(!Command().isValid());
        QVERIFY(!makeCommand(QStringLiteral("title only"), QString()).isValid());
        QVERIFY(makeCommand(QString(), QStringLiteral("ls")).isValid());
        QCOMPARE(Command().executionMode, 1);
    }

    void matchesFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("path");  // a trailing '/' makes a folder
        QTest::addColumn<bool>("matches");

        // An empty filter lets files and folders through. Otherwise the filter is split at single
        // blanks and the item's last extension is compared with the words, ignoring case. A folder
        // counts as having no extension, so dir.jpg/ does not match jpg.
        QTest::newRow("empty filter, folder") << "" << "/a/src/" << true;
        QTest::newRow("empty filter, file") << "" << "/a/x.bin" << true;
        QTest::newRow("upper filter, lower name") << "JPG png" << "/a/photo.jpg" << true;
        QTest::newRow("lower filter, upper name") << "JPG png" << "/a/image.PNG" << true;
        QTest::newRow("folder") << "JPG png" << "/a/dir.jpg/" << false;
        QTest::newRow("other extension") << "JPG png" << "/a/notes.txt" << false;
        QTest::newRow("no extension") << "JPG png" << "/a/Makefile" << false;
        // Two blanks in a row give the words "jpg", "" and "png", and the empty word equals the
        // missing extension of Makefile or of a folder. A blank at either end adds an empty word
        // in the same way.
        QTest::newRow("double blank, no extension") << "jpg  png" << "/a/Makefile" << true;
        QTest::newRow("double blank, folder") << "jpg  png" << "/a/src/" << true;
        QTest::newRow("leading blank") << " jpg" << "/a/README" << true;
        QTest::newRow("trailing blank") << "jpg " << "/a/README" << true;
        QTest::newRow("compound extension") << "tar.gz" << "/a/archive.tar.gz" << false;
        QTest::newRow("last extension") << "gz" << "/a/archive.tar.gz" << true;
        QTest::newRow("hidden name has no extension") << "bashrc" << "/a/.bashrc" << false;
    }

    void matchesFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        Command c = makeCommand(QString(), QStringLiteral("x"));
        c.itemFilter = filter;
        QCOMPARE(c.matchesFilter(Path(path)), matches);
    }

    void saveAndLoadKeepEveryField()
    {
        // The mode and runInShell differ from their defaults of 1 and false, so losing them would
        // show. Quotes, line breaks and a two-step shortcut have to survive the file unchanged.
        Command full;
        full.title = QStringLiteral("Title *");
        full.code = QStringLiteral("echo \"$1\" ; ls -l");
        full.executionMode = 3;
        full.runInShell = true;
        full.closeTerminal = true;
        full.environment = QStringLiteral("A=1\nB=two words");
        full.workDir = QStringLiteral("/tmp/work dir");
        full.iconSource = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        full.keyShortcut = QKeySequence(QStringLiteral("Ctrl+K, Ctrl+Shift+L"));
        full.description = QStringLiteral("Line one\nline two");
        full.itemFilter = QStringLiteral("jpg png");
        Commands::append(full);
        Commands::append(makeCommand(QStringLiteral("second"), QStringLiteral("pwd"), QStringLiteral("Alt+1")));
        Commands::save();

        restart();
        // A new list starts empty until load() is called, so the values compared below come from
        // the file.
        QVERIFY(Commands::isEmpty());
        Commands::load();
        QCOMPARE(Commands::count(), 2);
        const Command c = Commands::at(0);
        QCOMPARE(c.title, full.title);
        QCOMPARE(c.code, full.code);
        QCOMPARE(c.executionMode, 3);
        QCOMPARE(c.runInShell, true);
        QCOMPARE(c.closeTerminal, true);
        QCOMPARE(c.environment, full.environment);
        QCOMPARE(c.workDir, full.workDir);
        QCOMPARE(c.iconSource, full.iconSource);
        QCOMPARE(c.keyShortcut, full.keyShortcut);
        QCOMPARE(c.description, full.description);
        QCOMPARE(c.itemFilter, full.itemFilter);
        QCOMPARE(Commands::at(1).title, QStringLiteral("second"));
        QCOMPARE(Commands::at(1).keyShortcut, QKeySequence(QStringLiteral("Alt+1")));
        QCOMPARE(Commands::at(1).executionMode, 1);

        // The stored form: one map per command with all eleven keys, the
        // shortcut as portable text.
        const QVariantList stored = CoreObjects::settings()->value(commandsKey).toList();
        QCOMPARE(stored.size(), 2);
        const QVariantMap map = stored.at(0).toMap();
        QCOMPARE(map.size(), 11);
        QCOMPARE(map.value(QStringLiteral("KeyShortcut")), QVariant(QStringLiteral("Ctrl+K, Ctrl+Shift+L")));
        QCOMPARE(map.value(QStringLiteral("ExecutionMode")).toInt(), 3);
        QCOMPARE(stored.at(1).toMap().value(QStringLiteral("KeyShortcut")), QVariant(QStringLiteral("Alt+1")));
    }

    void loadClampsExecutionMode_data()
    {
        QTest::addColumn<QVariant>("stored");  // invalid: key missing
        QTest::addColumn<int>("mode");

        // The mode is held within 1 to 3: 0 and -5 rise to 1, 7 drops to 3. Text is converted to a
        // number first, so "2" gives 2, while "abc" converts to 0 and ends at 1.
        QTest::newRow("missing") << QVariant() << 1;
        QTest::newRow("0") << QVariant(0) << 1;
        QTest::newRow("negative") << QVariant(-5) << 1;
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("2") << QVariant(2) << 2;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("7") << QVariant(7) << 3;
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 1;
        QTest::newRow("number as text") << QVariant(QStringLiteral("2")) << 2;
    }

    void loadClampsExecutionMode()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        QVariantMap map{{QStringLiteral("Code"), QStringLiteral("ls")}};
        if (stored.isValid())
            map.insert(QStringLiteral("ExecutionMode"), stored);
        // The entry is written to the settings directly, not through save(), so load() meets
        // values that are missing or out of range.
        CoreObjects::settings()->setValue(commandsKey, QVariantList{map});
        Commands::load();
        QCOMPARE(Commands::count(), 1);
        QCOMPARE(Commands::at(0).executionMode, mode);
        QCOMPARE(Commands::at(0).code, QStringLiteral("ls"));
    }

    void loadReadsDefaultsForWhatIsMissing()
    {
        // Not a map, an empty map, and a map of texts as an INI file gives them.
        const QVariantMap texts{{QStringLiteral("Code"), QStringLiteral("ls")},
                                {QStringLiteral("RunInShell"), QStringLiteral("true")},
                                {QStringLiteral("KeyShortcut"), QStringLiteral("Shift+F5")}};
        // Entries without usable data are not dropped: a plain text converts to an empty map, and
        // an empty map gives a command with defaults. Three entries in, three commands out, so the
        // good one stays at position 2.
        CoreObjects::settings()->setValue(commandsKey, QVariantList{QStringLiteral("junk"), QVariantMap(), texts});
        QSignalSpy spy(Commands::instance(), &Commands::changed);
        Commands::load();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(Commands::count(), 3);
        for (int i = 0; i < 2; ++i) {
            const Command c = Commands::at(i);
            QVERIFY(!c.isValid());
            QCOMPARE(c.executionMode, 1);
            QVERIFY(!c.runInShell);
            QVERIFY(c.keyShortcut.isEmpty());
        }
        QVERIFY(Commands::at(2).runInShell);
        QCOMPARE(Commands::at(2).keyShortcut, QKeySequence(Qt::SHIFT | Qt::Key_F5));
    }

    void loadWithoutKeyStillSignals()
    {
        QSignalSpy spy(Commands::instance(), &Commands::changed);
        Commands::load();
        QCOMPARE(spy.count(), 1);
        QVERIFY(Commands::isEmpty());
        // load() does not create the key either: reading leaves settings without commands as they
        // were.
        QVERIFY(!CoreObjects::settings()->contains(commandsKey));
    }

    void findByShortcut()
    {
        Commands::append(makeCommand(QStringLiteral("none"), QStringLiteral("a")));
        // The chord stands before the plain Ctrl+K commands, so a lookup comparing just the first
        // step would return it for Ctrl+K. Of the two commands with exactly Ctrl+K, the earlier in
        // the list wins.
        Commands::append(makeCommand(QStringLiteral("chord"), QStringLiteral("b"), QStringLiteral("Ctrl+K, Ctrl+L")));
        Commands::append(makeCommand(QStringLiteral("first"), QStringLiteral("c"), QStringLiteral("Ctrl+K")));
        Commands::append(makeCommand(QStringLiteral("second"), QStringLiteral("d"), QStringLiteral("Ctrl+K")));

        QCOMPARE(Commands::findByShortcut(QKeySequence(QStringLiteral("Ctrl+K"))).title, QStringLiteral("first"));
        QCOMPARE(Commands::findByShortcut(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+L"))).title,
                 QStringLiteral("chord"));
        // Not a prefix match either way.
        QVERIFY(!Commands::findByShortcut(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+M"))).isValid());
        QVERIFY(!Commands::findByShortcut(QKeySequence(QStringLiteral("Ctrl+L"))).isValid());
        // An empty sequence is no shortcut: the command without one is not found.
        const Command found = Commands::findByShortcut(QKeySequence());
        QVERIFY(!found.isValid());
        QVERIFY(found.title.isEmpty());
    }

    void editsSignalAndDoNotSave()
    {
        Commands::append(makeCommand(QStringLiteral("A"), QStringLiteral("a")));
        Commands::append(makeCommand(QStringLiteral("B"), QStringLiteral("b")));
        Commands::save();
        const QVariant saved = CoreObjects::settings()->value(commandsKey);

        // Created after the two appends above, the spy counts the five edits below: append,
        // insert, swap, replace and remove, one signal for each.
        QSignalSpy spy(Commands::instance(), &Commands::changed);
        Commands::append(makeCommand(QStringLiteral("C"), QStringLiteral("c")));
        QCOMPARE(titles(), QStringList({"A", "B", "C"}));
        Commands::insert(1, makeCommand(QStringLiteral("A2"), QStringLiteral("a2")));
        QCOMPARE(titles(), QStringList({"A", "A2", "B", "C"}));
        Commands::swapCommands(0, 3);
        QCOMPARE(titles(), QStringList({"C", "A2", "B", "A"}));
        Commands::setCommand(2, makeCommand(QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("F2")));
        QCOMPARE(titles(), QStringList({"C", "A2", "X", "A"}));
        QCOMPARE(Commands::at(2).keyShortcut, QKeySequence(Qt::Key_F2));
        Commands::removeAt(1);
        QCOMPARE(titles(), QStringList({"C", "X", "A"}));
        QCOMPARE(spy.count(), 5);

        // Nothing reached the store: a restart without save() has the old list.
        QCOMPARE(CoreObjects::settings()->value(commandsKey), saved);
        restart();
        Commands::load();
        QCOMPARE(titles(), QStringList({"A", "B"}));
    }

    // Two runs of the program on one account, each with its command center:
    // the other one (a process of its own) saves its change and ends while
    // this one runs, then this one's command center is hidden, which saves.
    // Nothing either did is lost, and nothing of the other's comes back for
    // this one's list in memory.
    void twoInstancesKeepEachOthersChanges_data()
    {
        // The first two columns hold changes in the form change() reads, the third the list after
        // both saves. No text for the other process may be empty, because an empty step marks the
        // first process.
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("here");
        QTest::addColumn<QStringList>("stored");

        QTest::newRow("added in both") << "append theirs" << "append mine"
                                       << QStringList{"A", "B", "C", "theirs", "mine"};
        QTest::newRow("added there, nothing here") << "append theirs" << "" << QStringList{"A", "B", "C", "theirs"};
        QTest::newRow("removed there, edited here") << "remove B" << "edit C Sea" << QStringList{"A", "Sea"};
        QTest::newRow("edited there, removed here") << "edit B Bee" << "remove C" << QStringList{"A", "Bee"};
        QTest::newRow("moved there, added here") << "swap 0 1" << "append mine" << QStringList{"B", "A", "C", "mine"};
    }

    void twoInstancesKeepEachOthersChanges()
    {
        QFETCH(QString, there);
        QFETCH(QString, here);
        QFETCH(QStringList, stored);
        // Both processes run this function; the step is empty in the first and holds the requested
        // change in the other. The other restarts with join to reach the list the first one saved,
        // and returns here before it could start a further process.
        if (!OtherInstance::step().isEmpty()) {
            restart(&OtherInstance::join);
            Commands::load();
            QVERIFY(change(OtherInstance::step()));
            Commands::save();
            return;
        }

        for (const QString& title : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            Commands::append(makeCommand(title, title.toLower()));
        Commands::save();
        // Loading after a restart makes the saved list this run's starting point, so memory and
        // file agree before the other process changes the file.
        restart();
        Commands::load();
        const OB::Test::ChildRun other = OtherInstance::run(there);
        QVERIFY2(other.passed, other.output.constData());
        // The other's save has not touched this list, which is now out of date, so save() has to
        // merge. With "remove B" there and "edit C Sea" here, memory holds A, B, Sea and the file
        // A, C; the result must be A, Sea.
        QCOMPARE(titles(), QStringList({"A", "B", "C"}));
        QVERIFY(change(here));
        Commands::save();
        // The result is read back by a new store and a new list, so the comparison is with the
        // file, not with memory.
        restart();
        Commands::load();
        QCOMPARE(titles(), stored);
    }
};

OB_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
