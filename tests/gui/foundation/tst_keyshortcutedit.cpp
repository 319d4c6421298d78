/*
 * Checks how a shortcut field reacts to key presses and how a group of such fields keeps one entry
 * of the shortcut table up to date. capture() and editingTexts() drive a single field through
 * EditWindow, which must be shown, active and focused before a key press counts as editing. The
 * group tests build a KeyShortcutEditGroup on an entry of the application's shortcut manager,
 * change its fields and read customShortcuts back from the entry. Those entries are shared
 * application state, not copies owned by a test. A spy on shortcutsChanged counts how often a
 * change is announced.
 */
#include "core/paths/texts.h"
#include "core/services/bookmarks.h"
#include "core/services/commands.h"
#include "core/tasks/coreobjects.h"
#include "gui/app/application.h"
#include "gui/foundation/keyshortcutedit.h"
#include "gui/foundation/shortcutmanager.h"

#include "guitestmain.h"
#include "modalanswerer.h"

#include <QDir>
#include <QSignalSpy>
#include <QVBoxLayout>

using OB::KeyShortcutEdit;
using OB::KeyShortcutEditGroup;
using OB::Shortcut;
using OB::ShortcutManager;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;
using Keys = QList<QKeySequence>;

// QTest::addColumn and QFETCH store cells as metatypes, so the key type is declared as one before
// capture_data() uses it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// Gives the application's own manager, so entries taken by reference from it are the ones the code
// under test works on. The pointer is not checked: the application object must have its manager by
// then.
ShortcutManager& manager()
{
    return *OB::Application::shortcutManager();
}

// Reads the portable form, so names such as "Ctrl" mean the same under every platform and
// language. A comma separates chords: "Ctrl+K, Ctrl+V" is one sequence of two chords, not two
// shortcuts.
QKeySequence key(const char* text)
{
    return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText);
}

// A window with a field inside a parent that takes the focus when the
// editing ends.
struct EditWindow
{
    // Must be declared before parent, whose initializer takes its address. The window owns parent
    // and parent owns edit, so both go when the window is destroyed and neither needs a delete.
    QWidget window;
    QWidget* parent = new QWidget(&window);
    KeyShortcutEdit* edit;

    explicit EditWindow(const QKeySequence& shortcut)
        : edit(new KeyShortcutEdit(shortcut, parent))
    {
        parent->setFocusPolicy(Qt::StrongFocus);
        (new QVBoxLayout(&window))->addWidget(parent);
        (new QVBoxLayout(parent))->addWidget(edit);
    }

    // Returns false if the window does not become active in time or the field does not get the
    // focus, so callers check the result before they send keys.
    bool startEditing()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        // A widget has the focus only inside the active window, so activation is waited for before
        // the field is focused.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // Focus is what starts the editing. The mouse reason stands in for a click on the field
        // without depending on where the field lies.
        edit->setFocus(Qt::MouseFocusReason);
        return edit->hasFocus();
    }
};

}

class TestKeyShortcutEdit : public OB::Test::GuiTest
{
    Q_OBJECT

private slots:
    void capture_data();
    void capture();
    void editingTexts();
    void groupKeepsSequencesWithoutField_data();
    void groupKeepsSequencesWithoutField();
    void groupShowsEnterForReturn();
    void groupAddRemoveAndReset();
};

