/*
 * Searches and replaces text through a real find-text window, over files whose exact bytes the
 * tests choose, and reads the files back to see what was changed. A search runs on a thread and
 * fills a model of paths and match counts; a replace then runs over those hits as a task, for
 * which a TaskManager must exist before the click. Files the task will not write are named in a
 * message box at its end, so an answerer has to be ready first. The replace button is disabled
 * while the task runs, and tests wait for it to be enabled again before they rely on the outcome.
 */
#include "gui/tools/findtextinfileswindow.h"

#include "gui/foundation/action.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/pathlineedit.h"
#include "gui/panel/searchstatuswidget.h"
#include "gui/tasks/taskmanager.h"
#include "gui/tools/searchmodel.h"
#include "gui/tools/replacetextjob.h"
#include "gui/tools/searchthread.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "textsamples.h"
#include "treeguitest.h"

using OB::FindTextInFilesWindow;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <unistd.h>

#include <atomic>

namespace {

// Looks up a child by object name and type. It serves for actions as well as widgets, since
// findChild goes through all objects below the window. A missing name ends the run, as a null
// could only crash at the caller.
template <class T>
T* textWindowField(const QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no field %s", name);
    return widget;
}

// The bytes ff and fe occur nowhere in UTF-8, so the file cannot be read exactly as such, yet it
// holds the word one twice. It is thus found by a search but refused by a replace.
const QByteArray notUtf8("one \xff\xfe one\n");

}

// The helpers work on one window at a time and look its parts up by type or name; the tests that
// replace also set up a task area of their own.
class FindTextInFilesWindowTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    std::unique_ptr<FindTextInFilesWindow> openWindow()
    {
        auto window = std::make_unique<FindTextInFilesWindow>();
        window->setSearchWhere(Path::fromString(m_tree->root(), true));
        window->show();
        return window;
    }

    static OB::SearchModel* model(const FindTextInFilesWindow& window)
    {
        return window.findChild<OB::SearchModel*>();
    }

    // "name|count" of every row, in row order.
    QStringList rows(const FindTextInFilesWindow& window) const
    {
        // Each row is joined with its count, so one comparison covers both which files were found
        // and how often the text is in them. The root and its slash are cut from the path.
        QStringList found;
        const OB::SearchModel* m = model(window);
        for (int row = 0; row < m->itemCount(); ++row)
            found << QStringLiteral("%1|%2")
                         .arg(m->item(row).pathInfo.path.toString().mid(m_tree->root().size() + 1))
                         .arg(m->item(row).matchCount);
        // Sorted, so the expected lists do not depend on the order in which the folders are
        // walked. Dots sort before letters, which is why b.txt stands before bad.txt.
        found.sort();
        return found;
    }

    // Types the text, clicks and waits up to a minute. The whole status is compared, so a search
    // that also reports unread folders does not count as finished here and gives false.
    static bool searchFor(FindTextInFilesWindow& window, const QString& text)
    {
        textWindowField<OB::EditableComboBox>(window, "text")->setEditText(text);
        textWindowField<OB::PushButton>(window, "search")->click();
        return QTest::qWaitFor(
            [&] { return window.findChild<OB::SearchStatusWidget*>()->text() == QLatin1String("Search finished."); },
            60000);
    }

    // A common set for the counts. For one without regard to case: a.txt has two, b.txt one in
    // capitals, the file with a line break in its name one inside someone, bad.txt two around its
    // broken bytes, and none.txt none.
    void makeFiles()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one two one\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("b.txt"), "One\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/c\nd.txt"), "someone\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("bad.txt"), notUtf8));
        QVERIFY(m_tree->makeFile(QStringLiteral("none.txt"), "nothing\n"));
    }

