/*
 * Checks a dialog that asks whether to delete an image and reports the answer, without deleting
 * anything itself here. Tests create small files in the temporary tree, construct the dialog from
 * their paths and a wish for trash or permanent deletion, then inspect its title, message, check
 * boxes and returned paths. The last two tests show the dialog, one to click its buttons and one
 * to grab its picture under several looks.
 */
#include "core/paths/path.h"
#include "gui/foundation/multilinelabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/viewers/deleteimagedialog.h"

#include "guitestmain.h"
#include "looktest.h"
#include "treeguitest.h"

#include <QCheckBox>
#include <QLabel>

using OB::DeleteImageDialog;
using OB::Path;
using OB::Paths;

class TestDeleteImageDialog : public OB::Test::TreeGuiTest
{
    Q_OBJECT

private:
    // Yields an empty Path when the file cannot be created, so a setup failure surfaces in the
    // caller's later comparisons.
    Path file(const QString& name)
    {
        return m_tree->makeFile(name, "x") ? Path::fromString(m_tree->path(name), false) : Path();
    }

    // Falls back to an empty string when no such label exists, so the caller's comparison fails
    // with a readable difference instead of a null dereference.
    static QString message(const DeleteImageDialog& dialog)
    {
        const auto* label = dialog.findChild<OB::MultilineLabel*>();
        return label ? label->text() : QString();
    }

private slots:
    void asksAsTheDeletionWillGo_data()
    {
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("useTrash");
        QTest::newRow("trash") << true << false << "Move image to Trash"
                               << "Do you want to move \"a.png\" to Trash?" << true;
        QTest::newRow("permanent") << false << false << "Delete image"
                                   << "Do you want to permanently delete \"a.png\"?" << false;
        // Trash is requested but the image lies in an archive, so the dialog must explain the
        // change and useTrashBin() must turn false.
        QTest::newRow("trash, archived") << true << true << "Delete image"
                                         << "Archived file cannot be moved to Trash. "
                                            "Do you want to permanently delete \"a.png\"?"
                                         << false;
        // No trash was requested, so the explanation about archives is left out.
        QTest::newRow("permanent, archived") << false << true << "Delete image"
                                             << "Do you want to permanently delete \"a.png\"?" << false;
    }

    void asksAsTheDeletionWillGo()
    {
        QFETCH(bool, trash);
        QFETCH(bool, archived);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, useTrash);
        // Only b.zip is created, with plain text as its content; a.png inside it exists merely as
        // a path, so the wording must not depend on reading the archive.
        const Path path = archived ? Path::archiveRoot(file(QStringLiteral("b.zip"))).childFile(QStringLiteral("a.png"))
                                   : file(QStringLiteral("a.png"));
        DeleteImageDialog dialog(path, trash, Paths(), nullptr);
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(message(dialog), text);
        QCOMPARE(dialog.useTrashBin(), useTrash);
        QCOMPARE(dialog.pathsToDelete(), Paths{path});
        // Without siblings there is nothing to tick.
        QVERIFY(dialog.findChildren<QCheckBox*>().isEmpty());
    }

    void offersTheSiblingsTicked()
    {
        const Path image = file(QStringLiteral("a.jpg"));
        const Paths siblings{file(QStringLiteral("a.xmp")), file(QStringLiteral("a.JPG.txt")),
                             file(QStringLiteral("a.&b"))};
        DeleteImageDialog dialog(image, false, siblings, nullptr);
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 3);
        QStringList shown;
        for (QCheckBox* box : boxes) {
            QVERIFY(box->isChecked());
            shown.append(box->text());
        }
        // A name's ampersand is shown, not taken as a mnemonic.
        QCOMPARE(shown, (QStringList{"a.xmp", "a.JPG.txt", "a.&&b"}));
        bool seen = false;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            seen = seen || label->text() == QLatin1String("Including auxiliary files:");
        QVERIFY(seen);
        // The image comes first, followed by the ticked siblings in the order they were given.
        QCOMPARE(dialog.pathsToDelete(), (Paths{image, siblings.at(0), siblings.at(1), siblings.at(2)}));
        // The list follows the current state of the boxes: unticking the first drops a.xmp and
        // keeps the rest in order.
        boxes.at(0)->setChecked(false);
        QCOMPARE(dialog.pathsToDelete(), (Paths{image, siblings.at(1), siblings.at(2)}));
    }

    void namesAreNotMarkup()
    {
        const Path path = file(QStringLiteral("<b>x<hr>.png"));
        DeleteImageDialog dialog(path, true, Paths(), nullptr);
        const auto* label = dialog.findChild<OB::MultilineLabel*>();
        // QLabel's text() returns its source string even when it renders rich text, so the format
        // has to be checked besides the name.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->text().contains(QLatin1String("<b>x<hr>.png")));
    }

    void buttonsCloseIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << "OK" << int(QDialog::Accepted);
        QTest::newRow("cancel") << "Cancel" << int(QDialog::Rejected);
    }

    void buttonsCloseIt()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        DeleteImageDialog dialog(file(QStringLiteral("a.png")), true, Paths(), nullptr);
        // show() returns at once, unlike exec(), so the test can click a button itself.
        dialog.show();
        for (OB::PushButton* candidate : dialog.findChildren<OB::PushButton*>())
            if (candidate->text() == button)
                candidate->click();
        // A new QDialog already has the result Rejected. In the cancel row it is therefore the
        // visibility check below that proves the click closed the dialog.
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        // Provides the look used below, and stands before the dialog is built.
        OB_TAKE_LOOK();
        const Path path = file(QStringLiteral("holiday picture with a long name.jpg"));
        const Paths siblings{file(QStringLiteral("holiday picture with a long name.xmp")),
                             file(QStringLiteral("holiday picture with a long name.jpg.txt"))};
        DeleteImageDialog dialog(path, false, siblings, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delivers pending layout requests now, so the grab shows the final geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        // The grab must have the pixel density of the current row's look.
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("deleteimagedialog"), look));
        // Comparing with an empty list, rather than testing for emptiness, lets a failure print
        // the differing entries.
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestDeleteImageDialog)

#include "tst_deleteimagedialog.moc"