// Every row starts from a field holding Ctrl+Alt+F12 with the default Ctrl+Alt+F11, both set in
// capture(). A value of "Ctrl+Alt+F12" therefore means the key changed nothing, and "Ctrl+Alt+F11"
// means the default was put back.
void TestKeyShortcutEdit::capture_data()
{
    QTest::addColumn<Qt::Key>("pressed");
    // Kept as int because rows mix single modifiers and combinations; capture() turns the number
    // back into Qt::KeyboardModifiers.
    QTest::addColumn<int>("modifiers");
    // Portable text of the value afterwards.
    QTest::addColumn<QString>("value");
    // The refusal shown, empty for none; "%entry" is the table entry's text.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("stillEditing");

    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::newRow("free function key") << Qt::Key_F12 << none << "F12" << "" << false;
    QTest::newRow("free combination") << Qt::Key_Q << ctrlAlt << "Ctrl+Alt+Q" << "" << false;
    QTest::newRow("keypad modifier dropped") << Qt::Key_F12 << int(Qt::KeypadModifier) << "F12" << "" << false;
    // A refused key shows a message, leaves the value alone and keeps the field in editing, so the
    // user can try another key at once.
    QTest::newRow("plain letter") << Qt::Key_A << none << "Ctrl+Alt+F12"
                                  << "Shortcut \"A\" is not allowed." << true;
    QTest::newRow("shifted letter") << Qt::Key_A << int(Qt::ShiftModifier) << "Ctrl+Alt+F12"
                                    << "Shortcut \"Shift+A\" is not allowed." << true;
    // The text of the entry that owns Ctrl+A is not written here; capture() looks it up and puts
    // it in place of "%entry".
    QTest::newRow("table entry") << Qt::Key_A << ctrl << "Ctrl+Alt+F12"
                                 << "Shortcut \"Ctrl+A\" is already in use by \"%entry\"." << true;
    // This row and the next rely on the bookmark and the command that capture() registers with
    // these keys. The message names the kind of owner as well as its title.
    QTest::newRow("bookmark") << Qt::Key_W << ctrlAlt << "Ctrl+Alt+F12"
                              << "Shortcut \"Ctrl+Alt+W\" is already in use by \"Work\" bookmark." << true;
    QTest::newRow("command") << Qt::Key_C << ctrlAlt << "Ctrl+Alt+F12"
                             << "Shortcut \"Ctrl+Alt+C\" is already in use by \"Count lines\" command." << true;
    // A reserved key has no owner to name, so the message ends after "in use".
    QTest::newRow("reserved") << Qt::Key_Insert << none << "Ctrl+Alt+F12" << "Shortcut \"Ins\" is already in use."
                              << true;
    // The field's own value is not reported as taken: it ends the editing like an accepted key,
    // but without a change signal.
    QTest::newRow("current value") << Qt::Key_F12 << ctrlAlt << "Ctrl+Alt+F12" << "" << false;
    QTest::newRow("escape keeps") << Qt::Key_Escape << none << "Ctrl+Alt+F12" << "" << false;
    // Plain Return ends the editing with the old value. With modifiers, as in the row further
    // down, it is an assignable key and is stored under the name Enter.
    QTest::newRow("return keeps") << Qt::Key_Return << none << "Ctrl+Alt+F12" << "" << false;
    QTest::newRow("backspace restores default") << Qt::Key_Backspace << none << "Ctrl+Alt+F11" << "" << false;
    QTest::newRow("delete clears") << Qt::Key_Delete << none << "" << "" << false;
    QTest::newRow("return with modifiers becomes enter")
        << Qt::Key_Return << int(Qt::ControlModifier | Qt::ShiftModifier) << "Ctrl+Shift+Enter" << "" << false;
    // Ignored keys differ from refused ones: no message appears, yet the editing goes on. A lone
    // modifier must be ignored, since it is the first half of a combination still being pressed.
    QTest::newRow("arrow ignored") << Qt::Key_Left << none << "Ctrl+Alt+F12" << "" << true;
    QTest::newRow("lone modifier ignored") << Qt::Key_Control << ctrl << "Ctrl+Alt+F12" << "" << true;
    QTest::newRow("lone shift ignored") << Qt::Key_Shift << int(Qt::ShiftModifier) << "Ctrl+Alt+F12" << "" << true;
}

