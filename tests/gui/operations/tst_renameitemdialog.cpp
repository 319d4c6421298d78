/*
 * Exercises the dialog that asks for new names when items are renamed or duplicated, from the
 * proposed text to the files on disk. Many cases build a RenameItemDialog on the stack, set the
 * text of its name box and compare targetName() or the preview rows, often passing the target
 * through RenameUtils::renameItems to get the final names. Others go through Operations with a
 * TaskManager, so that the dialog meets real files in a temporary tree. One item opens a plain
 * mode that takes brackets and backslashes literally; several open an advanced mode with a pattern
 * language. Scripted answers must be ready before the click that may open a message.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/renameutils.h"
#include "gui/dirlist/listview.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/operations.h"
#include "gui/operations/renameitemdialog.h"
#include "gui/operations/renamepreviewmodel.h"
#include "gui/tasks/singleconflictdialog.h"
#include "gui/tasks/taskmanager.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

using OB::Path;
using OB::Paths;
using OB::RenameItemDialog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

// Qt Test runs the private slots as test functions, and a slot whose name ends in _data only fills
// the table for the function it is named after. QFETCH finds its column by name and type, so a
// column renamed or retyped in the _data slot has to change in its function too.
class TestRenameItemDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // The files have to be new for each row: requestsLandOnDiskAsPreviewed renames report.txt away
    // in one row and needs it again in the next.
    std::unique_ptr<OB::Test::TempTree> m_dir;

    // Keeps the order of the names, which the counter of a pattern follows: with report.txt before
    // notes.txt, photo-[C:3] gives photo-001 to the first and photo-002 to the second.
    Paths pathsOf(const QStringList& names) const
    {
        Paths paths;
        for (const QString& name : names)
            paths.append(OB::FileSystem::getPathInfoFromStr(m_dir->path(name)).path);
        return paths;
    }

    // Searches by type among all descendants and returns the first match, so a second box of this
    // type in the dialog would make the result ambiguous.
    static OB::ItemNameComboBox* nameBox(RenameItemDialog& dialog)
    {
        return dialog.findChild<OB::ItemNameComboBox*>();
    }
    // Matches the exact text, hidden buttons included, and returns null when there is none. The
    // mode checks rely on that null: the Advanced... button exists only while the dialog is in
    // plain mode.
    static OB::PushButton* button(RenameItemDialog& dialog, const QString& text)
    {
        for (auto* candidate : dialog.findChildren<OB::PushButton*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
    // Null in plain mode, which has no preview list, and modeFollowsTheItems checks just that. The
    // cast also gives null should the list carry some other model.
    static OB::RenamePreviewModel* preview(RenameItemDialog& dialog)
    {
        auto* list = dialog.findChild<OB::ListView*>();
        return list ? qobject_cast<OB::RenamePreviewModel*>(list->model()) : nullptr;
    }
    // Joins the texts of a row to one string, such as "report.txt -> report.txt". Without a model
    // the loop condition fails at once and the list comes back empty.
    static QStringList previewRows(RenameItemDialog& dialog)
    {
        QStringList rows;
        OB::RenamePreviewModel* model = preview(dialog);
        for (int row = 0; model && row < model->itemCount(); ++row)
            rows.append(model->rowData(row).texts.join(" -> "));
        return rows;
    }
    // Clicks OK with the script given; whether the dialog was accepted.
    static bool clickOk(RenameItemDialog& dialog, const QList<ModalAnswer>& answers, QList<OB::Test::SeenModal>* seen)
    {
        // The script has to be in place before the click, since a warning may open while click()
        // is still running.
        ModalAnswerer answerer;
        for (const ModalAnswer& answer : answers)
            answerer.answer(answer);
        button(dialog, "OK")->click();
        // QVERIFY returns without a value and cannot be used in a function that returns bool. A
        // script that was not played out is printed instead and counts as not accepted.
        if (!answerer.waitUntilDone()) {
            qWarning() << answerer.failures();
            return false;
        }
        if (seen)
            *seen = answerer.seen();
        // The dialog lives on the caller's stack, so its result can still be read after it has
        // closed.
        return dialog.result() == QDialog::Accepted;
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        // The name a[1].txt contains what the pattern language would read as an expression, so it
        // shows whether brackets are escaped.
        for (const char* name : {"report.txt", "notes.txt", "a[1].txt", "photo.jpg"})
            QVERIFY(m_dir->makeFile(name, "x"));
        QVERIFY(m_dir->makeDir("pics"));
    }

    void cleanupFunction() override
    {
        m_dir.reset();
    }

private slots:
    // The selected column is the part that typing replaces: "report" out of "report.txt" for a
    // file, the whole name for a folder, and the star of the mask for several files.
    void modeFollowsTheItems_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("historyKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("help");

        QTest::newRow("one file") << QStringList{"report.txt"} << false << false << "File" << "report.txt"
                                  << "report" << "Rename items" << "rename";
        QTest::newRow("one folder") << QStringList{"pics"} << false << false << "Folder" << "pics" << "pics"
                                    << "Rename items" << "rename";
        // With the mask *.txt the items keep their own names until the text is edited, as the
        // preview rows compared at the end of the test show.
        QTest::newRow("several") << QStringList{"report.txt", "notes.txt"} << false << true << "Advanced" << "*.txt"
                                 << "*" << "Rename items" << "rename";
        // "-Copy" goes in before the extension, and the selection covers it as well. Duplicating
        // one file stays in plain mode and uses the same "File" history as renaming one.
        QTest::newRow("duplicate one file") << QStringList{"report.txt"} << true << false << "File"
                                            << "report-Copy.txt" << "report-Copy" << "Duplicate items"
                                            << "duplicate";
    }

    void modeFollowsTheItems()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, duplicate);
        QFETCH(bool, advanced);
        QFETCH(QString, historyKey);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, title);
        QFETCH(QString, help);

        RenameItemDialog dialog(pathsOf(items), duplicate, nullptr);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(OB::HelpManager::findContext(&dialog), help);
        QCOMPARE(dialog.hasAdvancedMode(), advanced);
        QCOMPARE(nameBox(dialog)->historySettingKey(), "RenameDialog/TargetNameHistory/" + historyKey);
        QCOMPARE(nameBox(dialog)->currentText(), text);
        QCOMPARE(nameBox(dialog)->lineEdit()->selectedText(), selected);
        // The two modes are told apart by their parts: plain mode has the button and no preview,
        // advanced mode the preview and no button.
        QCOMPARE(button(dialog, "Advanced...") != nullptr, !advanced);
        QCOMPARE(preview(dialog) != nullptr, advanced);
        if (advanced)
            QCOMPARE(previewRows(dialog), (QStringList{"report.txt -> report.txt", "notes.txt -> notes.txt"}));
    }

    // A plain name is the new name as typed: nothing in it is read as the
    // rename language, brackets or backslashes.
    void plainNameStandsAsTyped_data()
    {
        // The target is in the pattern language, with a backslash put before each backslash and
        // bracket. Read without the C++ escapes, a\[1].txt becomes a\\\[1\].txt: two for the
        // backslash, then \[ and \].
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::newRow("brackets") << "a[1].txt" << "a\\[1\\].txt";
        QTest::newRow("a backslash") << "back\\slash.txt" << "back\\\\slash.txt";
        // Two typed backslashes turn into four. Were the pair taken for one escaped backslash, the
        // file would lose one of them.
        QTest::newRow("two backslashes") << "a\\\\b.txt" << "a\\\\\\\\b.txt";
        QTest::newRow("a backslash before a bracket") << "a\\[1].txt" << "a\\\\\\[1\\].txt";
        // Nothing follows the last backslash, so left single it would begin an escape with no
        // character to apply to.
        QTest::newRow("a trailing backslash") << "a\\" << "a\\\\";
    }

    void plainNameStandsAsTyped()
    {
        QFETCH(QString, text);
        QFETCH(QString, target);
        RenameItemDialog dialog(pathsOf({"report.txt"}), false, nullptr);
        nameBox(dialog)->setEditText(text);
        QCOMPARE(dialog.targetName(), target);
        // The way back: the escaped target, read as a pattern, has to give exactly the text that
        // was typed.
        QCOMPARE(OB::RenameUtils::renameItems(pathsOf({"report.txt"}), dialog.targetName()), QStringList{text});
    }

    // The field holds the name itself: left as it is, or with only its
    // visible part changed, the characters that are not seen stay; the
    // dialog shows them written out beside the field.
    void charactersThatAreNotSeenStay_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown"); // empty: nothing shown beside the field
        // The literal is split because a hex escape takes all the hex digits that follow. In one
        // piece, the f and d of "fdp" would become part of \xae.
        QTest::newRow("right-to-left override")
            << QByteArray("invoice_\xe2\x80\xae" "fdp.sh") << QStringLiteral("invoice_\u27E8U+202E\u27E9fdp.sh");
        QTest::newRow("line feed at the end")
            << QByteArray("notes.txt\n") << QStringLiteral("notes.txt\u27E8U+000A\u27E9");
        QTest::newRow("tab at the start") << QByteArray("\tnotes.txt") << QStringLiteral("\u27E8U+0009\u27E9notes.txt");
        QTest::newRow("byte order mark")
            << QByteArray("\xef\xbb\xbfnotes.txt") << QStringLiteral("\u27E8U+FEFF\u27E9notes.txt");
        // The byte 0xFF cannot occur in UTF-8, so there is no code point to write out and the byte
        // itself is shown.
        QTest::newRow("not UTF-8") << QByteArray("bad\xff.txt") << QStringLiteral("bad\u27E80xFF\u27E9.txt");
        QTest::newRow("blank at the end") << QByteArray("notes.txt ") << QStringLiteral("notes.txt\u27E8U+0020\u27E9");
        // Two blanks in a row give two marks, so their number can be read off.
        QTest::newRow("blanks at the start")
            << QByteArray("  notes.txt") << QStringLiteral("\u27E8U+0020\u27E9\u27E8U+0020\u27E9notes.txt");
        QTest::newRow("Hangul filler at the end")
            << QByteArray("notes.txt\xe3\x85\xa4") << QStringLiteral("notes.txt\u27E8U+3164\u27E9");
        QTest::newRow("plain") << QByteArray("plain.txt") << QString();
    }

    void charactersThatAreNotSeenStay()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        // The file is made and found by raw bytes, because one of the rows is not valid UTF-8.
        QVERIFY(m_dir->makeFileRaw(name, "x"));
        const Path path = Path::fromString(OB::FileNameCodec::decode(m_dir->rawPath(name)), false);
        const QString real = path.name();
        RenameItemDialog dialog({path}, false, nullptr);
        // The field must hold the real characters and not the marks, or a name left untouched
        // would be renamed to one with the marks in it.
        QCOMPARE(nameBox(dialog)->currentText(), real);
        QCOMPARE(OB::RenameUtils::renameItems({path}, dialog.targetName()), QStringList{real});

        // A new start before the dot.
        QString edited = real;
        // Each row has a dot, so there is a place to insert: "plain.txt" becomes "plain-2.txt",
        // and the unseen characters around it stay where they are.
        edited.insert(edited.indexOf(QLatin1Char('.')), QStringLiteral("-2"));
        nameBox(dialog)->setEditText(edited);
        QCOMPARE(OB::RenameUtils::renameItems({path}, dialog.targetName()), QStringList{edited});

        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            // QLabel::text() is not virtual, so the cast is what makes sure that a text() of
            // ElidedLabel's own is used.
            const auto* elided = qobject_cast<const OB::ElidedLabel*>(label);
            texts.append(elided ? elided->text() : label->text());
        }
        // The caption has to be there exactly when something is written out. In the "plain" row
        // the shown column is empty and the label must be absent.
        QVERIFY2(texts.contains(QStringLiteral("Current name")) == !shown.isEmpty(),
                 qPrintable(texts.join(QStringLiteral(" | "))));
        if (!shown.isEmpty())
            QVERIFY2(texts.contains(shown), qPrintable(texts.join(QStringLiteral(" | "))));
    }

    void switchingToAdvancedEscapesOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QStringList>("message"); // how its sentences begin
        const QString brackets = QStringLiteral("Square brackets are used for expressions");
        const QString backslash = QStringLiteral("A backslash makes the next character literal");
        // The message has a sentence on brackets and one on the backslash, used as the text needs
        // them. A text with neither switches mode without a message.
        QTest::newRow("brackets") << "a[1].txt" << "a\\[1\\].txt" << QStringList{brackets};
        QTest::newRow("a backslash") << "a\\b.txt" << "a\\\\b.txt" << QStringList{backslash};
        QTest::newRow("both") << "a\\[1].txt" << "a\\\\\\[1\\].txt" << QStringList{brackets, backslash};
        QTest::newRow("none") << "plain.txt" << "plain.txt" << QStringList();
    }

    void switchingToAdvancedEscapesOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QStringList, message);

        RenameItemDialog dialog(pathsOf({"a[1].txt"}), false, nullptr);
        // A widget in a window that was never shown reports isVisible() as false, which would fail
        // the check on Insert at the end.
        dialog.show();
        nameBox(dialog)->setEditText(text);
        ModalAnswerer answerer;
        // An answer is scripted only for rows that expect a message. The count of seen messages
        // then shows both a missing one and one too many.
        if (!message.isEmpty())
            answerer.answer(ModalAnswer::button("OK"));
        button(dialog, "Advanced...")->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Rename items"));
            const QString said = answerer.seen().first().text;
            // With one sentence, first() and last() are the same string. With both, the text has
            // to begin with the brackets and also mention the backslash.
            QVERIFY2(said.startsWith(message.first()), qPrintable(said));
            QVERIFY2(said.contains(message.last()), qPrintable(said));
        }
        QVERIFY(dialog.hasAdvancedMode());
        QCOMPARE(nameBox(dialog)->currentText(), escaped);
        QCOMPARE(nameBox(dialog)->historySettingKey(), QStringLiteral("RenameDialog/TargetNameHistory/Advanced"));
        // Escaped once, a\[1\].txt gives a[1].txt again when read as a pattern. Escaping twice
        // would leave backslashes in the new name.
        QCOMPARE(previewRows(dialog), QStringList{"a[1].txt -> " + text});
        // The button may be removed only when the event loop runs after the click, so it is looked
        // up again on each try.
        QTRY_VERIFY(!button(dialog, "Advanced..."));
        QVERIFY(button(dialog, "Insert")->isVisible());
    }

    void insertMenuInsertsAtTheCursor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("names");

        // Start 6 with length 0 is a bare cursor behind the six characters of "photo-". The
        // counter writes three digits.
        QTest::newRow("counter after a prefix") << "photo-" << 6 << 0 << "Counter [C:3]" << "photo-[C:3]"
                                                << QStringList{"photo-001", "photo-002"};
        // The three characters from index 2, "old", are selected and give way to [N], so the text
        // becomes x-[N].[E] and report.txt becomes x-report.txt.
        QTest::newRow("replaces the selection") << "x-old.[E]" << 2 << 3 << "Name [N]" << "x-[N].[E]"
                                                << QStringList{"x-report.txt", "x-notes.txt"};
        // Both files have the extension txt, so both names come out as aTXTb. Equal names do no
        // harm here, as the check that they differ comes with OK.
        QTest::newRow("in the middle") << "ab" << 1 << 0 << "Uppercase extension [U:[E]]" << "a[U:[E]]b"
                                       << QStringList{"aTXTb", "aTXTb"};
    }

    void insertMenuInsertsAtTheCursor()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, entry);
        QFETCH(QString, result);
        QFETCH(QStringList, names);

        RenameItemDialog dialog(pathsOf({"report.txt", "notes.txt"}), false, nullptr);
        dialog.show();
        nameBox(dialog)->setEditText(text);
        // Set after the text, because setting the text of a line edit moves its cursor and drops
        // the selection.
        nameBox(dialog)->lineEdit()->setSelection(selectionStart, selectionLength);
        QMenu* menu = button(dialog, "Insert")->menu();
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                chosen = action;
        QVERIFY(chosen);
        // Runs the action without opening the menu. What goes in is the bracketed end of the
        // entry: "Counter [C:3]" inserts [C:3].
        chosen->trigger();
        QCOMPARE(nameBox(dialog)->currentText(), result);
        QCOMPARE(preview(dialog)->newNames(), names);
    }

    void insertMenuEntries()
    {
        RenameItemDialog dialog(pathsOf({"report.txt", "notes.txt"}), false, nullptr);
        QStringList texts;
        for (QAction* action : button(dialog, "Insert")->menu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        // The whole menu is compared, order and separators included, so an entry added or moved in
        // the dialog has to be changed here as well.
        QCOMPARE(texts, (QStringList{"Name [N]", "Extension [E]", "-", "Uppercase name with extension [U]",
                                     "Uppercase name [U:[N]]", "Uppercase extension [U:[E]]", "-",
                                     "Lowercase name with extension [L]", "Lowercase name [L:[N]]",
                                     "Lowercase extension [L:[E]]", "-", "Counter [C:3]", "-",
                                     "Date modified [D:yyyy-mm-dd]", "Time modified [T:hh-mm]", "-",
                                     "Substitute text [S:<old>:<new>]", "-", "Help"}));
    }

    void acceptanceChecksEveryNewName_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");   // empty: accepted
        QTest::addColumn<QString>("targetName");

        const QStringList two{"report.txt", "notes.txt"};
        QTest::newRow("two equal names") << two << "x" << "Name \"x\" is not unique." << "";
        QTest::newRow("invalid character") << QStringList{"report.txt"} << "a<b.txt"
                                           << "Name contains invalid character \"<\"." << "";
        // For report.txt the expression replaces the whole name with nothing. In plain mode the
        // same text is literal and fails on its colon instead, as a later row shows.
        QTest::newRow("empty result") << two << "[S:report.txt:]" << "The pattern gives the invalid name \"\"" << "";
        QTest::newRow("dot from an expression") << two << "[S:report.txt:..]" << "The pattern gives the invalid name"
                                                << "";
        QTest::newRow("plain name with escaped expression") << QStringList{"report.txt"} << "[S:report.txt:]"
                                                            << "Name contains invalid character \":\"." << "";
        // Text the expression does not take is told, not dropped.
        QTest::newRow("stray colon") << two << "[N]:x.[E]" << "Unexpected character at position 4." << "";
        // Positions count from 1: in [N]]x.[E] the bracket that closes nothing is the fourth
        // character.
        QTest::newRow("stray bracket") << two << "[N]]x.[E]" << "Unexpected character at position 4." << "";
        // The first colon is escaped and passes as text. The second is the fifth character, with
        // the backslash counted as one.
        QTest::newRow("stray colon after text") << two << "a\\:b:c[C]" << "Unexpected character at position 5."
                                                << "";
        // With a backslash before it the same bracket is text, and the backslash is still there in
        // the target.
        QTest::newRow("escaped bracket") << two << "[N]\\][C].[E]" << "" << "[N]\\][C].[E]";
        QTest::newRow("dot dot") << QStringList{"report.txt"} << ".." << "\"..\" is not a valid name." << "";
        // Stars keep their meaning in plain mode: x.* is handed on unescaped as a mask, while the
        // next row's mask with three stars is refused.
        QTest::newRow("plain name mask") << QStringList{"report.txt"} << "x.*" << "" << "x.*";
        QTest::newRow("plain name, mask of three stars") << QStringList{"report.txt"} << "*x*.*"
                                                         << "Invalid name pattern." << "";
        QTest::newRow("blanks trimmed") << QStringList{"report.txt"} << "  new.txt  " << "" << "new.txt";
        QTest::newRow("several renamed") << two << "[N]-1.[E]" << "" << "[N]-1.[E]";
    }

    void acceptanceChecksEveryNewName()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        QFETCH(QString, targetName);
        // An empty target marks a row that must be refused, and the warning column then holds a
        // part of the expected message.
        const bool accepted = !targetName.isEmpty();

        {
            // The inner block destroys this dialog before the next one is built, so the history
            // read at the end was stored and not taken from a dialog still open.
            RenameItemDialog dialog(pathsOf(items), false, nullptr);
            dialog.show();
            nameBox(dialog)->setEditText(text);
            // A wrong name does not disable OK as long as it is not blank. The checks come with
            // the click, so there is a message to tell what is wrong.
            QVERIFY(button(dialog, "OK")->isEnabled());
            QList<OB::Test::SeenModal> seen;
            const QList<ModalAnswer> answers =
                accepted ? QList<ModalAnswer>() : QList<ModalAnswer>{ModalAnswer::button("OK")};
            QCOMPARE(clickOk(dialog, answers, &seen), accepted);
            QCOMPARE(dialog.isVisible(), !accepted);
            if (accepted) {
                QCOMPARE(dialog.targetName(), targetName);
            } else {
                // One message is enough, also where the pattern is wrong for both items. Its text
                // has to be plain, since a name such as a<b.txt could be taken for markup, and the
                // typed text stays in the field to be corrected.
                QCOMPARE(seen.size(), 1);
                QVERIFY2(seen.first().text.contains(warning, Qt::CaseInsensitive), qPrintable(seen.first().text));
                QVERIFY(!seen.first().richText);
                QCOMPARE(nameBox(dialog)->currentText(), text);
            }
        }
        // The history keeps the name only when it was accepted.
        RenameItemDialog next(pathsOf(items), false, nullptr);
        // value(0) is the newest entry, or an empty string when there is none. Refused rows
        // therefore need a history that was empty before, with nothing left from earlier rows.
        QCOMPARE(nameBox(next)->history().value(0), accepted ? text.trimmed() : QString());
    }

    void blankNameCannotBeAccepted_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("simple") << QStringList{"report.txt"};
        QTest::newRow("advanced") << QStringList{"report.txt", "notes.txt"};
    }

    void blankNameCannotBeAccepted()
    {
        QFETCH(QStringList, items);
        RenameItemDialog dialog(pathsOf(items), false, nullptr);
        // Blanks alone count as no name. With blanks around an x there is a name, and in advanced
        // mode the preview shows it with the blanks still on it.
        nameBox(dialog)->setEditText("   ");
        QVERIFY(!button(dialog, "OK")->isEnabled());
        nameBox(dialog)->setEditText(" x ");
        QVERIFY(button(dialog, "OK")->isEnabled());
        if (dialog.hasAdvancedMode())
            QCOMPARE(preview(dialog)->newNames(), (QStringList{" x ", " x "}));
    }

    // Blanks the user typed at the ends go; those the name came with stay,
    // wherever the user typed.
    void onlyTypedBlanksAreTrimmed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::newRow("typed after the name") << "notes.txt" << "notes.txt  " << "notes.txt";
        QTest::newRow("typed before the name") << "notes.txt" << " notes.txt" << "notes.txt";
        QTest::newRow("a new name typed with blanks") << "notes.txt" << "  report.txt " << "report.txt";
        // The blank at the end came with the name, so it stays although the part before it was
        // edited.
        QTest::newRow("the name's own, an edit before it") << "notes.txt " << "notes2.txt " << "notes2.txt ";
        QTest::newRow("the name's own, an edit after it") << " notes.txt" << " notes.text" << " notes.text";
        // Typed are one blank in front and a second one behind. The front one goes and a single
        // one is left at the end, the name's own.
        QTest::newRow("one more typed beside the name's own") << "notes.txt " << " notes.txt  " << "notes.txt ";
        // A blank of the name's own counts as deleted when the user has removed it and is not put
        // back.
        QTest::newRow("the name's own deleted") << "notes.txt " << "notes.txt" << "notes.txt";
        QTest::newRow("blanks inside stay") << "notes.txt" << "my notes.txt" << "my notes.txt";
    }

    void onlyTypedBlanksAreTrimmed()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, target);
        QVERIFY(m_dir->makeFile(name, "x"));
        const Path path = Path::fromString(m_dir->path(name), false);
        // Makes sure that building the path has not trimmed the blank already, or the rows about
        // the name's own blanks would prove nothing.
        QCOMPARE(path.name(), name);
        RenameItemDialog dialog({path}, false, nullptr);
        QCOMPARE(nameBox(dialog)->currentText(), name);
        nameBox(dialog)->setEditText(text);
        QCOMPARE(OB::RenameUtils::renameItems({path}, dialog.targetName()), QStringList{target});
    }

    // F2 and Return without typing: the name stays what it is, beside a
    // twin that shows alike or not, and nothing is asked, moved or replaced.
    void returnWithoutTypingRenamesNothing_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("twin"); // empty: none
        QTest::newRow("blank at the end, beside its twin") << QByteArray("notes.txt ") << QByteArray("notes.txt");
        QTest::newRow("blank at the end, alone") << QByteArray("notes.txt ") << QByteArray();
        QTest::newRow("blank at the start, beside its twin") << QByteArray(" notes.txt") << QByteArray("notes.txt");
        QTest::newRow("Hangul filler, beside its twin") << QByteArray("notes.txt\xe3\x85\xa4")
                                                        << QByteArray("notes.txt");
        QTest::newRow("a name no one may type") << QByteArray("a:b?.txt") << QByteArray();
        QTest::newRow("plain") << QByteArray("plain.txt") << QByteArray();
    }

    void returnWithoutTypingRenamesNothing()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, twin);
        QVERIFY(m_dir->makeFileRaw("in/" + name, "received"));
        // The two files differ in content, so the reads at the end tell which file stands under
        // which name.
        if (!twin.isEmpty())
            QVERIFY(m_dir->makeFileRaw("in/" + twin, "the real notes"));
        const Path path(OB::FileNameCodec::decode(m_dir->rawPath("in/" + name)));

        QWidget area;
        // A layout built with a widget as its parent is installed on that widget and owned by it,
        // so the bare new needs no delete.
        new QHBoxLayout(&area);
        OB::TaskManager manager(&area, nullptr);
        QWidget asking;
        asking.show();
        // Returns with the dialog still open as a child of asking, which is how the test gets hold
        // of it.
        OB::Operations::renameItems({OB::FileSystem::getPathInfo(path)}, &asking);
        auto* dialog = asking.findChild<RenameItemDialog*>();
        QVERIFY(dialog);
        // finished without accepted means that Return on an unchanged name closes the dialog as a
        // cancel would. The spies have to be attached before the key, or they would miss the
        // signals.
        QSignalSpy accepted(dialog, &QDialog::accepted);
        QSignalSpy finished(dialog, &QDialog::finished);
        // Nothing is scripted, so any message box that the answerer sees fails the test.
        ModalAnswerer answerer;
        QTest::keyClick(nameBox(*dialog)->lineEdit(), Qt::Key_Return);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY2(answerer.seen().isEmpty(), qPrintable(answerer.seen().value(0).text));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(OB::TaskManager::taskCount(), 0);
        QCOMPARE(m_dir->read(QString::fromUtf8("in/" + name)), QByteArray("received"));
        if (!twin.isEmpty())
            QCOMPARE(m_dir->read(QString::fromUtf8("in/" + twin)), QByteArray("the real notes"));
        // Counting the entries also catches a file that turned up under a third name.
        QCOMPARE(OB::Test::TempTree::entryNames(m_dir->path("in")).size(), twin.isEmpty() ? 1 : 2);
    }

    // The blank deleted on purpose: the two names do not show alike, but
    // look alike. The question writes both out, and Return keeps the file
    // that is there.
    void aTwinIsNotReplacedOnReturn()
    {
        QVERIFY(m_dir->makeFile("in/notes.txt", "the real notes"));
        QVERIFY(m_dir->makeFile("in/notes.txt ", "received"));
        const Path path = Path::fromString(m_dir->path("in/notes.txt "), false);
        QWidget area;
        new QHBoxLayout(&area);
        OB::TaskManager manager(&area, nullptr);
        QWidget asking;
        asking.show();
        OB::Operations::renameItems({OB::FileSystem::getPathInfo(path)}, &asking);
        auto* dialog = asking.findChild<RenameItemDialog*>();
        QVERIFY(dialog);
        nameBox(*dialog)->setEditText(QStringLiteral("notes.txt"));

        QStringList texts;
        QString focused;
        QTimer poll;
        // The question comes up while events are processed, so a timer looks for it every 10 ms.
        // Capturing by reference holds because poll and the two results live until the test
        // function ends.
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            OB::SingleConflictDialog* modal = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                // topLevelWidgets() lists hidden windows too, so a question counts only when it is
                // visible.
                if (auto* question = qobject_cast<OB::SingleConflictDialog*>(window); question && question->isVisible())
                    modal = question;
            }
            if (!modal)
                return;
            // Stopped before the key is sent, since handling the key can run events and another
            // tick could press Return a second time.
            poll.stop();
            for (const QLabel* label : modal->findChildren<QLabel*>()) {
                const auto* elided = qobject_cast<const OB::ElidedLabel*>(label);
                texts.append(elided ? elided->text() : label->text());
            }
            // Return goes to the widget that has the focus, as it would from the keyboard, and
            // that button's text is recorded. Without a focus widget the dialog itself gets the
            // key.
            QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
            if (auto* button = qobject_cast<QAbstractButton*>(target))
                focused = button->text();
            QTest::keyClick(target, Qt::Key_Return);
        });
        poll.start(10);
        QTest::keyClick(nameBox(*dialog)->lineEdit(), Qt::Key_Return);
        // Runs the event loop until no task is left, for 30 seconds at most. Were it to end before
        // the question came up, focused would be empty and the comparison with "Skip" would fail.
        QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));
        poll.stop();
        QCOMPARE(focused, QStringLiteral("Skip"));
        QVERIFY2(texts.contains(QStringLiteral("notes.txt")), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains(QStringLiteral("notes.txt\u27E8U+0020\u27E9")), qPrintable(texts.join(" | ")));
        QCOMPARE(m_dir->read("in/notes.txt"), QByteArray("the real notes"));
        QCOMPARE(m_dir->read("in/notes.txt "), QByteArray("received"));
    }

    void requestsLandOnDiskAsPreviewed_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<QString>("text");   // empty: as proposed
        QTest::addColumn<QStringList>("expected");

        // The counter follows the order of the items and pads to two digits, so report.txt, the
        // first, becomes 01-report.txt.
        QTest::newRow("rename three") << QStringList{"report.txt", "notes.txt", "photo.jpg"} << false
                                      << "[C:2]-[N].[E]"
                                      << QStringList{"01-report.txt", "02-notes.txt", "03-photo.jpg"};
        QTest::newRow("one named as typed") << QStringList{"report.txt"} << false << "back\\slash \\\\[1].txt"
                                            << QStringList{"back\\slash \\\\[1].txt"};
        // The proposed text is accepted untouched, so this row shows that the brackets survive
        // both the proposal and the task.
        QTest::newRow("duplicate keeps brackets") << QStringList{"a[1].txt"} << true << ""
                                                  << QStringList{"a[1]-Copy.txt"};
        QTest::newRow("duplicate several") << QStringList{"report.txt", "notes.txt"} << true << ""
                                           << QStringList{"report-Copy.txt", "notes-Copy.txt"};
    }

    void requestsLandOnDiskAsPreviewed()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, duplicate);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);

        QWidget area;
        new QHBoxLayout(&area);
        OB::TaskManager manager(&area, nullptr);
        QWidget asking;
        asking.show();
        OB::PathInfos infos;
        for (const QString& item : items)
            infos.append(OB::FileSystem::getPathInfoFromStr(m_dir->path(item)));
        if (duplicate)
            OB::Operations::duplicateItems(infos, &asking);
        else
            OB::Operations::renameItems(infos, &asking);
        auto* dialog = asking.findChild<RenameItemDialog*>();
        QVERIFY(dialog);
        if (!text.isEmpty())
            nameBox(*dialog)->setEditText(text);
        // The preview is compared with the same list as the disk further down, which ties what was
        // shown to what is done. In plain mode preview() would give null.
        if (dialog->hasAdvancedMode())
            QCOMPARE(preview(*dialog)->newNames(), expected);
        // The dialog deletes itself once accepted.
        QSignalSpy accepted(dialog, &QDialog::accepted);
        button(*dialog, "OK")->click();
        // A refused name would leave the count at 0 and end the test here, before it waits for a
        // task that was never started.
        QCOMPARE(accepted.count(), 1);
        QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));
        for (const QString& name : expected)
            QVERIFY2(m_dir->exists(name), qPrintable(name));
        // Renamed items must be gone from their old names and duplicated ones must still be there,
        // which is just the value of duplicate.
        for (const QString& item : items)
            QCOMPARE(m_dir->exists(item), duplicate);
    }

    void looksRight_data()
    {
        OB::Test::addLookColumns();
        QTest::addColumn<bool>("several");
        // Three looks with two dialogs each make six rows. The look columns were added first, so
        // newLookRow fills them and the value for "several" comes last.
        for (const OB::Test::Look& look : {OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}) {
            OB::Test::newLookRow(QStringLiteral("one, %1").arg(look.tag), look) << false;
            OB::Test::newLookRow(QStringLiteral("several, %1").arg(look.tag), look) << true;
        }
    }

    void looksRight()
    {
        // Brings look into scope, which keepGrab needs below.
        OB_TAKE_LOOK();
        QFETCH(bool, several);
        // Four items, a folder among them, bring up advanced mode with its preview, and one file
        // brings up plain mode.
        RenameItemDialog dialog(pathsOf(several ? QStringList{"report.txt", "notes.txt", "photo.jpg", "pics"}
                                                : QStringList{"report.txt"}),
                                false, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delivers layout requests still waiting in the queue, so that the picture and the sizes
        // checked after it come from the finished layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QVERIFY(OB::Test::keepGrab(picture, several ? QStringLiteral("renameitemdialog-advanced")
                                                    : QStringLiteral("renameitemdialog"),
                                   look));
        // Measured with the dialog's own font, so a look with larger text also demands a taller
        // name box and a wider OK button.
        const QFontMetrics metrics(dialog.font());
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
        QVERIFY(nameBox(dialog)->height() >= metrics.height());
        QVERIFY(button(dialog, "OK")->width() >= metrics.horizontalAdvance("OK"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after its
// definition, or its meta-object would be missing at link time.
OB_GUI_TEST_MAIN(TestRenameItemDialog)

#include "tst_renameitemdialog.moc"