private slots:
    // Typing at once goes into the text to find.
    void opensWithTheFocusInTheText()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* text = textWindowField<OB::EditableComboBox>(*window, "text");
        // The focus is in the line edit inside the combo box, not on the box itself, so the test
        // asks for a child that has it. The keys then go to whichever widget has the focus, as
        // they would for a user.
        QTRY_VERIFY(QApplication::focusWidget() && text->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("needle"));
        QCOMPARE(text->currentText(), QStringLiteral("needle"));
    }

    // An empty text would match everywhere, so the button follows the box on each edit, whether
    // typed or set by code.
    void searchNeedsAText()
    {
        auto window = openWindow();
        auto* search = textWindowField<OB::PushButton>(*window, "search");
        QVERIFY(!search->isEnabled());
        QTest::keyClicks(textWindowField<OB::EditableComboBox>(*window, "text"), QStringLiteral("o"));
        QVERIFY(search->isEnabled());
        textWindowField<OB::EditableComboBox>(*window, "text")->setEditText(QString());
        QVERIFY(!search->isEnabled());
        // Return must not get round the disabled button; an empty status shows that no search
        // began.
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(window->findChild<OB::SearchStatusWidget*>()->text().isEmpty());
    }

    void countsWithTheOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QStringList{} << "one"
                               << QStringList{"a.txt|2", "b.txt|1", "bad.txt|2", "sub/c\nd.txt|1"};
        // The text is typed in capitals here: with case ignored it would find all four files, and
        // with case kept only b.txt.
        QTest::newRow("case sensitive") << QStringList{"caseSensitive"} << "One" << QStringList{"b.txt|1"};
        // someone holds one but not as a word, so the file in sub drops out. In bad.txt both words
        // still count, since the broken bytes stand apart from them.
        QTest::newRow("whole words") << QStringList{"wholeWords"} << "one"
                                     << QStringList{"a.txt|2", "b.txt|1", "bad.txt|2"};
        // The dot raises the count for someone to 2, as both ome and one match, one after the
        // other without sharing a letter.
        QTest::newRow("regular expression") << QStringList{"regularExpression"} << "o.e"
                                            << QStringList{"a.txt|2", "b.txt|1", "bad.txt|2", "sub/c\nd.txt|2"};
    }

    void countsWithTheOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        makeFiles();
        auto window = openWindow();
        // The options are given by the object names of their actions, so a new row needs no new
        // code.
        for (const QString& option : options)
            textWindowField<OB::Action>(*window, qPrintable(option))->setChecked(true);
        QVERIFY(searchFor(*window, text));
        QCOMPARE(rows(*window), expected);
    }

    // The literal text of the box as it stands, case-sensitively, whatever
    // the options, replaced by a task off the window's thread. Each file keeps
    // its encoding and byte-order mark, its mode and its links; files that
    // cannot be changed (not text in their encoding, a second name that a
    // new file would part from it) keep every byte and are listed at the end.
    void replaceChangesEveryListedFile()
    {
        makeFiles();
        // The unusual mode 0640 is there to be compared after the replace; a file written anew
        // with default rights would show.
        QVERIFY(m_tree->makeFile(QStringLiteral("bom8.txt"), "\xEF\xBB\xBF" "one\n", 0640));
        // The size is given because the text holds NULs, at which a plain C string would end: two
        // bytes of mark and four characters of two bytes make 10.
        QVERIFY(m_tree->makeFile(QStringLiteral("bom16.txt"), QByteArray("\xFF\xFEo\0n\0e\0\n\0", 10)));
        QVERIFY(m_tree->makeFile(QStringLiteral("hard.txt"), "one\n"));
        // The second name does not end in .txt, so it is not searched itself. It shows whether the
        // write went into the shared file or made a new one.
        QCOMPARE(::link(QFile::encodeName(m_tree->path(QStringLiteral("hard.txt"))).constData(),
                        QFile::encodeName(m_tree->path(QStringLiteral("hard.second"))).constData()),
                 0);
        QVERIFY(m_tree->makeFile(QStringLiteral("target.dat"), "one\n"));
        // Only the link matches the pattern, so target.dat can be changed only through it.
        QVERIFY(m_tree->makeSymlink(QStringLiteral("linked.txt"), QStringLiteral("target.dat")));
        QWidget taskArea;
        new QVBoxLayout(&taskArea);
        // Declared after its area and before the window, so the window goes first and the area
        // last. The replace below is run as a task of this manager.
        OB::TaskManager tasks(&taskArea, nullptr);
        // Without a progress window, which may come and go before it is seen.
        OB::Preferences::autoMinimizeTasks.setValue(true);
        auto window = openWindow();
        textWindowField<OB::EditableComboBox>(*window, "namePattern")->setEditText(QStringLiteral("*.txt"));
        // Whole words are on for the search while the replace is expected to ignore the options.
        // b.txt tells the difference: One is a hit, but the replace minds the case and finds
        // nothing there.
        textWindowField<OB::Action>(*window, "wholeWords")->setChecked(true);
        QVERIFY(!textWindowField<OB::PushButton>(*window, "replace")->isVisible());
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QVERIFY(textWindowField<OB::PushButton>(*window, "replace")->isVisible());
        QVERIFY(textWindowField<OB::EditableComboBox>(*window, "replacement")->isVisible());
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("1"));
        {
            // Has to exist before the click, because the list of refused files may come at any
            // time after the task starts.
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            textWindowField<OB::PushButton>(*window, "replace")->click();
            // A task of its own, off the window's thread.
            QCOMPARE(tasks.taskCount(), 1);
            // Disabled as soon as the click returns, so a second replace cannot start over the
            // same files.
            QVERIFY(!textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            const QString listed = answerer.seen().value(0).text;
            // Exactly one file: b.txt, in which the replace finds nothing, is no failure, and
            // neither are the linked ones.
            QVERIFY2(listed.startsWith(QStringLiteral("The text could not be replaced in 1 file(s):")), qPrintable(listed));
            QVERIFY2(listed.contains(m_tree->path(QStringLiteral("bad.txt"))), qPrintable(listed));
        }
        QTRY_VERIFY(textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
        QCOMPARE(m_tree->read(QStringLiteral("a.txt")), QByteArray("1 two 1\n"));
        QCOMPARE(m_tree->read(QStringLiteral("b.txt")), QByteArray("One\n"));
        QCOMPARE(m_tree->read(QStringLiteral("bad.txt")), notUtf8);
        QCOMPARE(m_tree->read(QStringLiteral("none.txt")), QByteArray("nothing\n"));
        // The literal is in two parts because a hex escape takes in every hex digit after it, so
        // the 1 would otherwise belong to the last byte of the mark.
        QCOMPARE(m_tree->read(QStringLiteral("bom8.txt")), QByteArray("\xEF\xBB\xBF" "1\n"));
        // 0640 read the way Qt tells it: the owner flags come from the mode, and the user flags
        // say what the current user may do, which is the same here as the test owns the file.
        QCOMPARE(QFile::permissions(m_tree->path(QStringLiteral("bom8.txt"))),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
        // The mark stays and both characters keep two bytes each: 2 + 2 * 2 = 6.
        QCOMPARE(m_tree->read(QStringLiteral("bom16.txt")), QByteArray("\xFF\xFE" "1\0\n\0", 6));
        // Rewritten in place: its two names stay one file.
        QCOMPARE(m_tree->read(QStringLiteral("hard.txt")), QByteArray("1\n"));
        QCOMPARE(m_tree->read(QStringLiteral("hard.second")), QByteArray("1\n"));
        // The link must still be a link and its target hold the new text; a file put in the link's
        // place would leave target.dat as it was.
        QVERIFY(QFileInfo(m_tree->path(QStringLiteral("linked.txt"))).isSymLink());
        QCOMPARE(m_tree->read(QStringLiteral("target.dat")), QByteArray("1\n"));
        // The counts stay those of the search.
        QCOMPARE(rows(*window), (QStringList{"a.txt|2", "b.txt|1", "bad.txt|2", "bom16.txt|1", "bom8.txt|1",
                                             "hard.txt|1", "linked.txt|1"}));

        // The edited text, not the searched one.
        textWindowField<OB::EditableComboBox>(*window, "text")->setEditText(QStringLiteral("two"));
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("2"));
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            textWindowField<OB::PushButton>(*window, "replace")->click();
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            // Only a.txt holds two, and it is changed, so the file listed here is one without a
            // match. A file that is no exact text is refused even when there is nothing to replace
            // in it.
            QVERIFY(answerer.seen().value(0).text.startsWith(
                QStringLiteral("The text could not be replaced in 1 file(s):")));
        }
        QCOMPARE(m_tree->read(QStringLiteral("a.txt")), QByteArray("1 2 1\n"));
        QTRY_VERIFY(textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
        // The newest replacement comes first in the box's history, ready for the next time.
        QCOMPARE(textWindowField<OB::EditableComboBox>(*window, "replacement")->history().value(0), QStringLiteral("2"));
    }

    // A file that ends inside a character, or holds a lone surrogate, is no
    // text of its encoding: it keeps every byte and is listed, instead of
    // losing the piece at its end or a character no text can be written with.
    void replaceKeepsAFileThatIsNoExactText_data()
    {
        // Each content holds one in readable form and a fault after it, so the search lists the
        // file and the fault matters only when writing.
        QTest::addColumn<QByteArray>("content");
        // In UTF-8 the byte e9 opens a character of three bytes, so the file ends before that
        // character is complete.
        QTest::newRow("Latin-1 last byte") << QByteArray("one caf\xe9");
        // The first two of the three bytes of the euro sign.
        QTest::newRow("UTF-8 cut inside a character") << QByteArray("one \xe2\x82");
        // The mark, three characters and one byte more make 9, an odd number that UTF-16 cannot
        // have.
        QTest::newRow("UTF-16 with a stray last byte") << QByteArray("\xff\xfeo\0n\0e\0!", 9);
        // The code unit d800 is the first half of a pair, but a line break follows it. The size is
        // 2 for the mark and 6 * 2 for the units, 14 in all.
        QTest::newRow("UTF-16 with a lone surrogate") << QByteArray("\xff\xfeo\0n\0e\0\n\0\0\xd8\n\0", 14);
    }

    void replaceKeepsAFileThatIsNoExactText()
    {
        QFETCH(QByteArray, content);
        QVERIFY(m_tree->makeFile(QStringLiteral("cut.txt"), content));
        QWidget taskArea;
        new QVBoxLayout(&taskArea);
        OB::TaskManager tasks(&taskArea, nullptr);
        OB::Preferences::autoMinimizeTasks.setValue(true);
        auto window = openWindow();
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        // The file is a normal hit with its count; that it is refused shows only when the replace
        // is tried.
        QCOMPARE(rows(*window), QStringList{QStringLiteral("cut.txt|1")});
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("1"));
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            textWindowField<OB::PushButton>(*window, "replace")->click();
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            const QString listed = answerer.seen().value(0).text;
            QVERIFY2(listed.startsWith(QStringLiteral("The text could not be replaced in 1 file(s):")),
                     qPrintable(listed));
            QVERIFY2(listed.contains(m_tree->path(QStringLiteral("cut.txt"))), qPrintable(listed));
        }
        // The box comes before the window is free again, so the bytes are read only once the task
        // has let go of the button.
        QTRY_VERIFY(textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
        QCOMPARE(m_tree->read(QStringLiteral("cut.txt")), content);
    }

    void replaceWritesInTheFilesEncoding_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        // The letter n becomes NN, so each file grows by the width of one character: 8 to 10 bytes
        // in UTF-16, 12 to 16 in UTF-32. A replacement put in as single bytes would give another
        // size and shift all that follows.
        QTest::newRow("UTF-16LE without a mark") << QByteArray("o\0n\0e\0\n\0", 8)
                                                 << QByteArray("o\0N\0N\0e\0\n\0", 10);
        QTest::newRow("UTF-16BE without a mark") << QByteArray("\0o\0n\0e\0\n", 8)
                                                 << QByteArray("\0o\0N\0N\0e\0\n", 10);
        QTest::newRow("UTF-32LE without a mark") << QByteArray("o\0\0\0n\0\0\0e\0\0\0", 12)
                                                 << QByteArray("o\0\0\0N\0\0\0N\0\0\0e\0\0\0", 16);
        QTest::newRow("UTF-8") << QByteArray("one\n") << QByteArray("oNNe\n");
    }

    // The replacement goes into the file in the encoding the viewer reads it
    // in, not as UTF-8 bytes among its characters.
    void replaceWritesInTheFilesEncoding()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        QVERIFY(m_tree->makeFile(QStringLiteral("wide.txt"), content));
        QWidget taskArea;
        new QVBoxLayout(&taskArea);
        OB::TaskManager tasks(&taskArea, nullptr);
        OB::Preferences::autoMinimizeTasks.setValue(true);
        auto window = openWindow();
        QVERIFY(searchFor(*window, QStringLiteral("n")));
        QCOMPARE(rows(*window).size(), 1);
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("NN"));
        textWindowField<OB::PushButton>(*window, "replace")->click();
        // No box is expected, so the end is seen in the file itself: its bytes are read again and
        // again until they are the expected ones.
        QTRY_COMPARE(m_tree->read(QStringLiteral("wide.txt")), expected);
        // Waits for the task to finish before the window and the manager are destroyed at the end
        // of the test.
        QTRY_VERIFY(textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
    }

    // UTF-16 without a mark in any script, with a control or typographic
    // punctuation, is searched and replaced as UTF-16: words are found, a
    // digit is not found in the low byte of a letter, and the file read
    // back as UTF-16 holds the text replaced and nothing else changed.
    void wideTextIsReplacedAsItIs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Every sample is run in both byte orders. Its word is put in brackets, so the text grows
        // and all that follows has to move by whole code units.
        for (const OB::Test::TextSample& sample : OB::Test::textSamples()) {
            for (const bool bigEndian : {false, true}) {
                QTest::addRow("%s, UTF-16%s", sample.tag, bigEndian ? "BE" : "LE")
                    << sample.text << bigEndian << sample.word << QStringLiteral("[%1]").arg(sample.word);
            }
        }
        // The low bytes of "е" and "о" are the digits 5 and 1.
        QTest::newRow("a digit among Cyrillic letters")
            << QStringLiteral("Скидка 5 процентов, цена 100 рублей\n") << false << QStringLiteral("5")
            << QStringLiteral("15");
        // The replacement is longer and holds a space, and the order is big-endian, so the high
        // byte of each letter comes first.
        QTest::newRow("a number among Cyrillic letters")
            << QStringLiteral("Скидка 5 процентов, цена 100 рублей\n") << true << QStringLiteral("100")
            << QStringLiteral("1 000");
    }

    void wideTextIsReplacedAsItIs()
    {
        QFETCH(QString, text);
        QFETCH(bool, bigEndian);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QVERIFY(m_tree->makeFile(QStringLiteral("wide.txt"), OB::Test::utf16(text, bigEndian)));
        // A second file without the text, so that a search which lists too much fails on the rows.
        QVERIFY(m_tree->makeFile(QStringLiteral("other.txt"), "nothing to find here\n"));
        QWidget taskArea;
        new QVBoxLayout(&taskArea);
        OB::TaskManager tasks(&taskArea, nullptr);
        OB::Preferences::autoMinimizeTasks.setValue(true);
        auto window = openWindow();
        QVERIFY(searchFor(*window, before));
        // The count is taken on the decoded text. For 5 in the Cyrillic sentence it is 1, while
        // the byte 35 is in the file four times, as the letter е, U+0435, occurs three times as
        // well.
        QCOMPARE(rows(*window), QStringList{QStringLiteral("wide.txt|%1").arg(text.count(before))});
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(after);
        textWindowField<OB::PushButton>(*window, "replace")->click();
        // This has to be checked before the wait below, which would otherwise pass at once if the
        // task had not yet begun.
        QVERIFY(!textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
        QTRY_VERIFY(textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
        // Compared as text first, so that a failure can be read in words.
        QCOMPARE(QStringDecoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE)
                     .decode(m_tree->read(QStringLiteral("wide.txt"))),
                 QString(text).replace(before, after));
        // The bytes are compared too, because a decoder may pass over a byte-order mark that was
        // added.
        QCOMPARE(m_tree->read(QStringLiteral("wide.txt")),
                 OB::Test::utf16(QString(text).replace(before, after), bigEndian));
    }

    // 8-bit text holding NULs is no text to write: UTF-16 without a mark
    // that was not told may look so. Nor is text that may be UTF-16 but for
    // too many controls. Each keeps its bytes, and the reason is named.
    void replaceKeepsTextThatIsNotSurelyText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("reason");
        // Three rows share this reason: NULs among characters of one byte, without enough to show
        // a wide encoding.
        const QString nuls = QStringLiteral("The file holds NUL characters, which text does not: it may be UTF-16 "
                                            "without a byte-order mark.");
        // Seven bytes cannot be whole UTF-16 units, so the NULs have to be judged as part of 8-bit
        // text.
        QTest::newRow("a short file with two NULs") << QByteArray("a\0b\nc\0\n", 7) << "b" << nuls;
        // This could be the letter a in UTF-16, but a single unit is too little to decide on.
        QTest::newRow("one code unit") << QByteArray("a\0", 2) << "a" << nuls;
        QTest::newRow("NULs between words") << QByteArray("one\0\0two\n", 9) << "one" << nuls;
        // Eight units of which two are controls, 1 and 2. The pattern of the NULs speaks for
        // UTF-16 and the controls against it, so the reason given is doubt and not NULs.
        QTest::newRow("UTF-16 with too many controls")
            << QByteArray("a\0\x01\0b\0\x02\0c\0d\0e\0f\0", 16) << "b"
            << QStringLiteral("The file may be UTF-16 or UTF-32 text without a byte-order mark, but its bytes do not "
                              "tell for sure.");
    }

    void replaceKeepsTextThatIsNotSurelyText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, before);
        QFETCH(QString, reason);
        QVERIFY(m_tree->makeFile(QStringLiteral("nuls.txt"), content));
        QWidget taskArea;
        new QVBoxLayout(&taskArea);
        OB::TaskManager tasks(&taskArea, nullptr);
        OB::Preferences::autoMinimizeTasks.setValue(true);
        auto window = openWindow();
        // Whatever type the file's bytes make of it.
        textWindowField<OB::CheckBox>(*window, "binaryFiles")->setChecked(true);
        QVERIFY(searchFor(*window, before));
        QCOMPARE(rows(*window), QStringList{QStringLiteral("nuls.txt|1")});
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("Z"));
        {
            ModalAnswerer answerer;
            answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            textWindowField<OB::PushButton>(*window, "replace")->click();
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            const QString listed = answerer.seen().value(0).text;
            QVERIFY2(listed.startsWith(QStringLiteral("The text could not be replaced in 1 file(s):")),
                     qPrintable(listed));
            // The entry is checked as it is laid out: the path, and below it the reason indented
            // by four spaces.
            QVERIFY2(listed.contains(m_tree->path(QStringLiteral("nuls.txt")) + QStringLiteral("\n    ") + reason),
                     qPrintable(listed));
        }
        QTRY_VERIFY(textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
        QCOMPARE(m_tree->read(QStringLiteral("nuls.txt")), content);
    }

    void replaceKeepsAFileChangedAfterItsRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("no change") << QString();
        // Size and time are the same as before the edit, so neither of them alone can give the
        // change away.
        QTest::newRow("edited, same size, time put back") << "edited";
        QTest::newRow("replaced by another file") << "replaced";
        QTest::newRow("edited, through a link") << "edited through a link";
    }

    // Another program's change made between the read of a file and its
    // write is not written over: the file keeps it and is listed with the
    // reason. The change is made at the point between the two.
    void replaceKeepsAFileChangedAfterItsRead()
    {
        // The change is always made to f.dat; the last row searches through the link f.txt
        // instead, so the check has to look at the file behind the link.
        QFETCH(QString, change);
        QVERIFY(m_tree->makeFile(QStringLiteral("f.dat"), "one two\n"));
        QVERIFY(m_tree->makeSymlink(QStringLiteral("f.txt"), QStringLiteral("f.dat")));
        const QString searched = change.endsWith(QLatin1String("link")) ? QStringLiteral("f.txt") : QStringLiteral("f.dat");
        // Eight bytes, just like the first content, so the size does not change.
        const QByteArray other("one TWO\n");
        // On the task's thread.
        std::atomic<int> calls = 0;
        // Atomic because the hook writes them on the task's thread and the test reads them on its
        // own.
        std::atomic<bool> changed = false;
        OB::ReplaceTextJob::setBeforeWritingHook([&](const Path& file) {
            ++calls;
            if (!change.isEmpty() && file.name() == searched)
                changed = m_tree->rewriteKeepingTimes(QStringLiteral("f.dat"), other,
                                                      change.startsWith(QLatin1String("replaced")));
        });
        // The hook refers to locals of this test and would outlive them, so it is taken away on
        // every way out.
        const auto unhook = qScopeGuard([] { OB::ReplaceTextJob::setBeforeWritingHook({}); });
        QWidget taskArea;
        new QVBoxLayout(&taskArea);
        OB::TaskManager tasks(&taskArea, nullptr);
        OB::Preferences::autoMinimizeTasks.setValue(true);
        auto window = openWindow();
        textWindowField<OB::EditableComboBox>(*window, "namePattern")->setEditText(searched);
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QCOMPARE(rows(*window), QStringList{searched + QStringLiteral("|1")});
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("1"));
        {
            ModalAnswerer answerer;
            // Without a change the replace succeeds and no box comes, so no answer is prepared
            // that would be waited for.
            if (!change.isEmpty())
                answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
            textWindowField<OB::PushButton>(*window, "replace")->click();
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QTRY_VERIFY(textWindowField<OB::PushButton>(*window, "replace")->isEnabled());
            if (!change.isEmpty()) {
                const QString listed = answerer.seen().value(0).text;
                QVERIFY2(listed.startsWith(QStringLiteral("The text could not be replaced in 1 file(s):")),
                         qPrintable(listed));
                QVERIFY2(listed.contains(m_tree->path(searched) + QStringLiteral("\n    The file has changed since it was read.")),
                         qPrintable(listed));
            }
        }
        // The hook runs once for the one file, with or without a change. This shows that the point
        // between read and write was really passed.
        QCOMPARE(calls.load(), 1);
        QCOMPARE(changed.load(), !change.isEmpty());
        // With a change the other program's text stays whole, down to the word one that was to be
        // replaced; without one the replace goes through.
        QCOMPARE(m_tree->read(QStringLiteral("f.dat")), change.isEmpty() ? QByteArray("1 two\n") : other);
        QVERIFY(QFileInfo(m_tree->path(QStringLiteral("f.txt"))).isSymLink());
    }

    // An expression that is no regular expression is said to be one, not
    // searched for as one that matches nothing.
    void invalidExpressionIsReported()
    {
        makeFiles();
        auto window = openWindow();
        textWindowField<OB::Action>(*window, "regularExpression")->setChecked(true);
        // The group is opened but not closed.
        textWindowField<OB::EditableComboBox>(*window, "text")->setEditText(QStringLiteral("one("));
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(QStringLiteral("OK")));
        textWindowField<OB::PushButton>(*window, "search")->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // Only the beginning is fixed; the words after it describe what is wrong with the
        // expression.
        QVERIFY2(answerer.seen().value(0).text.startsWith(QStringLiteral("The regular expression is not valid: ")),
                 qPrintable(answerer.seen().value(0).text));
        // The expression is checked before a search is started, so there is neither a thread nor a
        // status.
        QVERIFY(!window->findChild<OB::SearchThread*>());
        QVERIFY(window->findChild<OB::SearchStatusWidget*>()->text().isEmpty());
    }

    // A search that finishes without a hit gives nothing to replace in, so the button must not
    // appear.
    void replaceStaysHiddenWithoutHits()
    {
        makeFiles();
        auto window = openWindow();
        QVERIFY(searchFor(*window, QStringLiteral("absent")));
        QCOMPARE(model(*window)->itemCount(), 0);
        QVERIFY(!textWindowField<OB::PushButton>(*window, "replace")->isVisible());
    }

    // The same file is searched twice in one window, and only the box differs. The first search
    // must also finish with an empty list and not count the file as an error.
    void binaryFilesOnlyWhenAsked()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("data.bin"), QByteArray("one\0\x01\x02\x03", 7)));
        auto window = openWindow();
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QCOMPARE(rows(*window), QStringList());
        textWindowField<OB::CheckBox>(*window, "binaryFiles")->setChecked(true);
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QCOMPARE(rows(*window), QStringList{"data.bin|1"});
    }

    void optionButtonsTellTheirState()
    {
        auto window = openWindow();
        auto* action = textWindowField<OB::Action>(*window, "caseSensitive");
        QCOMPARE(action->toolTip(), QStringLiteral("Case sensitive: OFF"));
        // The button that shows the action is found by its tool tip, which it takes from the
        // action. Exactly one may match, or the click below would not be sure to meet the right
        // one.
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->toolTip().startsWith(QLatin1String("Case sensitive")))
                buttons << button;
        }
        QCOMPARE(buttons.size(), 1);
        buttons.first()->click();
        // The click goes to the button while the action is read, so both have to share one state,
        // and the tool tip has to follow it.
        QVERIFY(action->isChecked());
        QCOMPARE(action->toolTip(), QStringLiteral("Case sensitive: ON"));
    }

    void look_data() { OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}); }

    void look()
    {
        OB_TAKE_LOOK();
        makeFiles();
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // A search with hits brings up the replace fields as well, so they are in the picture and
        // in the check for widgets outside.
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        // The fields have just become visible; the pending layout is carried out now, so that the
        // picture does not show them in their old places.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(window->grab(), QStringLiteral("findtextinfileswindow"), look));
        QCOMPARE(OB::Test::widgetsOutside(*window), QStringList());
    }
};

// As the class is declared in this source file, moc's output is included after it, where the whole
// class is known.
OB_GUI_TEST_MAIN(FindTextInFilesWindowTest)

#include "tst_findtextinfileswindow.moc"