// Presses one key in an editing field and compares the message, the value, the signal count and
// the focus with the row.
void TestKeyShortcutEdit::capture()
{
    QFETCH(Qt::Key, pressed);
    QFETCH(int, modifiers);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    QFETCH(bool, stillEditing);

    // The bookmark and the command are added for every row and before the key press, so that
    // Ctrl+Alt+W and Ctrl+Alt+C already have owners when the field looks for conflicts.
    OB::CoreObjects::bookmarks()->addBookmark(
        OB::Bookmark{QStringLiteral("Work"), OB::Path::fromString(QDir::homePath(), true), key("Ctrl+Alt+W")});
    OB::Command command;
    command.title = QStringLiteral("Count lines");
    command.code = QStringLiteral("wc -l");
    command.keyShortcut = key("Ctrl+Alt+C");
    OB::Commands::append(command);
    // Does nothing to texts without "%entry", but the lookup runs for each row and its result is
    // used unchecked, so Ctrl+A has to belong to a table entry.
    refusal.replace(QStringLiteral("%entry"), manager().findShortcut(key("Ctrl+A"))->text());

    EditWindow w(key("Ctrl+Alt+F12"));
    w.edit->setDefaultShortcut(key("Ctrl+Alt+F11"));
    QVERIFY(w.startEditing());
    // Created after the setup, so it counts only what the key press causes.
    QSignalSpy changed(w.edit, &KeyShortcutEdit::shortcutChanged);

    ModalAnswerer answerer;
    // The answer is queued before the key is sent, so it is ready whenever the message box opens.
    if (!refusal.isEmpty())
        answerer.answer(ModalAnswer::button(OB::Texts::get(OB::Texts::Id::Ok)));
    QTest::keyClick(w.edit, pressed, Qt::KeyboardModifiers(modifiers));
    QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join(u'\n')));
    if (!refusal.isEmpty()) {
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().constFirst().text, refusal);
    }

    QCOMPARE(w.edit->shortcut().toString(QKeySequence::PortableText), value);
    // One signal for a changed value, none for a kept one. Clearing with Delete and restoring with
    // Backspace count as changes: the row "delete clears" ends with an empty value and one signal.
    QCOMPARE(changed.count(), value == QLatin1String("Ctrl+Alt+F12") ? 0 : 1);
    // The message box took the window's activation; its focus widget stays.
    QCOMPARE(w.window.focusWidget() == w.edit, stillEditing);
    // Once the editing is over the field displays its value again, in the platform's native
    // spelling rather than the portable one used for the comparison above.
    if (!stillEditing) {
        QCOMPARE(w.window.focusWidget(), w.parent);
        QCOMPARE(w.edit->text(), w.edit->shortcut().toString(QKeySequence::NativeText));
    }
}

// Follows the field's text, placeholder and tooltip from rest into editing and back again by
// Escape.
void TestKeyShortcutEdit::editingTexts()
{
    EditWindow w(key("F12"));
    QCOMPARE(w.edit->text(), QStringLiteral("F12"));
    QCOMPARE(w.edit->placeholderText(), QStringLiteral("No key shortcut assigned"));
    QVERIFY(w.startEditing());
    // The old value shows again if the editing is cancelled.
    QCOMPARE(w.edit->text(), QString());
    // The text is empty now, so the placeholder becomes visible and serves as the prompt.
    QCOMPARE(w.edit->placeholderText(), QStringLiteral("Press a key combination"));
    QVERIFY(w.edit->toolTip().startsWith(QStringLiteral("Press a key combination to assign the shortcut\n")));
    // Three line breaks make four lines of help, the first of which was checked above.
    QCOMPARE(w.edit->toolTip().count(u'\n'), 3);
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(w.edit->text(), QStringLiteral("F12"));
    QCOMPARE(w.edit->toolTip(), QStringLiteral("Click to edit the key shortcut"));

    // While editing, a combination bound to an action reaches the field.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    // A new event counts as accepted, so without this line the check below would pass even if the
    // field took no notice. An accepted ShortcutOverride makes Qt deliver the key to the widget
    // instead of triggering a shortcut.
    override.ignore();
    QVERIFY(QApplication::sendEvent(w.edit, &override));
    QVERIFY(override.isAccepted());
}

