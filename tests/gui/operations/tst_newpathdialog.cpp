/*
 * Checks MakeDirDialog and CreateFileDialog through their common base, NewPathDialog. A bool
 * column picks the dialog in make(), so one table can cover both, and small helpers find the name
 * box, hint and default button among the child widgets. Tests type into the name box, then read
 * the hint and button or accept the dialog and read its path and stored history. The dialogs only
 * report a path: accepting one must leave the disk as it was.
 */
#include "core/paths/filesystem.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/formlabel.h"
#include "gui/foundation/linelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/newpathdialog.h"

#include "guitestmain.h"
#include "looktest.h"
#include "temptree.h"
#include "testfiles.h"

#include <QLineEdit>
#include <QSettings>

using OB::CreateFileDialog;
using OB::MakeDirDialog;
using OB::NewPathDialog;
using OB::Path;

class TestNewPathDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;

    Path base() const { return Path::fromString(m_dir->root(), true); }
    // Takes the first combo box among the children, and callers use the result unchecked, so they
    // rely on the dialog having one.
    static OB::EditableComboBox* nameBox(NewPathDialog& dialog) { return dialog.findChild<OB::EditableComboBox*>(); }
    static QString status(NewPathDialog& dialog)
    {
        // Form labels are skipped because this search finds them too; the first label left is
        // taken as the hint.
        for (const OB::LineLabel* label : dialog.findChildren<OB::LineLabel*>())
            if (!qobject_cast<const OB::FormLabel*>(label))
                return label->text();
        // Differs from an empty hint on purpose, so a test expecting no text fails if the label
        // itself has disappeared.
        return QStringLiteral("<none>");
    }
    static OB::PushButton* okButton(NewPathDialog& dialog)
    {
        // The button is recognised by being the default one, not by its caption.
        for (auto* button : dialog.findChildren<OB::PushButton*>())
            if (button->isDefault())
                return button;
        return nullptr;
    }
    // The name reaches only CreateFileDialog. MakeDirDialog takes none, which is why it opens
    // empty even when a test passes "notes.txt".
    static std::unique_ptr<NewPathDialog> make(bool file, const QString& name, const Path& base)
    {
        if (file)
            return std::make_unique<CreateFileDialog>(name, base, nullptr);
        return std::make_unique<MakeDirDialog>(base, nullptr);
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeFile("notes.txt", "keep me"));
        QVERIFY(m_dir->makeDir("docs"));
        // The target "gone" is never created, so the link exists while what it points to does not.
        QVERIFY(m_dir->makeSymlink("dangling", m_dir->path("gone")));
    }

    void cleanupFunction() override
    {
        m_dir.reset();
    }

