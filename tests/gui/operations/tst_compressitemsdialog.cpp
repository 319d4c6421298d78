/*
 * Checks the dialog that asks for the name, location, format and password of a new archive, along
 * with its options dialog and the task that comes out of it. Static helpers find the widgets by
 * type or by label text, and the tests type, pick and click through them, then compare
 * archiveName(), archivePath() and options(). Dialogs share the application settings, through
 * which an accepted choice reaches the next dialog. One test follows a request through the task
 * manager and opens the resulting archive with the archiver.
 */
#include "core/paths/filesystem.h"
#include "core/paths/passwordmasking.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/lineedit.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/compressitemsdialog.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/tasks/taskmanager.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "temptree.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>

using OB::CompressItemsDialog;
using OB::CompressItemsOptionsDialog;
using OB::Path;
using OB::PathInfo;
using OB::PathInfos;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Has to equal the key that the dialog itself uses: one test writes it ahead of a dialog, others
// read it after one.
const QString formatKey = QStringLiteral("CompressItemsDialog/LastArchiveFormat");
const QString historyKey = QStringLiteral("CompressItemsDialog/NameHistory");

}

class TestCompressItemsDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;

    QString file(const QString& name) const { return m_dir->path(name); }
    // Names are relative to the root of the temporary tree, as in "src/notes.txt".
    PathInfos infosOf(const QStringList& names) const
    {
        PathInfos infos;
        for (const QString& name : names)
            infos.append(OB::FileSystem::getPathInfoFromStr(file(name)));
        return infos;
    }
    Path dir(const QString& name) const { return Path::fromString(file(name), true); }

    // The base name comes without an extension; the dialog adds that of the remembered format, so
    // "notes" shows as "notes.zip" when nothing is stored. There is no parent, so the returned
    // pointer is the only owner.
    std::unique_ptr<CompressItemsDialog> makeDialog(const QString& baseName = QStringLiteral("notes"))
    {
        return std::make_unique<CompressItemsDialog>(infosOf({"src/notes.txt"}), dir("src"), dir("dst"), baseName,
                                                     nullptr);
    }
    static OB::ItemNameComboBox* nameBox(QWidget& dialog) { return dialog.findChild<OB::ItemNameComboBox*>(); }
    // The name box is a LineComboBox too, so a search by type finds both and the name box has to
    // be passed over.
    static OB::LineComboBox* formatBox(QWidget& dialog)
    {
        for (auto* box : dialog.findChildren<OB::LineComboBox*>())
            if (!qobject_cast<OB::ItemNameComboBox*>(box))
                return box;
        return nullptr;
    }
    // The default type fits the "Options..." and "Use source location" buttons; "Compress",
    // "Cancel" and "OK" need OB::PushButton named by the caller. The search goes through nested
    // children as well, so pass the options dialog itself to get its "OK". Returns null when no
    // text matches exactly.
    template <class Button = OB::LinePushButton>
    static Button* button(QWidget& dialog, const QString& text)
    {
        for (auto* candidate : dialog.findChildren<Button*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
    // The label is found by its exact text whether it is visible or not, so tests can check that
    // it is hidden. A change of its wording makes this return null.
    static OB::LineLabel* passwordNote(QWidget& dialog)
    {
        for (auto* label : dialog.findChildren<OB::LineLabel*>())
            if (label->text() == QStringLiteral("Password is not used for this format."))
                return label;
        return nullptr;
    }
    static void pickFormat(CompressItemsDialog& dialog, const QString& format)
    {
        OB::LineComboBox* box = formatBox(dialog);
        // The format has to be one that the box offers: findText() gives -1 for others, which
        // would leave the box without a choice.
        box->setCurrentIndex(box->findText(format));
    }
    // Opens the options dialog and fills it.
    static CompressItemsOptionsDialog* fillOptions(CompressItemsDialog& dialog, const QString& password,
                                                   const QString& confirmation)
    {
        // The click has to return with the options dialog still open, since the fields are filled
        // from here. On a disabled button click() does nothing, and no dialog appears.
        button(dialog, "Options...")->click();
        auto* options = dialog.findChild<CompressItemsOptionsDialog*>();
        if (!options || !options->isVisible())
            return nullptr;
        const QList<OB::LineEdit*> edits = options->findChildren<OB::LineEdit*>();
        // Relies on the order of the edits in the dialog: the password first, its confirmation
        // second.
        edits.at(0)->setText(password);
        edits.at(1)->setText(confirmation);
        return options;
    }
    // Enters the same text twice, so that the comparison of the two fields passes, and accepts.
    // Returns false if the options dialog did not open, as with a format that cannot encrypt.
    static bool setPassword(CompressItemsDialog& dialog, const QString& password)
    {
        CompressItemsOptionsDialog* options = fillOptions(dialog, password, password);
        if (!options)
            return false;
        button<OB::PushButton>(*options, "OK")->click();
        return true;
    }
    static QString passwordOf(const OB::CompressOptions& options)
    {
        return QString::fromUtf8(OB::PasswordMasking::deobfuscatePassword(options.password));
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeFile("src/notes.txt", "notes"));
        QVERIFY(m_dir->makeFile("src/more.txt", "more"));
        QVERIFY(m_dir->makeDir("dst"));
    }

    void cleanupFunction() override
    {
        // passwordReachesOnlyFormatsThatEncrypt() installs a starter that refers to one of its
        // local variables. Left in place, it would be called by a later test after that variable
        // is gone.
        OB::Operations::setTaskStarter({});
        m_dir.reset();
    }

private slots:
    void describesTheItems_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QStringList>("rows");
        // ROOT is a placeholder that describesTheItems() replaces with the path of the temporary
        // tree.
        QTest::newRow("one file") << QStringList{"src/notes.txt"} << true
                                  << QStringList{"Source name: notes.txt", "Source location: ROOT/src/"};
        QTest::newRow("several, no folder") << QStringList{"src/notes.txt", "src/more.txt"} << false
                                            << QStringList{"Source items: 2 file(s) (*.txt)"};
    }

    void describesTheItems()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, withSource);
        QFETCH(QStringList, rows);
        // An empty Path means that the items have no common source folder to offer.
        CompressItemsDialog dialog(infosOf(items), withSource ? dir("src") : Path(), dir("dst"), "notes", nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Compress to archive"));
        QCOMPARE(OB::HelpManager::findContext(&dialog), QStringLiteral("compress_items"));
        QStringList shown;
        auto* form = dialog.findChild<QFormLayout*>();
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            // Rows whose field is something else, such as an edit, give null here and are left
            // out; just the descriptive rows are compared.
            auto* value = qobject_cast<OB::ElidedLabel*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
            if (value)
                shown.append(label->text() + ": " + value->text());
        }
        rows.replaceInStrings("ROOT", m_dir->root());
        QCOMPARE(shown, rows);
        // The dialog is never shown in this test, so isVisible() would be false in both cases.
        // isVisibleTo() tells whether the button would appear along with the dialog.
        QCOMPARE(button(dialog, "Use source location")->isVisibleTo(&dialog), withSource);
        QCOMPARE(nameBox(dialog)->currentText(), QStringLiteral("notes.zip"));
        // Only the part before the extension is selected, so typing replaces "notes" and keeps
        // ".zip".
        QCOMPARE(nameBox(dialog)->lineEdit()->selectedText(), QStringLiteral("notes"));
        QStringList formats;
        for (int i = 0; i < formatBox(dialog)->count(); ++i)
            formats.append(formatBox(dialog)->itemText(i));
        // The order matters too: rememberedFormatThatIsGone() expects the first entry as the
        // fallback.
        QCOMPARE(formats, (QStringList{"7z", "bz2", "gz", "tar", "wim", "xz", "zip"}));
        QCOMPARE(formatBox(dialog)->currentText(), QStringLiteral("zip"));
    }

    // Each row types a name and may then pick a format. The last three columns are the format box,
    // the text left in the name box and the name the archive will get.
    void nameAndFormatFollowEachOther_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked");   // empty: none
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("archiveName");

        QTest::newRow("7z typed") << "backup.7z" << "" << "7z" << "backup.7z" << "backup.7z";
        QTest::newRow("other case") << "backup.ZIP" << "" << "zip" << "backup.ZIP" << "backup.ZIP";
        // "photos" is not a known format, so zip stays chosen. The name box keeps what was typed,
        // and the extension is added only in archiveName(). In the next row there is no extension
        // at all, and the name is taken as it stands.
        QTest::newRow("unknown extension") << "my.photos" << "" << "zip" << "my.photos" << "my.photos.zip";
        QTest::newRow("no extension") << "photos" << "" << "zip" << "photos" << "photos";
        // A picked format replaces a known extension, giving photos.zip and not photos.tar.zip. A
        // name without an extension gets one appended, as in the last row.
        QTest::newRow("another extension kept") << "photos.tar" << "zip" << "zip" << "photos.zip" << "photos.zip";
        QTest::newRow("picked format rewrites") << "backup.7z" << "tar" << "tar" << "backup.tar" << "backup.tar";
        QTest::newRow("picked format appended") << "backup" << "tar" << "tar" << "backup.tar" << "backup.tar";
    }

    void nameAndFormatFollowEachOther()
    {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(QString, archiveName);

        auto dialog = makeDialog();
        // Typing comes before picking, because the later of the two decides. Where nothing is
        // picked, the format box has to follow from the text alone.
        nameBox(*dialog)->setEditText(typed);
        if (!picked.isEmpty())
            pickFormat(*dialog, picked);
        QCOMPARE(formatBox(*dialog)->currentText(), format);
        QCOMPARE(nameBox(*dialog)->currentText(), name);
        QCOMPARE(dialog->archiveName(), archiveName);
        // The path is built from archiveName() and not from the text shown: "my.photos" gives
        // dst/my.photos.zip.
        QCOMPARE(dialog->archivePath(), dir("dst").childFile(archiveName));
    }

    void rememberedFormatThatIsGone()
    {
        // Stored before the dialog is built, which reads it on construction. "rar" is not among
        // the offered formats, so the box falls back to its first entry, 7z, while the proposed
        // name still takes the stored extension. As "rar" is then no known extension,
        // archiveName() adds the real one: notes.rar.7z.
        OB::CoreObjects::settings()->setValue(formatKey, "rar");
        auto dialog = makeDialog();
        QCOMPARE(formatBox(*dialog)->currentText(), QStringLiteral("7z"));
        QCOMPARE(nameBox(*dialog)->currentText(), QStringLiteral("notes.rar"));
        QCOMPARE(dialog->archiveName(), QStringLiteral("notes.rar.7z"));
    }

    void optionsOnlyForFormatsThatEncrypt_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("enabled");
        // Together the two loops cover the seven formats that the box offers.
        for (const char* format : {"7z", "zip"})
            QTest::newRow(format) << format << true;
        for (const char* format : {"bz2", "gz", "tar", "wim", "xz"})
            QTest::newRow(format) << format << false;
    }

    void optionsOnlyForFormatsThatEncrypt()
    {
        QFETCH(QString, format);
        QFETCH(bool, enabled);
        auto dialog = makeDialog();
        pickFormat(*dialog, format);
        QCOMPARE(button(*dialog, "Options...")->isEnabled(), enabled);
    }

    void optionsDialogShowsTheFormatsSettings_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("rows");
        // The first three rows are common to both formats; the last one is the setting that
        // belongs to the format alone.
        QTest::newRow("7z") << "7z" << QStringList{"Password", "Confirm", "Show password", "Encrypt structure"};
        QTest::newRow("zip") << "zip" << QStringList{"Password", "Confirm", "Show password", "Encryption method"};
    }

    void optionsDialogShowsTheFormatsSettings()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, rows);
        auto dialog = makeDialog();
        dialog->show();
        pickFormat(*dialog, format);
        QVERIFY(setPassword(*dialog, "secret"));
        // The accepted options dialog goes away through the event loop. Without waiting for that,
        // the search after the next click could find the old dialog instead of the new one.
        QTRY_VERIFY(!dialog->findChild<CompressItemsOptionsDialog*>());
        QCOMPARE(passwordOf(dialog->options()), QStringLiteral("secret"));

        // A second visit shows the password twice, masked, and what was chosen.
        button(*dialog, "Options...")->click();
        auto* options = dialog->findChild<CompressItemsOptionsDialog*>();
        QVERIFY(options);
        QCOMPARE(options->windowTitle(), QStringLiteral("Compression options"));
        QCOMPARE(OB::HelpManager::findContext(options), QStringLiteral("compress_options"));
        QStringList shown;
        auto* form = options->findChild<QFormLayout*>();
        // Needs a QLabel in front of each row of the form; a row without one would end in a null
        // pointer here.
        for (int row = 0; row < form->rowCount(); ++row)
            shown.append(qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text());
        QCOMPARE(shown, rows);
        for (OB::LineEdit* edit : options->findChildren<OB::LineEdit*>()) {
            // The confirmation is filled in as well, so accepting a second time works without
            // typing the password again.
            QCOMPARE(edit->text(), QStringLiteral("secret"));
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        }
        // The first check box is "Show password", and one click has to unmask both edits.
        options->findChildren<OB::CheckBox*>().first()->click();
        for (OB::LineEdit* edit : options->findChildren<OB::LineEdit*>())
            QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        if (format == "zip") {
            auto* methods = options->findChild<OB::LineComboBox*>();
            QCOMPARE(methods->currentText(), QStringLiteral("ZipCrypto"));
            // Index 1 is AES-256, as the comparison at the end shows.
            methods->setCurrentIndex(1);
        } else {
            // For 7z the last check box is "Encrypt structure", which starts out checked.
            auto* structure = options->findChildren<OB::CheckBox*>().last();
            QVERIFY(structure->isChecked());
            structure->setChecked(false);
        }
        button<OB::PushButton>(*options, "OK")->click();
        QCOMPARE(dialog->options().zipEncryptionMethod, format == "zip" ? QStringLiteral("AES-256") : QString());
        // With 7z the box was unchecked above, so the flag is false. The zip options have no such
        // box, and the flag keeps its initial true.
        QCOMPARE(dialog->options().encryptHeaders, format == "zip");
    }

    void mismatchedPasswordsKeepTheOptionsOpen()
    {
        auto dialog = makeDialog();
        dialog->show();
        // The two differ only in the case of the last letter, so a comparison that ignores case
        // would let them through.
        CompressItemsOptionsDialog* options = fillOptions(*dialog, "secret", "secreT");
        QVERIFY(options);
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("OK"));
        button<OB::PushButton>(*options, "OK")->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Passwords do not match."));
        QVERIFY(options->isVisible());
        // The password reaches the main dialog only when the options are accepted, so neither the
        // refused "OK" nor the cancelling below may leave one behind.
        QVERIFY(dialog->options().password.isEmpty());
        options->reject();
        QVERIFY(dialog->options().password.isEmpty());
    }

    void passwordReachesOnlyFormatsThatEncrypt()
    {
        auto dialog = makeDialog();
        dialog->show();
        QVERIFY(setPassword(*dialog, "secret"));
        QVERIFY(!passwordNote(*dialog)->isVisible());

        pickFormat(*dialog, "tar");
        // The dialog keeps the password but does not hand it out for a format that cannot encrypt.
        // Going back to zip below brings it back without typing it again.
        QVERIFY(dialog->options().password.isEmpty());
        QVERIFY(passwordNote(*dialog)->isVisible());
        QVERIFY(!button(*dialog, "Options...")->isEnabled());

        pickFormat(*dialog, "zip");
        QCOMPARE(passwordOf(dialog->options()), QStringLiteral("secret"));
        QVERIFY(!passwordNote(*dialog)->isVisible());
        QVERIFY(button(*dialog, "Options...")->isEnabled());

        // The task that the request starts gets what the dialog hands over.
        nameBox(*dialog)->setEditText("backup.tar");
        std::unique_ptr<OB::AbstractTask> started;
        // Takes the task over instead of running it, so that its options can be examined. The
        // pointer owns the task from here on.
        OB::Operations::setTaskStarter([&started](OB::AbstractTask* task, QWidget*) { started.reset(task); });
        OB::Operations::doCompressItems(infosOf({"src/notes.txt"}), dialog->archivePath(), dialog->options(),
                                        nullptr);
        // Null for any other kind of task, which the next check catches.
        auto* task = dynamic_cast<OB::TransferItemsTask*>(started.get());
        QVERIFY(task);
        QVERIFY(task->compressOptions().password.isEmpty());
    }

    void choicesAreStoredOnlyOnAcceptance_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("canceled") << false;
    }

    void choicesAreStoredOnlyOnAcceptance()
    {
        QFETCH(bool, accept);
        {
            // Lives in a scope of its own, so the first dialog is gone before the settings are
            // read and the next one is built.
            auto dialog = makeDialog();
            dialog->show();
            nameBox(*dialog)->setEditText("backup.7z");
            if (accept)
                button<OB::PushButton>(*dialog, "Compress")->click();
            else
                button<OB::PushButton>(*dialog, "Cancel")->click();
            QCOMPARE(dialog->result() == QDialog::Accepted, accept);
        }
        QSettings* settings = OB::CoreObjects::settings();
        // A missing key reads as an empty string, which is what a cancelled dialog has to leave.
        QCOMPARE(settings->value(formatKey).toString(), accept ? QStringLiteral("7z") : QString());
        auto next = makeDialog("other");
        // value(0) gives an empty string for an empty history, where at(0) would be out of range.
        QCOMPARE(nameBox(*next)->history().value(0), accept ? QStringLiteral("backup.7z") : QString());
        // The remembered format shapes the next proposal: "other" becomes other.7z after
        // acceptance and other.zip, the default, after cancelling.
        QCOMPARE(nameBox(*next)->currentText(), accept ? QStringLiteral("other.7z") : QStringLiteral("other.zip"));
    }

    void invalidNameKeepsTheDialogOpen()
    {
        auto dialog = makeDialog();
        dialog->show();
        // The colon makes the name invalid. That is found out only on "Compress", which then shows
        // a message instead of accepting.
        nameBox(*dialog)->setEditText("a:b.zip");
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("OK"));
        button<OB::PushButton>(*dialog, "Compress")->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(dialog->isVisible());
        // Holds only if the settings start without this key, so nothing that runs earlier in this
        // function may accept a dialog.
        QVERIFY(!OB::CoreObjects::settings()->contains(formatKey));
    }

    void compressButtonNeedsNameAndLocation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "a.zip" << "/tmp" << true;
        QTest::newRow("no name") << "" << "/tmp" << false;
        QTest::newRow("no location") << "a.zip" << "" << false;
        // A location has to be absolute: "/tmp" enables the button, "tmp" does not.
        QTest::newRow("relative location") << "a.zip" << "tmp" << false;
    }

    void compressButtonNeedsNameAndLocation()
    {
        QFETCH(QString, name);
        QFETCH(QString, location);
        QFETCH(bool, enabled);
        auto dialog = makeDialog();
        nameBox(*dialog)->setEditText(name);
        dialog->findChild<OB::PathLineEdit*>()->setText(location);
        QCOMPARE(button<OB::PushButton>(*dialog, "Compress")->isEnabled(), enabled);
    }

    void sourceLocationCanBeUndone()
    {
        auto dialog = makeDialog();
        auto* edit = dialog->findChild<OB::PathLineEdit*>();
        const QString before = edit->text();
        button(*dialog, "Use source location")->click();
        QCOMPARE(edit->text(), file("src") + "/");
        // The button has to change the text as an edit that can be undone. A plain
        // QLineEdit::setText() clears the undo history, and undo() would then change nothing.
        edit->undo();
        QCOMPARE(edit->text(), before);
    }

    void passwordProtected7zThroughTheTaskMonitor()
    {
        QWidget area;
        // The layout installs itself on the area, which owns it. The area is declared before the
        // manager and so outlives it.
        new QHBoxLayout(&area);
        OB::TaskManager manager(&area, nullptr);
        QWidget asking;
        asking.show();
        OB::Operations::compressItems(infosOf({"src/notes.txt"}), dir("src"), dir("dst"), &asking);
        auto* dialog = asking.findChild<CompressItemsDialog*>();
        QVERIFY(dialog);
        // Typing the extension switches the format to 7z before the options are opened. Their
        // default then encrypts the structure, on which the last check depends.
        nameBox(*dialog)->setEditText("locked.7z");
        QVERIFY(setPassword(*dialog, "let me in"));
        QSignalSpy accepted(dialog, &QDialog::accepted);
        button<OB::PushButton>(*dialog, "Compress")->click();
        QCOMPARE(accepted.count(), 1);
        // The compression is still to finish when the click returns. The event loop runs while
        // waiting, for at most 30 seconds.
        QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));

        const QString archive = file("dst/locked.7z");
        QVERIFY(OB::FileSystem::isFile(archive));
        QByteArray output;
        // The password holds blanks and is passed together with its switch as one argument.
        QCOMPARE(OB::Test::runArchiver({"t", "-plet me in", archive}, m_dir->root(), &output), 0);
        // -so sends the extracted file to standard output, so its content can be compared
        // directly.
        QCOMPARE(OB::Test::runArchiver({"x", "-plet me in", "-so", archive, "notes.txt"}, m_dir->root(), &output),
                 0);
        QCOMPARE(output, QByteArray("notes"));
        QVERIFY(OB::Test::runArchiver({"t", "-pwrong", archive}, m_dir->root()) != 0);
        // The structure is encrypted too: not even the names show without it.
        QVERIFY(OB::Test::runArchiver({"l", "-pwrong", archive}, m_dir->root()) != 0);
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        CompressItemsDialog dialog(infosOf({"src/notes.txt", "src/more.txt"}), dir("src"), dir("dst"), "src",
                                   nullptr);
        dialog.show();
        // Has to come before tar is picked, since tar disables the options button. A password
        // combined with tar is what makes the note visible, so the picture and the checks below
        // include it.
        QVERIFY(setPassword(dialog, "secret"));
        pickFormat(dialog, "tar");
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Showing the note posts a request for a new layout. It is handled now, so that the
        // picture and the geometry below are up to date.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(dialog.grab(), QStringLiteral("compressitemsdialog"), look));
        const QRect inside = dialog.rect();
        for (QWidget* widget : std::initializer_list<QWidget*>{nameBox(dialog), formatBox(dialog),
                                                               button(dialog, "Options..."), passwordNote(dialog),
                                                               button<OB::PushButton>(dialog, "Compress")}) {
            // A widget's own position is relative to its parent, which need not be the dialog, so
            // its corner is mapped to the dialog's coordinates.
            const QRect area(widget->mapTo(&dialog, QPoint()), widget->size());
            QVERIFY2(inside.contains(area), widget->metaObject()->className());
        }
        // The bare text width, without frame or arrow, is the least that the box needs to show
        // "zip".
        QVERIFY(formatBox(dialog)->width() >= QFontMetrics(dialog.font()).horizontalAdvance("zip"));

        // With tar still chosen the button would be disabled, and the click would open nothing.
        pickFormat(dialog, "zip");
        button(dialog, "Options...")->click();
        auto* options = dialog.findChild<CompressItemsOptionsDialog*>();
        QVERIFY(options);
        QVERIFY(QTest::qWaitForWindowExposed(options));
        QVERIFY(OB::Test::keepGrab(options->grab(), QStringLiteral("compressitemsoptionsdialog"), look));
    }
};

OB_GUI_TEST_MAIN(TestCompressItemsDialog)

#include "tst_compressitemsdialog.moc"