// Columns: the list stored in the entry, the part that appears in fields, and the part the group
// only carries along. A sequence of several chords gets no field, because a field takes one
// combination.
void TestKeyShortcutEdit::groupKeepsSequencesWithoutField_data()
{
    QTest::addColumn<Keys>("stored");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("fixed");

    QTest::newRow("two chords after a key") << Keys{key("F3"), key("Ctrl+K, Ctrl+V")} << QStringList{"F3"}
                                            << QStringList{"Ctrl+K, Ctrl+V"};
    QTest::newRow("two chords alone") << Keys{key("Ctrl+K, Ctrl+V")} << QStringList{} << QStringList{"Ctrl+K, Ctrl+V"};
    // Alt+Return is carried along because the list has no Alt+Enter beside it;
    // groupShowsEnterForReturn() has the case where both are present and share one field.
    QTest::newRow("return without its enter") << Keys{key("F12"), key("Alt+Return")} << QStringList{"F12"}
                                              << QStringList{"Alt+Return"};
}

// Building, reading and destroying a group must leave the entry as it was; only a change made in a
// field writes the list, and then the sequences without a field have to survive.
void TestKeyShortcutEdit::groupKeepsSequencesWithoutField()
{
    QFETCH(Keys, stored);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, fixed);

    // A reference to the manager's entry, not a copy. The list is assigned directly, before the
    // spy exists, so the count starts at zero.
    Shortcut& entry = manager().m_viewFile;
    entry.customShortcuts = stored;
    QSignalSpy announced(&manager(), &ShortcutManager::shortcutsChanged);
    {
        KeyShortcutEditGroup group(&entry, nullptr);
        QStringList shown;
        for (const KeyShortcutEdit* edit : group.edits()) {
            // Empty fields are skipped, so the row "two chords alone" expects an empty list
            // whether or not the group offers a blank field.
            if (!edit->shortcut().isEmpty())
                shown.append(edit->shortcut().toString(QKeySequence::PortableText));
        }
        QCOMPARE(shown, fields);
        QStringList kept;
        for (const QKeySequence& sequence : group.fixedShortcuts())
            kept.append(sequence.toString(QKeySequence::PortableText));
        QCOMPARE(kept, fixed);
        QVERIFY(group.resetVisible());
        QCOMPARE(entry.customShortcuts, stored);
        QCOMPARE(announced.count(), 0);
    }
    // Closing the page writes nothing either.
    QCOMPARE(entry.customShortcuts, stored);

    // A user change keeps them too, after the fields' keys.
    KeyShortcutEditGroup group(&entry, nullptr);
    // The new field is appended last and is still empty. Setting its shortcut writes the whole
    // list to the entry at once.
    group.addShortcutEdit();
    group.edits().constLast()->setShortcut(key("Ctrl+F12"));
    QStringList written;
    for (const QKeySequence& sequence : std::as_const(entry.customShortcuts))
        written.append(sequence.toString(QKeySequence::PortableText));
    // For the first row this is F3, Ctrl+F12, then the sequence Ctrl+K, Ctrl+V.
    QCOMPARE(written, fields + QStringList{"Ctrl+F12"} + fixed);
    // One announcement in total: adding the blank field is not announced, setting its key is.
    QCOMPARE(announced.count(), 1);
}

// A combination with Enter and the same one with Return are shown as a single Enter field, while
// the entry goes on holding both.
void TestKeyShortcutEdit::groupShowsEnterForReturn()
{
    Shortcut& entry = manager().m_folderContent;
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(entry.defaultShortcuts, (Keys{key("Ctrl+Enter"), key("Ctrl+Return")}));
    KeyShortcutEditGroup group(&entry, nullptr);
    QCOMPARE(group.edits().size(), 1);
    QCOMPARE(group.edits().constFirst()->shortcut(), key("Ctrl+Enter"));
    QVERIFY(group.fixedShortcuts().isEmpty());
    // The group reports two shortcuts from its one field, and showing them has not copied the
    // defaults into customShortcuts.
    QCOMPARE(group.shortcuts(), entry.defaultShortcuts);
    QVERIFY(!group.resetVisible());
    QVERIFY(entry.customShortcuts.isEmpty());

    // An Enter key set by the user brings its Return twin along.
    group.edits().constFirst()->setShortcut(key("Ctrl+Shift+Enter"));
    QCOMPARE(entry.customShortcuts, (Keys{key("Ctrl+Shift+Enter"), key("Ctrl+Shift+Return")}));
    QVERIFY(group.resetVisible());
}

