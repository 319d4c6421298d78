/*
 * Drives the copy and move dialog through its own widgets and compares what it shows, accepts and
 * remembers. A test builds the dialog from items of a temporary tree, finds the name box, target
 * edit and default button by type, types into them and clicks. Acceptance may raise message boxes,
 * so their answers are queued before the click; afterwards result(), targetName() and targetDir()
 * are read. The name history and the width outlive a dialog in the shared settings, which is why
 * some tests open a second dialog to see what the first one left.
 */
#include "core/paths/filesystem.h"
#include "core/services/translator.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/linetoolbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/basetaskdialog.h"
#include "gui/operations/copymovedialog.h"
#include "gui/operations/pathlineedit.h"
#include "gui/operations/targetdireditwidget.h"

#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

using OB::CopyMoveDialog;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Translates a single text in a single context. For other texts it returns a null string, on which
// Qt goes on to the next translator and finally to the source text.
class FolderTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "OB::TargetDirEditWidget") == 0 && qstrcmp(source, "Change target folder") == 0)
            return QStringLiteral("Changer de dossier");
        return QString();
    }
    // QTranslator reports itself empty while no file is loaded, and Qt sends no language change
    // for an empty translator. Without this override the open dialog would not hear of the new
    // language.
    bool isEmpty() const override { return false; }
};

}

class TestCopyMoveDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Set by initFunction and released by cleanupFunction. The helpers below dereference it, so
    // they work between those two calls; the data functions therefore hold tree-relative names or
    // a ROOT placeholder.
    std::unique_ptr<OB::Test::TempTree> m_dir;

    QString file(const QString& name) const { return m_dir->path(name); }
    PathInfo infoOf(const QString& name) const { return OB::FileSystem::getPathInfoFromStr(file(name)); }
    PathInfos infosOf(const QStringList& names) const
    {
        PathInfos infos;
        for (const QString& name : names)
            infos.append(infoOf(name));
        return infos;
    }

    // Rests on the dialog having one box of this type: findChild returns the first match in the
    // object tree, and null when there is none.
    static OB::ItemNameComboBox* nameBox(CopyMoveDialog& dialog)
    {
        return dialog.findChild<OB::ItemNameComboBox*>();
    }
    static OB::PathLineEdit* targetEdit(CopyMoveDialog& dialog) { return dialog.findChild<OB::PathLineEdit*>(); }
    // Goes by the default flag and not by the text, because the text is "Copy" or "Move" depending
    // on the dialog and is itself compared by a test.
    static OB::PushButton* acceptButton(CopyMoveDialog& dialog)
    {
        for (auto* button : dialog.findChildren<OB::PushButton*>())
            if (button->isDefault())
                return button;
        return nullptr;
    }
    // The form's labels and values, one "label: value" per row.
    static QStringList rows(CopyMoveDialog& dialog)
    {
        // Without a form the loop condition is false at once and the list comes back empty, so a
        // comparison with expected rows fails instead of crashing.
        auto* form = dialog.findChild<QFormLayout*>();
        QStringList rows;
        for (int row = 0; form && row < form->rowCount(); ++row) {
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            const auto* labelWidget = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
            QString value;
            // A value is read from elided labels alone. A row with an editor keeps an empty value
            // and comes out as "Target name: ", with the space after the colon.
            if (const auto* fieldLabel = field ? qobject_cast<OB::ElidedLabel*>(field->widget()) : nullptr)
                value = fieldLabel->text();
            rows.append((labelWidget ? labelWidget->text() : QString()) + ": " + value);
        }
        return rows;
    }

protected:
    // The row expectations depend on this layout: "u" holds two .txt files and a folder, "v" one
    // .txt file, and "dst" is an existing empty target.
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeFile("u/report.txt", "r"));
        QVERIFY(m_dir->makeFile("u/notes.txt", "n"));
        QVERIFY(m_dir->makeDir("u/pics"));
        QVERIFY(m_dir->makeFile("v/other.txt", "o"));
        QVERIFY(m_dir->makeDir("dst"));
    }

    void cleanupFunction() override
    {
        // Drops the tree with whatever a test made in it, such as the folder "made", so that
        // initFunction starts again from the layout above.
        m_dir.reset();
    }

