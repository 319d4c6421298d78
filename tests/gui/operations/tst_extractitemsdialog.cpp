/*
 * Drives the dialog that asks where to extract an archive, from its summary of the contents to the
 * files on disk. Most tests pack a real archive inside the temporary tree m_dir, open the dialog
 * on it and read or press its widgets through the static helpers. The listing arrives only once
 * the event loop runs, so tests that need the contents wait for the summary first. Answers to
 * modal questions are queued before the step that opens them. Some tests go on through the task
 * manager to a finished extraction, and one runs itself again as a child process to be ended by a
 * signal.
 */
#include "core/paths/filesystem.h"
#include "core/services/corepreferences.h"
#include "gui/app/crashreporting.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/formwidget.h"
#include "gui/foundation/helpmanager.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/linepushbutton.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/extractitemsdialog.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"
#include "gui/tasks/taskmanager.h"

#include "archivertesthelpers.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "temptree.h"
#include "testprogram.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>

#include <algorithm>
#include <cstdlib>

using OB::ExtractItemsDialog;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Notes the parent of every dialog shown while it lives.
class DialogParentWatcher : public QObject
{
public:
    // A filter on the application object sees the events of its widgets, so dialogs made deep
    // inside other code are noticed too. The destructor takes it off again.
    DialogParentWatcher() { qApp->installEventFilter(this); }
    ~DialogParentWatcher() override { qApp->removeEventFilter(this); }
    QList<QWidget*> parents;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A dialog shown twice is noted twice, and one without a parent adds a null entry.
        // Returning false lets the event go on to its receiver.
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                parents.append(dialog->parentWidget());
        return false;
    }
};

}

class TestExtractItemsDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;

    QString file(const QString& name) const { return m_dir->path(name); }
    // The flag says whether the path is a folder: false here, true in dir. With it, dir can also
    // name a folder that does not exist yet, as targetFolder needs.
    Path archive(const QString& name) const { return Path::fromString(file(name), false); }
    Path dir(const QString& name) const { return Path::fromString(file(name), true); }

    // An archive of the given entries, made by the archiver from a folder
    // that holds them; a name ending in '/' is a folder.
    void makeArchive(const QString& name, const QStringList& entries)
    {
        QVERIFY(m_dir->makeDir("packing"));
        for (const QString& entry : entries) {
            if (entry.endsWith('/'))
                QVERIFY(m_dir->makeDir("packing/" + entry));
            else
                QVERIFY(m_dir->makeFile("packing/" + entry, "12345"));
        }
        // Entries are given relative to the packing folder, so the archive holds "a/b.txt" and not
        // "packing/a/b.txt". Each file has five bytes, which the expected sizes build on.
        QStringList arguments{"a", "-tzip", file(name)};
        arguments += entries;
        QCOMPARE(OB::Test::runArchiver(arguments, file("packing")), 0);
        // The source folder goes away, so that the next archive made in the same tree does not
        // start with old entries.
        QVERIFY(OB::FileSystem::forceDeletePath(file("packing")));
    }

    static QString rowValue(QWidget& dialog, const QString& label)
    {
        // Rows are found by the text of their label. The result is the text of the field, an empty
        // string when the field is no kind of label, and "(no row)" when no label matches, so that
        // a failed comparison tells these apart.
        auto* form = dialog.findChild<QFormLayout*>();
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
            auto* labelWidget = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
            if (!labelWidget || labelWidget->text() != label)
                continue;
            QWidget* field = form->itemAt(row, QFormLayout::FieldRole)->widget();
            if (auto* elided = qobject_cast<OB::ElidedLabel*>(field))
                return elided->text();
            auto* value = qobject_cast<QLabel*>(field);
            return value ? value->text() : QString();
        }
        return QStringLiteral("(no row)");
    }
    static OB::PathLineEdit* targetEdit(QWidget& dialog) { return dialog.findChild<OB::PathLineEdit*>(); }
    static OB::PushButton* extractButton(QWidget& dialog)
    {
        // Picked by its caption, since the dialog may hold other push buttons; null when none
        // matches.
        for (auto* button : dialog.findChildren<OB::PushButton*>())
            if (button->text() == QStringLiteral("Extract"))
                return button;
        return nullptr;
    }
    static OB::CheckBox* subfolderBox(QWidget& dialog) { return dialog.findChild<OB::CheckBox*>(); }
    static bool waitForSummary(QWidget& dialog)
    {
        // The row shows "..." until the archive has been listed. qWaitFor keeps the event loop
        // running meanwhile, which the listing needs to get anywhere.
        return QTest::qWaitFor([&dialog] { return rowValue(dialog, "Uncompressed size") != "..."; },
                               OB::Test::waitTimeoutMs);
    }
    // Clicks Extract with the answers given; whether the dialog was accepted.
    static bool clickExtract(ExtractItemsDialog& dialog, const QStringList& answers, QList<OB::Test::SeenModal>* seen)
    {
        // The answers are queued before the click, because a question can open while click() is
        // still running and nothing after it would be reached.
        ModalAnswerer answerer;
        for (const QString& answer : answers)
            answerer.answer(ModalAnswer::button(answer));
        extractButton(dialog)->click();
        const bool done = answerer.waitUntilDone();
        if (seen)
            *seen = answerer.seen();
        // A dialog that stays open has not been accepted, so its result gives false here even when
        // every question was answered.
        return done && dialog.result() == QDialog::Accepted;
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
    }

    void cleanupFunction() override
    {
        m_dir.reset();
    }

