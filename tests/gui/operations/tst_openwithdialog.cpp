/*
 * Exercises the dialog that offers applications for an item: the order of its rows, its title,
 * when its Open button is enabled, what the chosen program is started with, and how it looks.
 * initFunction() builds a temporary tree, the environment and the fake programs, and
 * cleanupFunction() takes them down again, so a test adds just the file it opens. Tests that need
 * rows go through open(), which shows the dialog and waits for the list to fill; they then read it
 * by rows() and okButton() and check the calls the fakes recorded.
 */
#include "gui/app/application.h"
#include "gui/operations/openwithdialog.h"
#include "gui/tasks/archiveupdater.h"

#include "archivertesthelpers.h"
#include "fakeprogram.h"
#include "guitestmain.h"
#include "looktest.h"
#include "scopedenvironmentvariable.h"
#include "temptree.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <vector>

using OB::OpenWithDialog;
using OB::Path;
using OB::Test::FakeProgram;

// Desktop entries in a data folder of their own (before the system's, which
// holds the MIME database), the desktop's default
// answered by a stand-in "xdg-mime", every program a recording fake.
class TestOpenWithDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;
    std::unique_ptr<OB::Test::ScopedEnvironmentVariable> m_dataDirs;
    std::unique_ptr<OB::Test::ScopedEnvironmentVariable> m_dataHome;
    std::vector<std::unique_ptr<FakeProgram>> m_programs;
    // Parent of the dialogs, so one still open at the end of a test is destroyed with it.
    std::unique_ptr<QWidget> m_window;

    QString file(const QString& name) const { return m_dir->path(name); }
    // Returns null for a name that initFunction() did not register; the tests dereference the
    // result directly, so a new program has to be added there first.
    FakeProgram* program(const QString& name) const
    {
        for (const auto& p : m_programs) {
            if (p->name() == name)
                return p.get();
        }
        return nullptr;
    }

    // Opened as the operation opens it; filled once the rows are there.
    OpenWithDialog* open(const Path& item, int rows)
    {
        // Owned by m_window, but it also deletes itself once closed, so a caller must not rely on
        // the pointer after accepting or rejecting the dialog.
        auto* dialog = new OpenWithDialog(item, m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        auto* list = dialog->findChild<QListWidget*>();
        // The rows are compared by the caller, which shows what came.
        (void)QTest::qWaitFor([&] { return list->count() == rows; }, 20000);
        return dialog;
    }
    static QStringList rows(OpenWithDialog* dialog)
    {
        QStringList texts;
        auto* list = dialog->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }
    static QPushButton* okButton(OpenWithDialog* dialog)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            // A button text may hold a mnemonic marker, as in "&Open"; text() returns a copy, so
            // removing the marker leaves the button itself unchanged.
            if (button->text().remove('&') == QLatin1String("Open"))
                return button;
        }
        return nullptr;
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        // The cache lists atom, Zed, Text Editor for plain text. That is neither the order of
        // names nor default first, so a dialog that merely kept this order would fail the tests.
        QVERIFY(m_dir->makeFile("data/applications/mimeinfo.cache",
                                "[MIME Cache]\ntext/plain=ob-atom.desktop;ob-zed.desktop;ob-writer.desktop;\n"
                                "inode/directory=ob-files.desktop;\n"));
        QVERIFY(m_dir->makeFile("data/applications/ob-atom.desktop",
                                "[Desktop Entry]\nType=Application\nName=atom\nExec=ob-atom %F\n"));
        QVERIFY(m_dir->makeFile("data/applications/ob-zed.desktop",
                                "[Desktop Entry]\nType=Application\nName=Zed\nExec=ob-zed %U\n"));
        QVERIFY(m_dir->makeFile("data/applications/ob-writer.desktop",
                                "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=ob-writer --new %f\n"));
        QVERIFY(m_dir->makeFile("data/applications/ob-files.desktop",
                                "[Desktop Entry]\nType=Application\nName=Files\nExec=ob-files %U\n"));
        // The test's own folder comes first in the search path. The data home points into the tree
        // too, which keeps the entries of the user running the test out of the rows.
        m_dataDirs = std::make_unique<OB::Test::ScopedEnvironmentVariable>(
            "XDG_DATA_DIRS", file("data") + QStringLiteral(":/usr/share"));
        m_dataHome = std::make_unique<OB::Test::ScopedEnvironmentVariable>("XDG_DATA_HOME", file("home"));
        m_programs.clear();
        for (const char* name : {"ob-atom", "ob-zed", "ob-writer", "ob-files"})
            m_programs.push_back(std::make_unique<FakeProgram>(QLatin1String(name)));
        // This fake also gets output to print: the entry named as default, which is why "Text
        // Editor" is the row marked so.
        m_programs.push_back(std::make_unique<FakeProgram>(QStringLiteral("xdg-mime"), "ob-writer.desktop\n"));
        m_window = std::make_unique<QWidget>();
    }

    void cleanupFunction() override
    {
        // The window goes first, taking any open dialog with it while the programs, variables and
        // files it may use are still there.
        m_window.reset();
        m_programs.clear();
        m_dataHome.reset();
        m_dataDirs.reset();
        m_dir.reset();
    }