private slots:
    void describesWhatGoesWhere_data()
    {
        // "rows" lists the source rows alone; the test appends the two target rows. "withSource"
        // chooses between passing "u" as the source folder and passing a null path.
        QTest::addColumn<bool>("move");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("button");

        // The selection covers "report" without ".txt", so typing replaces the base name and
        // leaves the extension.
        QTest::newRow("one file") << false << QStringList{"u/report.txt"} << true << "Copy item"
                                  << QStringList{"Source name: report.txt", "Source location: ROOT/u/"}
                                  << "report.txt" << "report" << "Copy";
        // Folders are counted apart from files: one folder, two files that share an extension.
        // With a folder among the items the name pattern is "*.*", of which the first "*" is
        // selected.
        QTest::newRow("several, moved") << true << QStringList{"u/report.txt", "u/notes.txt", "u/pics"} << true
                                        << "Move items"
                                        << QStringList{"Source items: 1 folder(s), 2 file(s) (*.txt)",
                                                       "Source location: ROOT/u/"}
                                        << "*.*" << "*" << "Move";
        // The items come from "u" and "v", so no source folder is passed and the location reads
        // "multiple folders". Both are .txt files, hence the narrower pattern "*.txt".
        QTest::newRow("different folders") << true << QStringList{"u/report.txt", "v/other.txt"} << false
                                           << "Move items"
                                           << QStringList{"Source items: 2 file(s) (*.txt)",
                                                          "Source location: multiple folders"}
                                           << "*.txt" << "*" << "Move";
        // A folder name without a dot is selected as a whole.
        QTest::newRow("one folder") << false << QStringList{"u/pics"} << true << "Copy item"
                                    << QStringList{"Source name: pics", "Source location: ROOT/u/"} << "pics"
                                    << "pics" << "Copy";
    }

    void describesWhatGoesWhere()
    {
        QFETCH(bool, move);
        QFETCH(QStringList, items);
        QFETCH(bool, withSource);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        QFETCH(QString, name);
        QFETCH(QString, selected);
        QFETCH(QString, button);

        CopyMoveDialog dialog(move, infosOf(items), withSource ? Path::fromString(file("u"), true) : Path(),
                              Path::fromString(file("dst"), true), nullptr);
        QCOMPARE(dialog.windowTitle(), title);
        // Puts the real root into the expected text: "Source location: ROOT/u/" becomes the tree's
        // own path followed by "/u/".
        rows.replaceInStrings("ROOT", m_dir->root());
        // These two rows hold editors, for which the rows helper gives no value.
        rows.append({"Target name: ", "Target location: "});
        // The fetched variable "rows" hides the helper of the same name, so the helper needs the
        // class name in front.
        QCOMPARE(TestCopyMoveDialog::rows(dialog), rows);
        QCOMPARE(nameBox(dialog)->currentText(), name);
        QCOMPARE(nameBox(dialog)->lineEdit()->selectedText(), selected);
        // The folder is shown with a trailing slash although the path was built from text without
        // one.
        QCOMPARE(targetEdit(dialog)->text(), file("dst") + "/");
        QCOMPARE(acceptButton(dialog)->text(), button);
        QVERIFY(acceptButton(dialog)->isEnabled());
        // The target folder is part of the answer and stays null until the dialog has been
        // accepted.
        QVERIFY(dialog.targetDir().isNull());
    }

    void acceptingNeedsANameAndAnAbsoluteTarget_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("enabled");
        // The tilde form counts as absolute, while "tmp/x" below does not.
        QTest::newRow("home") << "a" << "~/x" << true;
        QTest::newRow("absolute") << "a" << "/tmp/x" << true;
        QTest::newRow("relative") << "a" << "tmp/x" << false;
        QTest::newRow("no target") << "a" << "" << false;
        QTest::newRow("no name") << "" << "/tmp/x" << false;
        // Blanks are enough for the button, unlike the empty name above. What they mean is settled
        // on acceptance, where they keep the items' names.
        QTest::newRow("blanks") << "   " << "/tmp/x" << true;
    }

    void acceptingNeedsANameAndAnAbsoluteTarget()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(bool, enabled);
        // Both folders are null, so name and target come from the edits below and the button has
        // to follow those edits.
        CopyMoveDialog dialog(false, infosOf({"u/report.txt"}), Path(), Path(), nullptr);
        nameBox(dialog)->setEditText(name);
        targetEdit(dialog)->setText(target);
        QCOMPARE(acceptButton(dialog)->isEnabled(), enabled);
    }

    void acceptanceChecksNameAndFolder_data()
    {
        // "answers" are button captions in the order the boxes appear. "targetName" is compared
        // with the dialog's answer on acceptance; refused rows leave it empty.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("targetName");

        QTest::newRow("name kept") << "report.txt" << "dst" << QStringList() << true << "report.txt";
        // The name is trimmed to nothing, which is accepted and leaves targetName() empty. Such an
        // answer adds no entry to the name history.
        QTest::newRow("blanks keep the names") << "   " << "dst" << QStringList() << true << "";
        QTest::newRow("trimmed") << "  new.txt " << "dst" << QStringList() << true << "new.txt";
        QTest::newRow("question mark") << "a?.txt" << "dst" << QStringList{"OK"} << false << "";
        QTest::newRow("colon") << "a:b" << "dst" << QStringList{"OK"} << false << "";
        // Two levels are missing, and one "Yes" has to create both of them.
        QTest::newRow("missing folder made") << "report.txt" << "made/deeper" << QStringList{"Yes"} << true
                                             << "report.txt";
        QTest::newRow("missing folder declined") << "report.txt" << "made" << QStringList{"No"} << false << "";
    }

    void acceptanceChecksNameAndFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(QStringList, answers);
        QFETCH(bool, accepted);
        QFETCH(QString, targetName);

        {
            // The block destroys this dialog before the next one is built, so the history checked
            // at the end can come only from what was stored.
            CopyMoveDialog dialog(false, infosOf({"u/report.txt"}), Path(), Path::fromString(file(target), true),
                                  nullptr);
            nameBox(dialog)->setEditText(name);
            dialog.show();
            ModalAnswerer answerer;
            // as_const keeps the loop from detaching, and so copying, the shared list.
            for (const QString& answer : std::as_const(answers))
                answerer.answer(ModalAnswer::button(answer));
            acceptButton(dialog)->click();
            // Fails with the answerer's own messages when an expected box did not come or was not
            // answered as planned.
            QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
            QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
            // A refused dialog stays open, with the name still as typed, so that the user can
            // correct it.
            QCOMPARE(dialog.isVisible(), !accepted);
            if (accepted) {
                QCOMPARE(dialog.targetName(), targetName);
                QCOMPARE(dialog.targetDir(), Path::fromString(file(target), true));
                QVERIFY(OB::FileSystem::isDir(file(target)));
            } else {
                // Declining must leave no folder behind. "made" is missing from the initial tree,
                // so the check holds for the other refused rows too.
                QVERIFY(!OB::FileSystem::exists(file("made")));
                QCOMPARE(nameBox(dialog)->currentText(), name);
            }
        }
        // The name history of the next dialog holds the name only when it was accepted.
        CopyMoveDialog next(true, infosOf({"u/notes.txt"}), Path(), Path(), nullptr);
        // value(0) is an empty string when there is no history. Typing "  new.txt " has to give
        // "new.txt" here; refused and blank names have to give nothing.
        const QStringList history = nameBox(next)->history();
        QCOMPARE(history.value(0), accepted && !targetName.isEmpty() ? targetName : QString());
    }

    // The target check waits for the disk with the event loop running; a
    // dialog closed meanwhile (and deleted with it) ends the acceptance.
    void closedWhileTheTargetIsCheckedAcceptsNothing()
    {
        // On the heap, because WA_DeleteOnClose makes Qt delete the dialog; a local one would be
        // destroyed twice.
        auto* dialog = new CopyMoveDialog(false, infosOf({"u/report.txt"}), Path(),
                                          Path::fromString(file("dst"), true), nullptr);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The spies keep their own counts, so they can still be read when the dialog is gone.
        QSignalSpy accepted(dialog, &QDialog::accepted);
        QSignalSpy destroyed(dialog, &QObject::destroyed);
        dialog->show();
        // A zero timer fires as soon as an event loop runs, which here is the one that waits for
        // the target check inside the click. It has to be started before the click for that
        // reason.
        QTimer::singleShot(0, dialog, &QDialog::close);
        acceptButton(*dialog)->click();
        // The dialog may be deleted by now, so its pointer is not used again. Deletion on close is
        // deferred to the event loop, which this macro keeps running until the signal has come.
        QTRY_COMPARE(destroyed.count(), 1);
        QCOMPARE(accepted.count(), 0);
    }

    void changeButtonEmptiesTheTarget()
    {
        CopyMoveDialog dialog(false, infosOf({"u/report.txt"}), Path(), Path::fromString(file("dst"), true),
                              nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(acceptButton(dialog)->isEnabled());
        // Searched below the target widget, so that a tool button elsewhere in the dialog cannot
        // be taken for it.
        auto* button = dialog.findChild<OB::TargetDirEditWidget*>()->findChild<OB::LineToolButton*>();
        QCOMPARE(button->toolTip(), QStringLiteral("Change target folder"));
        button->click();
        QVERIFY(targetEdit(dialog)->text().isEmpty());
        QVERIFY(!acceptButton(dialog)->isEnabled());
        QVERIFY(!button->underMouse());

        // The tool tip follows the language while the dialog is open.
        FolderTranslator french;
        // The tool tip is compared right after this call with no event loop run in between, so the
        // new language has to reach the button within the call.
        QCoreApplication::installTranslator(&french);
        QCOMPARE(button->toolTip(), QStringLiteral("Changer de dossier"));
        // With the translator removed, the lookup falls back to the source text, and the tool tip
        // has to follow that change as well.
        QCoreApplication::removeTranslator(&french);
        QCOMPARE(button->toolTip(), QStringLiteral("Change target folder"));
    }

    void taskDialogsShareOneWidth()
    {
        int chosen = 0;
        {
            CopyMoveDialog dialog(false, infosOf({"u/report.txt"}), Path(), Path(), nullptr);
            dialog.show();
            // The offset makes the width differ from the one the dialog opened with, so a match
            // below cannot come from a common default.
            chosen = dialog.width() + 123;
            dialog.resize(chosen, dialog.height());
        }
        // A task dialog with another name has to open at the width left by the copy dialog, which
        // shows that the width is not kept per dialog name.
        OB::BaseTaskDialog other(QStringLiteral("extract_items"), nullptr);
        QCOMPARE(other.width(), chosen);
        QVERIFY(OB::CoreObjects::settings()->contains(QStringLiteral("OB::BaseDialog/Size")));
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        // Also provides the variable "look", whose scale and identity are used below.
        OB_TAKE_LOOK();
        CopyMoveDialog dialog(true, infosOf({"u/report.txt", "u/notes.txt", "u/pics"}),
                              Path::fromString(file("u"), true), Path::fromString(file("dst"), true), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delivers pending layout requests now, so that the picture and the positions below show
        // the finished layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("copymovedialog"), look));

        // Every control inside the window and tall enough for its text.
        const QRect inside = dialog.rect();
        const QFontMetrics metrics(dialog.font());
        // The casts give the list one element type; the three helpers return different widget
        // classes.
        for (QWidget* widget : {static_cast<QWidget*>(nameBox(dialog)), static_cast<QWidget*>(targetEdit(dialog)),
                                static_cast<QWidget*>(acceptButton(dialog))}) {
            // A widget's own position is relative to its parent, which may be a nested container.
            // mapTo turns its top left corner into dialog coordinates, which can be compared with
            // the dialog's rectangle.
            const QRect area(widget->mapTo(&dialog, QPoint()), widget->size());
            QVERIFY2(inside.contains(area), widget->metaObject()->className());
            QVERIFY(widget->height() >= metrics.height());
        }
        QVERIFY(acceptButton(dialog)->width() >= metrics.horizontalAdvance(acceptButton(dialog)->text()));
    }
};

// The test class is declared in a .cpp file, so its meta-object code has to be included after it,
// as the last line does.
OB_GUI_TEST_MAIN(TestCopyMoveDialog)

#include "tst_copymovedialog.moc"