private slots:
    void summarizesTheArchive_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("size");

        // "Items" counts the top level only, a and d.txt, while "Content" counts everything:
        // folders a and a/b, files c.txt and d.txt. Two files of five bytes make 10.
        QTest::newRow("folders and files") << QStringList{"a/", "a/b/", "a/b/c.txt", "d.txt"}
                                           << "1 folder(s), 1 file(s)" << "2 folder(s), 2 file(s)" << qint64(10);
        // No folder is listed here. The direct parent of the file, a/b, is counted in the content,
        // but a above it is not; the top level still shows one folder, a.
        QTest::newRow("folders implied") << QStringList{"a/b/c.txt"} << "1 folder(s)" << "1 folder(s), 1 file(s)"
                                         << qint64(5);
        QTest::newRow("empty") << QStringList{} << "empty" << "empty" << qint64(0);
    }

    void summarizesTheArchive()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, items);
        QFETCH(QString, content);
        QFETCH(qint64, size);

        if (entries.isEmpty()) {
            // The archiver makes no empty zip: its end record alone is one.
            QVERIFY(m_dir->makeFile("x.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')));
        } else {
            makeArchive("x.zip", entries);
        }
        QVERIFY(m_dir->makeDir("dst"));
        ExtractItemsDialog dialog(archive("x.zip"), dir("dst"), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Extract from archive"));
        QCOMPARE(OB::HelpManager::findContext(&dialog), QStringLiteral("extract_items"));
        // Nothing has run the event loop since the dialog was built, so the placeholder must still
        // be there.
        QCOMPARE(rowValue(dialog, "Items"), QStringLiteral("..."));
        QCOMPARE(rowValue(dialog, "Archive"), file("x.zip"));
        dialog.show();
        QVERIFY(waitForSummary(dialog));
        QCOMPARE(rowValue(dialog, "Items"), items);
        QCOMPARE(rowValue(dialog, "Content"), content);
        QCOMPARE(rowValue(dialog, "Uncompressed size"), OB::CorePreferences::formatSize(size));
        QCOMPARE(targetEdit(dialog)->text(), file("dst") + "/");
        // The whole path is selected at the start, so typing replaces it.
        QCOMPARE(targetEdit(dialog)->selectedText(), file("dst") + "/");
        QVERIFY(subfolderBox(dialog)->isChecked());
    }

    void summaryCountsListedFoldersAndParentsOfFiles()
    {
        // Items are made by hand and given straight to summarize, which allows a listing with
        // chosen gaps, without the archiver.
        const auto item = [](const char* path, qint64 size) {
            OB::ArchiveItem item;
            item.path = QString::fromUtf8(path);
            item.size = size;
            return item;
        };
        // x/y/ is neither listed nor the parent of a file: it is not counted.
        const ExtractItemsDialog::Summary summary =
            ExtractItemsDialog::summarize({item("x/y/z/", 0), item("q.txt", 7), item("x/f", 3)});
        // The top level has x and q.txt. The folders counted in the content are x/y/z, which is
        // listed, and x, the parent of x/f; the files are q.txt and x/f, with 7 + 3 = 10 bytes.
        QCOMPARE(summary.items, QStringLiteral("1 folder(s), 1 file(s)"));
        QCOMPARE(summary.content, QStringLiteral("2 folder(s), 2 file(s)"));
        QCOMPARE(summary.size, OB::CorePreferences::formatSize(10));
    }

    void targetFolder_data()
    {
        QTest::addColumn<bool>("subfolder");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("result");   // empty: stays open
        // Paths that must not exist afterwards, which shows that nothing was made on the way.
        QTest::addColumn<QStringList>("absent");

        // The subfolder is named after the archive: photos.zip gives photos.
        QTest::newRow("subfolder made") << true << "dst" << QStringList() << "dst/photos" << QStringList();
        QTest::newRow("existing subfolder used") << true << "has" << QStringList() << "has/photos" << QStringList();
        QTest::newRow("target itself") << false << "dst" << QStringList() << "dst" << QStringList{"dst/photos"};
        // One "Yes" covers the whole missing chain: new, deeper inside it, and then the subfolder.
        QTest::newRow("missing target made") << true << "new/deeper" << QStringList{"Yes"} << "new/deeper/photos"
                                             << QStringList();
        // After "No" not even the first missing folder may be made, and the dialog stays open for
        // another choice.
        QTest::newRow("creation declined") << true << "new" << QStringList{"No"} << "" << QStringList{"new"};
        QTest::newRow("declined, no subfolder") << false << "new" << QStringList{"No"} << "" << QStringList{"new"};
    }

    void targetFolder()
    {
        QFETCH(bool, subfolder);
        QFETCH(QString, target);
        QFETCH(QStringList, answers);
        QFETCH(QString, result);
        QFETCH(QStringList, absent);

        makeArchive("photos.zip", {"p.jpg"});
        QVERIFY(m_dir->makeDir("dst"));
        // The file makes has/photos exist beforehand. It is read again at the end, as using an
        // existing subfolder must leave what is in it alone.
        QVERIFY(m_dir->makeFile("has/photos/kept", "k"));
        ExtractItemsDialog dialog(archive("photos.zip"), dir(target), nullptr);
        dialog.show();
        subfolderBox(dialog)->setChecked(subfolder);
        const bool accepted = clickExtract(dialog, answers, nullptr);
        QCOMPARE(accepted, !result.isEmpty());
        // The dialog is either accepted and closed or still visible for another try.
        QCOMPARE(dialog.isVisible(), result.isEmpty());
        if (accepted) {
            QCOMPARE(dialog.targetDirPath(), dir(result));
            // The folder has to be on disk as soon as the dialog is accepted.
            QVERIFY(OB::FileSystem::isDir(file(result)));
        }
        for (const QString& name : absent)
            QVERIFY2(!OB::FileSystem::exists(file(name)), qPrintable(name));
        QCOMPARE(m_dir->read("has/photos/kept"), QByteArray("k"));
    }

    void subfolderOnAReadOnlyVolume()
    {
        OB::Test::SmallVolume volume;
        // Mounting a volume is not possible everywhere, so the test is skipped with the reason
        // instead of failing.
        if (!volume.isMounted())
            OB_SKIP_WITHOUT_MOUNT(volume.reason());
        QVERIFY(volume.remountReadOnly());
        makeArchive("photos.zip", {"p.jpg"});
        // The archive lies in the ordinary tree and only the target is read-only, so making the
        // subfolder is the step that fails. The subfolder box is left as it starts, checked.
        ExtractItemsDialog dialog(archive("photos.zip"), Path::fromString(volume.root(), true), nullptr);
        dialog.show();
        QList<OB::Test::SeenModal> seen;
        // "OK" closes the error message, not the dialog, which must remain open and unaccepted.
        QVERIFY(!clickExtract(dialog, {"OK"}, &seen));
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().text.startsWith(QStringLiteral("Folder cannot be created.")), qPrintable(seen.first().text));
        QVERIFY(dialog.isVisible());
        QVERIFY(!OB::FileSystem::exists(volume.path("photos")));
    }

    void passwordIsAskedOverTheDialog()
    {
        QVERIFY(m_dir->makeFile("packing/inner/x.txt", "x"));
        // With -mhe=on the archiver encrypts the names as well, so the password is needed just to
        // list the archive and the question comes without Extract being pressed.
        QCOMPARE(OB::Test::runArchiver({"a", "-psecret", "-mhe=on", file("locked.7z"), "inner"}, file("packing")),
                 0);
        ExtractItemsDialog dialog(archive("locked.7z"), dir("packing"), nullptr);
        // The listing waits for the event loop: the prompt comes after this.
        dialog.show();
        // Created after show(), so that the dialog's own appearance is not noted and the one
        // parent recorded belongs to the password prompt.
        DialogParentWatcher watcher;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::typed("secret", QDialogButtonBox::Ok));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(waitForSummary(dialog));
        QCOMPARE(watcher.parents.size(), 1);
        QCOMPARE(watcher.parents.first(), &dialog);
        QCOMPARE(rowValue(dialog, "Content"), QStringLiteral("1 folder(s), 1 file(s)"));
    }

    void sourceLocation_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("changed");
        QTest::newRow("already there") << "src" << false;
        QTest::newRow("elsewhere") << "dst" << true;
    }

    void sourceLocation()
    {
        QFETCH(QString, start);
        QFETCH(bool, changed);
        makeArchive("src/photos.zip", {"p.jpg"});
        ExtractItemsDialog dialog(archive("src/photos.zip"), dir(start), nullptr);
        OB::PathLineEdit* edit = targetEdit(dialog);
        auto* button = dialog.findChild<OB::LinePushButton*>();
        QCOMPARE(button->text(), QStringLiteral("Use source location"));
        button->click();
        QCOMPARE(edit->text(), file("src") + "/");
        // Setting the path that is already there must add no undo step. From dst the change to src
        // can be undone, which brings back "dst/".
        QCOMPARE(edit->isUndoAvailable(), changed);
        if (changed) {
            edit->undo();
            QCOMPARE(edit->text(), file(start) + "/");
        }
        // Without a target there is nowhere to extract to, so the button must be disabled.
        edit->setText(QString());
        QVERIFY(!extractButton(dialog)->isEnabled());
    }

    void extractionThroughTheTaskMonitor()
    {
        makeArchive("photos.zip", {"a/", "a/b.txt", "c d.txt"});
        QVERIFY(m_dir->makeDir("dst"));
        QWidget area;
        new QHBoxLayout(&area);
        // Declared after the area it is given, so the manager is destroyed first.
        OB::TaskManager manager(&area, nullptr);
        QWidget asking;
        asking.show();
        OB::Operations::extractItems({OB::FileSystem::getPathInfoFromStr(file("photos.zip"))}, dir("dst"), &asking);
        // extractItems returns with the dialog still open, and the dialog is found as a child of
        // the widget passed as its parent.
        auto* dialog = asking.findChild<ExtractItemsDialog*>();
        QVERIFY(dialog);
        QVERIFY(waitForSummary(*dialog));
        // The spy has to exist before the click, which emits the signal at once.
        QSignalSpy accepted(dialog, &QDialog::accepted);
        extractButton(*dialog)->click();
        QCOMPARE(accepted.count(), 1);
        // The files are written by a task that outlives the dialog, so they are read only after no
        // task is left.
        QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));
        QCOMPARE(m_dir->read("dst/photos/a/b.txt"), QByteArray("12345"));
        QCOMPARE(m_dir->read("dst/photos/c d.txt"), QByteArray("12345"));
    }

    void wrongPasswordIsAskedAgain_data()
    {
        QTest::addColumn<QString>("second"); // empty: the second question is cancelled
        QTest::newRow("right the second time") << "Open-88";
        QTest::newRow("cancelled the second time") << "";
    }

    // A zip with a password, extracted as a user does, with a wrong password
    // first: "Wrong password" and the question again; on disk the file
    // whole, or, when the user gives up, no folder left behind.
    void wrongPasswordIsAskedAgain()
    {
        QFETCH(QString, second);
        QByteArray content;
        // A pattern that repeats every 256 bytes, for example i = 20 gives 260 & 0xFF = 4. At
        // 200000 bytes, a cut or wrongly decrypted file would not compare equal.
        for (int i = 0; i < 200000; ++i)
            content.append(char((i * 13) & 0xFF));
        QVERIFY(m_dir->makeFile("packing/secret.txt", content));
        QCOMPARE(OB::Test::runArchiver({"a", "-tzip", "-pOpen-88", file("secret.zip"), "secret.txt"}, file("packing")),
                 0);
        QVERIFY(m_dir->makeDir("dst"));
        QWidget area;
        new QHBoxLayout(&area);
        OB::TaskManager manager(&area, nullptr);
        QWidget asking;
        asking.show();
        OB::Operations::extractItems({OB::FileSystem::getPathInfoFromStr(file("secret.zip"))}, dir("dst"), &asking);
        auto* dialog = asking.findChild<ExtractItemsDialog*>();
        QVERIFY(dialog);
        // A zip encrypted this way still shows its names, so the listing finishes without a
        // question and the first prompt belongs to the extraction.
        QVERIFY(waitForSummary(*dialog));

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::typed(QStringLiteral("Sesame-77"), QDialogButtonBox::Ok));
        // Both answers are queued at once, as the second question follows the first without the
        // test getting a turn.
        answerer.answer(second.isEmpty() ? ModalAnswer::reject() : ModalAnswer::typed(second, QDialogButtonBox::Ok));
        extractButton(*dialog)->click();
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));
        // Exactly two questions: the right password must not be asked for again, and a cancelled
        // one must end the task.
        QCOMPARE(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().at(0).text, QStringLiteral("Password for \"secret.zip\":"));
        QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Wrong password\n\nPassword for \"secret.zip\":"));

        if (second.isEmpty()) {
            QCOMPARE(OB::Test::TempTree::entryNames(file("dst")), QStringList());
        } else {
            // Comparing the full lists of names also shows that no temporary folder or partial
            // file stayed beside the result.
            QCOMPARE(OB::Test::TempTree::entryNames(file("dst")), QStringList{"secret"});
            QCOMPARE(OB::Test::TempTree::entryNames(file("dst/secret")), QStringList{"secret.txt"});
            QCOMPARE(m_dir->read("dst/secret/secret.txt"), content);
        }
    }

    // The program ended (SIGTERM) while the password question of an
    // extraction is open leaves no temporary folder in the target: the
    // password is known before that folder is made. The extraction runs in a
    // child run of this test, which the signal ends.
    void terminatedWhileAskedLeavesNoTemporaryFolder()
    {
        const char* const archiveVariable = "OB_TEST_EXTRACT_ARCHIVE";
        const char* const targetVariable = "OB_TEST_EXTRACT_TARGET";
        const char* const askedVariable = "OB_TEST_EXTRACT_ASKED";
        // The variable is set only for the child, so it decides which half of the function runs.
        // The child leaves through _Exit and never gets to the parent's half.
        if (qEnvironmentVariableIsSet(askedVariable)) {
            // Installed before the question opens, so that the signal meets the program's own
            // handler and not the default action.
            OB::CrashReporting::installTerminationHandler();
            QWidget area;
            new QHBoxLayout(&area);
            OB::TaskManager manager(&area, nullptr);
            QWidget asking;
            asking.show();
            OB::Operations::doExtractItems(Path::fromString(qEnvironmentVariable(archiveVariable), false),
                                           Path::fromString(qEnvironmentVariable(targetVariable), true), &asking);
            // The password question is a QInputDialog in a window of its own, so it is looked for
            // among the visible top-level widgets while the event loop runs.
            const bool asked = QTest::qWaitFor(
                [] {
                    const QWidgetList windows = QApplication::topLevelWidgets();
                    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) {
                        return qobject_cast<const QInputDialog*>(window) && window->isVisible();
                    });
                },
                120000);
            // The file tells the parent that the question is open. It is made only then, since a
            // signal sent earlier would not test this moment.
            QFile marker(qEnvironmentVariable(askedVariable));
            // Status 4 means that the question or the marker failed, and 5 below that no signal
            // came; both differ from the 1 the parent expects.
            if (!asked || !marker.open(QIODevice::WriteOnly))
                std::_Exit(4);
            marker.close();
            // Waits for the signal with the question open.
            QTest::qWait(120000);
            std::_Exit(5);
        }

        QVERIFY(m_dir->makeFile("packing/secret.txt", "secret"));
        QCOMPARE(OB::Test::runArchiver({"a", "-tzip", "-pOpen-88", file("secret.zip"), "secret.txt"}, file("packing")),
                 0);
        QVERIFY(m_dir->makeDir("dst"));
        QProcess child;
        // Starts from the parent's own environment, so the child keeps settings such as the
        // display, and adds the three variables.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(archiveVariable), file("secret.zip"));
        environment.insert(QString::fromLatin1(targetVariable), file("dst"));
        environment.insert(QString::fromLatin1(askedVariable), file("asked"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same program, told to run only this function.
        child.start(QCoreApplication::applicationFilePath(),
                    OB::Test::testClassArguments({QStringLiteral("terminatedWhileAskedLeavesNoTemporaryFolder")}));
        // A whole test program starts, slowly under the sanitizers on a loaded machine.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(file("asked")) || child.state() == QProcess::NotRunning; },
                                120000));
        QVERIFY(QFile::exists(file("asked")));
        // On Unix this sends SIGTERM, unlike kill(), which the child could not handle.
        child.terminate();
        QVERIFY(child.waitForFinished(120000));
        // Ended by the signal, with the program's status for it.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // A process killed by the signal itself would be reported as a crash; a normal exit with
        // status 1 shows that the handler ended it.
        QCOMPARE(child.exitCode(), 1);
        QCOMPARE(OB::Test::TempTree::entryNames(file("dst")), QStringList());
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        makeArchive("holiday photos.zip", {"a/", "a/b.txt", "d.txt"});
        ExtractItemsDialog dialog(archive("holiday photos.zip"), dir("dst"), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(waitForSummary(dialog));
        // Handles pending layout requests after the summary has changed the texts, so that the
        // grab and the checks below see the same final layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(dialog.grab(), QStringLiteral("extractitemsdialog"), look));
        const QRect inside = dialog.rect();
        for (QWidget* widget : std::initializer_list<QWidget*>{targetEdit(dialog), subfolderBox(dialog),
                                                               extractButton(dialog)}) {
            // Each widget may sit in a nested container, so its corner is mapped to the dialog
            // before the rectangles are compared.
            const QRect area(widget->mapTo(&dialog, QPoint()), widget->size());
            QVERIFY2(inside.contains(area), widget->metaObject()->className());
        }
        // The box must be at least as wide as its caption in the dialog's font, which matters most
        // with the larger fonts.
        QVERIFY(subfolderBox(dialog)->width() >= QFontMetrics(dialog.font()).horizontalAdvance(
                                                     subfolderBox(dialog)->text()));

        // The target field reaches the right end of the form, and the path in
        // it takes most of the dialog's width.
        const auto* form = dialog.findChild<OB::FormWidget*>();
        // The edit's parent is the field measured here. Its right edge, mapped to the form, must
        // fall on the form's width: a field 300 wide starting at 100 ends at 400 in a form 400
        // wide.
        const QWidget* field = targetEdit(dialog)->parentWidget();
        QCOMPARE(field->mapTo(form, QPoint(field->width(), 0)).x(), form->width());
        QVERIFY2(targetEdit(dialog)->width() > dialog.width() / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(targetEdit(dialog)->width()).arg(dialog.width())));
    }
};

OB_GUI_TEST_MAIN(TestExtractItemsDialog)

#include "tst_extractitemsdialog.moc"