private slots:
    void opensAsConfigured_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("make folder") << false << "Make folder" << "" << "" << "" << false;
        // An existing file brings up the hint but leaves OK enabled, and the whole name is
        // selected so that typing replaces it.
        QTest::newRow("create file on notes.txt") << true << "Create file" << "notes.txt" << "notes.txt"
                                                  << "Path already exists." << true;
    }

    void opensAsConfigured()
    {
        QFETCH(bool, file);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, status);
        QFETCH(bool, enabled);
        const auto dialog = make(file, QStringLiteral("notes.txt"), base());
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(nameBox(*dialog)->currentText(), text);
        QCOMPARE(nameBox(*dialog)->lineEdit()->selectedText(), selected);
        // The local variable status hides the helper of the same name, so the class name is needed
        // here.
        QCOMPARE(TestNewPathDialog::status(*dialog), status);
        QCOMPARE(okButton(*dialog)->isEnabled(), enabled);
    }

    void okAndHintFollowTheText_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("exists");
        QTest::newRow("folder, letter") << false << "a" << true << false;
        QTest::newRow("folder, empty") << false << "" << false << false;
        // Only a truly empty text disables OK for a folder; blanks count as text.
        QTest::newRow("folder, blanks") << false << "  " << true << false;
        QTest::newRow("folder, existing folder") << false << "docs" << true << true;
        // The hint looks at the path the text leads to, so "./docs/" is recognised as the existing
        // docs.
        QTest::newRow("folder, existing below") << false << "./docs/" << true << true;
        // A link with a missing target still occupies its name, so a check that follows links
        // would wrongly report the name as free.
        QTest::newRow("folder, dangling link") << false << "dangling" << true << true;
        // Unlike a folder, a file may be accepted without a name; acceptedPath() shows that this
        // gives a null path.
        QTest::newRow("file, empty") << true << "" << true << false;
        QTest::newRow("file, dangling link") << true << "dangling" << true << true;
        QTest::newRow("file, new") << true << "new.txt" << true << false;
    }

    void okAndHintFollowTheText()
    {
        QFETCH(bool, file);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, exists);
        // Opens without a name, so the state compared below comes from the text set next.
        const auto dialog = make(file, QString(), base());
        nameBox(*dialog)->setEditText(text);
        QCOMPARE(okButton(*dialog)->isEnabled(), enabled);
        QCOMPARE(status(*dialog), exists ? QStringLiteral("Path already exists.") : QString());
    }

    void acceptedPath_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");      // below the folder; empty: null
        QTest::newRow("nested folder") << false << "a/b" << "a/b";
        QTest::newRow("existing file") << true << "notes.txt" << "notes.txt";
        QTest::newRow("empty file name") << true << "" << "";
    }

    void acceptedPath()
    {
        QFETCH(bool, file);
        QFETCH(QString, text);
        QFETCH(QString, path);
        const auto dialog = make(file, QString(), base());
        // The path stays null until the dialog is accepted.
        QVERIFY(dialog->path().isNull());
        nameBox(*dialog)->setEditText(text);
        dialog->accept();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        if (path.isEmpty())
            QVERIFY(dialog->path().isNull());
        else
            QCOMPARE(dialog->path().toString(), m_dir->path(path));
        // Accepting an existing name must not touch the file's content, and accepting "a/b" must
        // not create the folder "a".
        QCOMPARE(OB::Test::readFile(m_dir->path("notes.txt")), QByteArray("keep me"));
        QVERIFY(!m_dir->exists("a"));
        const QString key = file ? QStringLiteral("CreateFileDialog/History") : QStringLiteral("MakeDirDialog/History");
        // Each row needs an empty history to start with: "notes.txt" is stored under the
        // CreateFileDialog key in one row, yet the next row, with the same key, expects nothing.
        // An empty text is not stored.
        QCOMPARE(OB::CoreObjects::settings()->value(key).toStringList(),
                 text.isEmpty() ? QStringList() : QStringList{text});
    }

    void historiesAreSeparate()
    {
        {
            // The inner scopes destroy these dialogs before new ones open, so the histories read
            // below come from storage and not from a live dialog.
            MakeDirDialog dialog(base(), nullptr);
            nameBox(dialog)->setEditText(QStringLiteral("docs"));
            dialog.accept();
        }
        {
            CreateFileDialog dialog(QString(), base(), nullptr);
            nameBox(dialog)->setEditText(QStringLiteral("new.txt"));
            dialog.accept();
        }
        MakeDirDialog folder(base(), nullptr);
        QCOMPARE(nameBox(folder)->history(), QStringList{QStringLiteral("docs")});
        CreateFileDialog file(QString(), base(), nullptr);
        QCOMPARE(nameBox(file)->history(), QStringList{QStringLiteral("new.txt")});
        // Canceled: nothing is stored.
        nameBox(file)->setEditText(QStringLiteral("other.txt"));
        file.reject();
        // A fresh dialog reads the stored history again. The temporary lives until the comparison
        // ends, so the combo box found inside it is still valid.
        QCOMPARE(CreateFileDialog(QString(), base(), nullptr).findChild<OB::EditableComboBox*>()->history(),
                 QStringList{QStringLiteral("new.txt")});
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        // This macro also supplies the look variable used below for the scale and for keeping the
        // picture.
        OB_TAKE_LOOK();
        for (const bool file : {false, true}) {
            const auto dialog = make(file, QStringLiteral("notes.txt"), base());
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            // Delivers pending layout requests at once, so the picture is taken after the widgets
            // have reached their final places.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QPixmap picture = dialog->grab();
            QCOMPARE(picture.devicePixelRatio(), look.scale);
            QVERIFY(OB::Test::keepGrab(picture, file ? QStringLiteral("createfiledialog")
                                                     : QStringLiteral("makedirdialog"),
                                       look));
            // Must be empty for both dialogs in every look, including the one with larger text.
            QCOMPARE(OB::Test::widgetsOutside(*dialog), QStringList());
        }
    }
};

OB_GUI_TEST_MAIN(TestNewPathDialog)

#include "tst_newpathdialog.moc"