private slots:
    void defaultFirstThenByName()
    {
        QVERIFY(m_dir->makeFile("notes.txt", "words"));
        const Path item = Path::fromString(file("notes.txt"), false);
        OpenWithDialog* dialog = open(item, 3);
        // After the default, "Zed" comes before "atom" because capital letters sort before small
        // ones here; an order that ignored case would give atom first.
        QCOMPARE(rows(dialog), (QStringList{"Text Editor (default)", "Zed", "atom"}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Open *.txt with"));
        QVERIFY(okButton(dialog)->isEnabled());

        // Enter right away opens with the first row.
        QTest::keyClick(dialog->findChild<QListWidget*>(), Qt::Key_Return);
        QVERIFY(program("ob-writer")->waitForCalls(1));
        // The entry's "--new %f" becomes two arguments: the option as written, then the path in
        // place of %f.
        QCOMPARE(program("ob-writer")->calls().first().arguments, (QStringList{"--new", item.toString()}));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("title");
        QTest::newRow("extension as stored") << "report.ODT" << false << "Open *.ODT with";
        QTest::newRow("no extension") << "README" << false << "Open *. with";
        QTest::newRow("folder") << "docs" << true << "Open folder with";
    }

    void titles()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, title);
        // Neither created on disk nor opened: the title has to come from the path and its folder
        // flag alone, at construction.
        OpenWithDialog dialog(Path::fromString(file(name), folder), m_window.get());
        QCOMPARE(dialog.windowTitle(), title);
        // Still empty: nothing to open with yet.
        QVERIFY(!okButton(&dialog)->isEnabled());
    }

    void noApplicationsLeaveOnlyCancel()
    {
        QVERIFY(m_dir->makeFile("picture.xyz-unknown", QByteArray("\x01\x02\x03", 3)));
        // Not made by open(item, 0): an empty list has zero rows from the start, so that wait
        // would end before the lookup had run.
        auto* dialog = new OpenWithDialog(Path::fromString(file("picture.xyz-unknown"), false), m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QPointer<OpenWithDialog> guard(dialog);
        // The lookup has run once the stand-in was asked for the default.
        QVERIFY(program("xdg-mime")->waitForCalls(1));
        // Lets results already queued for the dialog arrive, so that an empty list means nothing
        // was found and not that nothing was delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(rows(dialog), QStringList());
        QVERIFY(!okButton(dialog)->isEnabled());
        dialog->reject();
    }

    void archivedItemIsExtractedOnAccept()
    {
        QVERIFY(m_dir->makeFile("work/inside.txt", "inside"));
        // Run inside "work", so the member is stored as plain "inside.txt", the name childFile()
        // is given below.
        QCOMPARE(OB::Test::runArchiver({"a", "-bd", file("pack.zip"), "inside.txt"}, file("work")), 0);
        const Path member = Path::archiveRoot(Path::fromString(file("pack.zip"), false)).childFile("inside.txt");
        OpenWithDialog* dialog = open(member, 3);
        QVERIFY(dialog);
        QCOMPARE(rows(dialog).value(0), QStringLiteral("Text Editor (default)"));
        // Row 1 is Zed, after the default in row 0. Picking another row than the default shows
        // that the selection decides which program starts.
        dialog->findChild<QListWidget*>()->setCurrentRow(1);
        okButton(dialog)->click();

        // Read straight after the click with no wait, so the extracted copy must be registered by
        // the time click() returns. Each pair holds the archive member first and the extracted
        // file second.
        const QList<std::pair<Path, Path>> registered = OB::Application::archiveUpdater()->registeredFiles();
        QCOMPARE(registered.size(), 1);
        QCOMPARE(registered.first().first, member);
        QVERIFY(program("ob-zed")->waitForCalls(1));
        // The program gets the path of the extracted copy, not the path inside the archive.
        QCOMPARE(program("ob-zed")->calls().first().arguments, QStringList{registered.first().second.toString()});
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::scaledLook, OB::Test::twentyPointLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        QVERIFY(m_dir->makeFile("notes.txt", "words"));
        OpenWithDialog* dialog = open(Path::fromString(file("notes.txt"), false), 3);
        QVERIFY(dialog);
        // Geometry is measured below, so the window has to be on screen with its layout done.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QPixmap picture = dialog->grab();
        // Proves that the scale of the look took effect; otherwise the scaled row would just
        // repeat the plain one.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("openwith"), look));
        const QFontMetrics metrics(dialog->font());
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            // The button's corner is mapped into the dialog's coordinates, since its own position
            // is relative to its direct parent.
            QVERIFY(dialog->rect().contains(QRect(button->mapTo(dialog, QPoint()), button->size())));
            // A mnemonic marker in the text is measured too, which makes the limit slightly
            // stricter than the visible label needs.
            QVERIFY(button->width() >= metrics.horizontalAdvance(button->text()));
        }
        dialog->reject();
    }
};

OB_GUI_TEST_MAIN(TestOpenWithDialog)

#include "tst_openwithdialog.moc"