// Walks one entry through adding, refusing, removing, emptying and resetting. The steps build on
// each other, so their order matters.
void TestKeyShortcutEdit::groupAddRemoveAndReset()
{
    Shortcut& entry = manager().m_viewFile;
    // A copy, taken to compare with after the entry has been changed.
    const Keys defaults = entry.defaultShortcuts;
    QCOMPARE(defaults, Keys{key("F3")});
    QSignalSpy announced(&manager(), &ShortcutManager::shortcutsChanged);

    QWidget window;
    auto* group = new KeyShortcutEditGroup(&entry, &window);
    (new QVBoxLayout(&window))->addWidget(group);
    // The window must be active, or the focus check on the added field would fail.
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!group->resetVisible());
    QCOMPARE(group->edits().constFirst()->shortcut(), key("F3"));

    group->addShortcutEdit();
    QCOMPARE(group->edits().size(), 2);
    KeyShortcutEdit* added = group->edits().constLast();
    // An added field takes the focus by itself, so the key press below already finds it in
    // editing.
    QVERIFY(added->hasFocus());
    // Fields stand between the reset place and the add button.
    QCOMPARE(group->layout()->indexOf(added), 3);
    QTest::keyClick(added, Qt::Key_F12, Qt::ControlModifier);
    // The first change writes the default F3 together with the new key, since customShortcuts
    // replaces the defaults instead of extending them.
    QCOMPARE(entry.customShortcuts, (Keys{key("F3"), key("Ctrl+F12")}));
    QVERIFY(group->resetVisible());
    QCOMPARE(announced.count(), 1);

    // The entry's own other key is taken too.
    ModalAnswerer answerer;
    answerer.answer(ModalAnswer::button(OB::Texts::get(OB::Texts::Id::Ok)));
    // The accepted Ctrl+F12 ended the editing; focusing the field again starts it anew.
    added->setFocus();
    QTest::keyClick(added, Qt::Key_F3);
    QVERIFY(answerer.waitUntilDone());
    QCOMPARE(answerer.seen().value(0).text,
             QStringLiteral("Shortcut \"F3\" is already in use by \"%1\".").arg(entry.text()));

    group->removeEdit(added);
    QCOMPARE(group->edits().size(), 1);
    // The custom list is now F3, equal to the defaults though not empty, and that is enough to
    // hide the reset button.
    QCOMPARE(entry.customShortcuts, defaults);
    QVERIFY(!group->resetVisible());

    // The last field is emptied, not removed; the defaults apply again, and
    // the reset button stays until Reset.
    group->removeEdit(group->edits().constFirst());
    QCOMPARE(group->edits().size(), 1);
    QVERIFY(group->edits().constFirst()->shortcut().isEmpty());
    QVERIFY(entry.customShortcuts.isEmpty());
    QCOMPARE(entry.currentShortcuts(), defaults);
    // The button goes by the fields, not by the keys in force: the entry falls back to F3, but the
    // blank field differs from it.
    QVERIFY(group->resetVisible());

    group->resetShortcut();
    QCOMPARE(group->edits().size(), 1);
    QCOMPARE(group->edits().constFirst()->shortcut(), key("F3"));
    QCOMPARE(entry.currentShortcuts(), defaults);
    QVERIFY(!group->resetVisible());

    // Backspace in a field of the defaults restores its default.
    KeyShortcutEdit* field = group->edits().constFirst();
    // Moves the field away from its default first, so that Backspace has something to restore. The
    // group gave the field F3 as its default; the test does not set one.
    field->setShortcut(key("Ctrl+F12"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->shortcut(), key("F3"));
    QVERIFY(!group->resetVisible());
}

OB_GUI_TEST_MAIN(TestKeyShortcutEdit)

#include "tst_keyshortcutedit.moc"
