/*
 * Tests the dialog that asks for a symbolic link's name, place and kind of target text, together
 * with the creation of the link from its answer. accept() shows the dialog, queues the answers,
 * clicks the default button and returns the boxes that appeared; makeLink() adds the call to
 * createLink() that a panel would make. The tests then compare the box texts and the state of the
 * disk. Creation has to run while the answerer is still alive, since a failure shows another box.
 * What matters throughout is where paths really lead, through links, chains and bind mounts, and
 * that a refused or failed request leaves the existing items as they were.
 */
#include "core/paths/filesystem.h"
#include "core/tasks/coreobjects.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/createlinkdialog.h"
#include "gui/operations/operations.h"
#include "gui/operations/pathlineedit.h"

#include "guisession.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "smallvolume.h"
#include "temptree.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>

#include <functional>
#include <optional>

using OB::CreateLinkDialog;
using OB::Path;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Compared word for word with the boxes shown. They stand outside the class because the piece run
// as an ordinary user needs two of them as well.
const QString selfText = QStringLiteral("Link cannot point to itself. You need to choose a different name.");
const QString overwriteText = QStringLiteral("Item already exists. Do you want to overwrite it?");
const QString cannotOverwriteText = QStringLiteral("Item cannot be overwritten.");
const QString failedText = QStringLiteral("Creating of shortcut failed.");

OB::ItemNameComboBox* nameBox(CreateLinkDialog& dialog)
{
    return dialog.findChild<OB::ItemNameComboBox*>();
}

// Finds the button by its default flag, so the helper does not depend on the caption.
OB::PushButton* createButton(CreateLinkDialog& dialog)
{
    for (auto* button : dialog.findChildren<OB::PushButton*>())
        if (button->isDefault())
            return button;
    return nullptr;
}

// The texts of the boxes that were shown.
QStringList textsOf(const QList<OB::Test::SeenModal>& seen)
{
    QStringList texts;
    for (const OB::Test::SeenModal& box : seen)
        texts.append(box.text);
    return texts;
}

// Accepts the dialog answering the boxes it shows, also those of what
// follows the click; what the boxes said.
QList<OB::Test::SeenModal> accept(CreateLinkDialog& dialog, const QStringList& answers,
                                  const std::function<void()>& then = {})
{
    dialog.show();
    // Lets the window's pending events run before the answerer starts to watch for boxes.
    QCoreApplication::processEvents();
    ModalAnswerer answerer;
    // Answers are used in the order of the boxes: with "Yes" and "OK", the first meets the
    // overwrite question and the second the failure notice that comes out of "then".
    for (const QString& answer : answers)
        answerer.answer(ModalAnswer::button(answer));
    createButton(dialog)->click();
    // Runs after the click has returned, when result() is settled, and before the wait below, so
    // that boxes raised by the link's creation are answered and recorded too.
    if (then)
        then();
    // Only a warning, because QVERIFY returns without a value and cannot be used here. The caller
    // notices through the box texts, which then differ from the expected ones.
    if (!answerer.waitUntilDone())
        qWarning() << answerer.failures();
    return answerer.seen();
}

// The outcome of one request. "made" stays false both when the dialog refused and when the
// creation failed; "accepted" tells the two apart.
struct LinkAttempt
{
    bool accepted = false;
    bool made = false;
    QStringList texts;  // of the boxes shown
};

// The whole request as a panel makes it: the dialog, then the link from its answer.
LinkAttempt makeLink(const Path& target, const Path& location, const QString& name, const QStringList& answers)
{
    LinkAttempt attempt;
    CreateLinkDialog dialog(target, location, nullptr);
    nameBox(dialog)->setEditText(name);
    // The dialog is still alive inside the callback, so its answer can be read there. The box
    // texts are assigned afterwards and cover the dialog and the creation together.
    attempt.texts = textsOf(accept(dialog, answers, [&] {
        attempt.accepted = dialog.result() == QDialog::Accepted;
        // Without acceptance there is no link path to use, so createLink() is not called.
        if (attempt.accepted)
            attempt.made = OB::Operations::createLink(dialog.linkPath(), dialog.targetPath(),
                                                      dialog.replacesExisting(), nullptr);
    }));
    return attempt;
}

// Replacing an item of a folder the user may not change: the link cannot be
// made, which is said, and the item stays.
OB_UNPRIVILEGED_PIECE(replaceInReadOnlyFolder, arguments)
{
    // The piece reports by number: 10 when there is no session, 1 when the dialog was not
    // accepted, 2 when the link was made after all, 3 when other boxes appeared, 0 when it went as
    // expected. The test compares with 0, so the number names the step that went wrong.
    OB::Test::GuiSession session;
    if (!session.isValid())
        return 10;
    // The arguments are the target, the folder and the name, in the order in which linkPlaces
    // passes them.
    const LinkAttempt attempt = makeLink(OB::FileSystem::getPathInfoFromStr(arguments.value(0)).path,
                                         Path::fromString(arguments.value(1), true), arguments.value(2),
                                         {QStringLiteral("Yes"), QStringLiteral("OK")});
    if (!attempt.accepted)
        return 1;
    if (attempt.made)
        return 2;
    // The order counts too: first the question about overwriting, then the notice that the
    // creation failed.
    if (attempt.texts != QStringList{overwriteText, failedText})
        return 3;
    return 0;
}

}

class TestCreateLinkDialog : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    // Exists between initFunction and cleanupFunction; the three path helpers below need it.
    std::unique_ptr<OB::Test::TempTree> m_dir;

    QString file(const QString& name) const { return m_dir->path(name); }
    Path dir(const QString& name) const { return Path::fromString(file(name), true); }
    // Looks the item up on disk, whereas dir() simply declares its path a folder. Items that a
    // test adds itself have to be made before this is called.
    Path target(const QString& name) const { return OB::FileSystem::getPathInfoFromStr(file(name)).path; }
    static OB::PathLineEdit* locationEdit(CreateLinkDialog& dialog) { return dialog.findChild<OB::PathLineEdit*>(); }
    static QString shownTarget(CreateLinkDialog& dialog) { return dialog.findChild<OB::ElidedLabel*>()->text(); }
    // Clicks as a user would. A click toggles, so it is left out when the box already has the
    // wanted state.
    static void setRelative(CreateLinkDialog& dialog, bool relative)
    {
        auto* box = dialog.findChild<QCheckBox*>();
        if (box->isChecked() != relative)
            box->click();
    }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeFile("docs/a.txt", "a"));
        QVERIFY(m_dir->makeFile("docs/pics/p.png", "p"));
        // "links" gets one item of each kind a new link can run into: a plain file, a link to a
        // folder and a real folder with content. The first two may be replaced after a question,
        // the last may not.
        QVERIFY(m_dir->makeDir("links"));
        QVERIFY(m_dir->makeFile("links/file", "old"));
        QVERIFY(m_dir->makeSymlink("links/link", file("docs/pics")));
        QVERIFY(m_dir->makeFile("links/folder/keep.txt", "keep"));
    }

    void cleanupFunction() override
    {
        m_dir.reset();
    }

private slots:
    void opensOnTheTargetsName()
    {
        CreateLinkDialog dialog(target("docs/a.txt"), dir("links"), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create link"));
        QCOMPARE(nameBox(dialog)->currentText(), QStringLiteral("a.txt"));
        // The name starts as the target's own, with the part before the extension selected.
        QCOMPARE(nameBox(dialog)->lineEdit()->selectedText(), QStringLiteral("a"));
        QCOMPARE(locationEdit(dialog)->text(), file("links") + "/");
        QCOMPARE(dialog.targetPath(), file("docs/a.txt"));
        QCOMPARE(shownTarget(dialog), file("docs/a.txt"));
        QVERIFY(createButton(dialog)->isEnabled());
        // The link's path belongs to the answer and is null until the dialog is accepted.
        QVERIFY(dialog.linkPath().isNull());
    }

    void targetText_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("location");     // "~" stands for the home folder
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("expected");     // "ROOT" stands for the tree
        QTest::newRow("absolute file") << "docs/a.txt" << "ROOT/links" << false << "ROOT/docs/a.txt";
        // The absolute text of a folder ends in a slash; the relative one further down does not.
        QTest::newRow("absolute folder") << "docs/pics" << "ROOT/links" << false << "ROOT/docs/pics/";
        // Counted from the link's folder: one step up from "links" to the root, then down to
        // "docs/a.txt".
        QTest::newRow("relative file") << "docs/a.txt" << "ROOT/links" << true << "../docs/a.txt";
        // The slash typed after "links" must not count as another level; the text still climbs a
        // single step.
        QTest::newRow("relative folder") << "docs/pics" << "ROOT/links/" << true << "../docs/pics";
        QTest::newRow("relative, typed with a tilde") << "docs/a.txt" << "~/links" << true << "../docs/a.txt";
    }

    void targetText()
    {
        QFETCH(QString, target);
        QFETCH(QString, location);
        QFETCH(bool, relative);
        QFETCH(QString, expected);
        // The home folder is the tree, so that "~/links" names the tree's "links".
        const QString home = QDir::homePath();
        // On Unix QDir::homePath() reads this variable, so a typed tilde now leads into the tree.
        qputenv("HOME", m_dir->root().toLocal8Bit());
        // Restores the home folder on every way out, including the early return of a failed
        // comparison.
        const auto restore = qScopeGuard([home] { qputenv("HOME", home.toLocal8Bit()); });

        // The fetched variable hides the helper of the same name, hence "this->". The location is
        // null here and typed into the edit next, so that the text is worked out from what the
        // user enters.
        CreateLinkDialog dialog(this->target(target), Path(), nullptr);
        locationEdit(dialog)->setText(location.replace("ROOT", m_dir->root()));
        setRelative(dialog, relative);
        expected.replace("ROOT", m_dir->root());
        QCOMPARE(dialog.targetPath(), expected);
        // What the user sees and what the caller gets have to be the same text.
        QCOMPARE(shownTarget(dialog), expected);

        // The link made from the answer leads to the target.
        nameBox(dialog)->setEditText(QStringLiteral("made"));
        // No answers are queued, and none may be needed: a free name raises no box.
        QVERIFY(accept(dialog, {}).isEmpty());
        // The answer holds the full path even when the location was typed with a tilde.
        QCOMPARE(dialog.linkPath().toString(), file("links/made"));
        QVERIFY(OB::FileSystem::makeSymLink(dialog.linkPath(), dialog.targetPath()));
        // Both sides are resolved through links to the real item. A relative text counted from the
        // wrong folder would lead elsewhere, or nowhere and give an empty path.
        QCOMPARE(QFileInfo(file("links/made")).canonicalFilePath(), QFileInfo(this->file(target)).canonicalFilePath());
    }

    void createNeedsANameAndAnAbsoluteLocation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("absolute") << "l" << "/tmp" << true;
        QTest::newRow("tilde") << "l" << "~/docs" << true;
        QTest::newRow("relative") << "l" << "docs" << false;
        QTest::newRow("no location") << "l" << "" << false;
        QTest::newRow("no name") << "" << "/tmp" << false;
    }

    void createNeedsANameAndAnAbsoluteLocation()
    {
        QFETCH(QString, name);
        QFETCH(QString, location);
        QFETCH(bool, enabled);
        // Opens with a valid name and location, so a disabled button has to come from the edits
        // that follow.
        CreateLinkDialog dialog(target("docs/a.txt"), dir("links"), nullptr);
        nameBox(dialog)->setEditText(name);
        locationEdit(dialog)->setText(location);
        QCOMPARE(createButton(dialog)->isEnabled(), enabled);
    }

    void sourceLocationCanBeUndone()
    {
        CreateLinkDialog dialog(target("docs/a.txt"), dir("links"), nullptr);
        const QString old = locationEdit(dialog)->text();
        // Puts the folder that holds the target into the location edit.
        dialog.onInSourceDirButtonClicked();
        QCOMPARE(locationEdit(dialog)->text(), file("docs") + "/");
        // The second call finds the same location. It must not add an undo step, because the
        // single undo below has to bring back the first text.
        dialog.onInSourceDirButtonClicked();
        QCOMPARE(locationEdit(dialog)->text(), file("docs") + "/");
        locationEdit(dialog)->undo();
        QCOMPARE(locationEdit(dialog)->text(), old);
    }

    void acceptance_data()
    {
        // "name" is what is typed, blanks included. "answers" and "texts" run in parallel, one
        // answer for one box.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("texts");     // of the boxes shown
        QTest::addColumn<bool>("accepted");

        const QString& self = selfText;
        const QString& overwrite = overwriteText;
        const QString& cannot = cannotOverwriteText;
        // The new link would stand exactly where its target is. That is refused outright, with no
        // offer to overwrite.
        QTest::newRow("itself, file") << "docs/a.txt" << "docs" << "a.txt" << QStringList{"OK"}
                                      << QStringList{self} << false;
        QTest::newRow("itself, folder") << "docs/pics" << "docs" << "pics" << QStringList{"OK"}
                                        << QStringList{self} << false;
        QTest::newRow("file, yes") << "docs/a.txt" << "links" << "file" << QStringList{"Yes"}
                                   << QStringList{overwrite} << true;
        QTest::newRow("file, no") << "docs/a.txt" << "links" << "file" << QStringList{"No"}
                                  << QStringList{overwrite} << false;
        QTest::newRow("link, yes") << "docs/a.txt" << "links" << "link" << QStringList{"Yes"}
                                   << QStringList{overwrite} << true;
        QTest::newRow("link, no") << "docs/a.txt" << "links" << "link" << QStringList{"No"}
                                  << QStringList{overwrite} << false;
        // A real folder is refused with a notice and no question; its content is checked at the
        // end of the test.
        QTest::newRow("real folder") << "docs/a.txt" << "links" << "folder" << QStringList{"OK"}
                                     << QStringList{cannot} << false;
        // Blanks enable the button, but nothing is left after trimming, so the click itself has to
        // refuse them.
        QTest::newRow("blanks") << "docs/a.txt" << "links" << "   " << QStringList{"OK"}
                                << QStringList{"Name is empty."} << false;
        // The location is the real folder with "keep.txt" in it: "." would name that folder itself
        // and ".." the one above.
        QTest::newRow("dot") << "docs/a.txt" << "links/folder" << "." << QStringList{"OK"}
                             << QStringList{"\".\" is not a valid name."} << false;
        QTest::newRow("dot dot") << "docs/a.txt" << "links/folder" << ".." << QStringList{"OK"}
                                 << QStringList{"\"..\" is not a valid name."} << false;
        QTest::newRow("trimmed") << "docs/a.txt" << "links" << "  new  " << QStringList() << QStringList() << true;
    }

    void acceptance()
    {
        QFETCH(QString, target);
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, texts);
        QFETCH(bool, accepted);

        // Where the link has to appear: "  new  " in "links" gives "links/new".
        const QString linkFile = file(location + "/" + name.trimmed());
        {
            CreateLinkDialog dialog(this->target(target), dir(location), nullptr);
            nameBox(dialog)->setEditText(name);
            // No callback is passed, so no link is created yet and the checks below see the disk
            // as the dialog alone left it.
            QCOMPARE(textsOf(accept(dialog, answers)), texts);
            QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
            QCOMPARE(dialog.isVisible(), !accepted);
            if (accepted) {
                // Nothing was deleted to make way: the link takes the item's
                // place once it exists. The history keeps the name as typed.
                QCOMPARE(dialog.linkPath().toString(), linkFile);
                // Among the accepted rows, those with an answer are the ones that said "Yes" to
                // overwriting.
                QCOMPARE(dialog.replacesExisting(), !answers.isEmpty());
                // The old item has to be there still at this point; a free name has to be free
                // still.
                QCOMPARE(OB::FileSystem::exists(linkFile), dialog.replacesExisting());
                QVERIFY(OB::Operations::createLink(dialog.linkPath(), dialog.targetPath(), dialog.replacesExisting(),
                                                   nullptr));
                QCOMPARE(QFile::symLinkTarget(linkFile), file(target));
                // Compares with the untrimmed name, unlike the link's path above.
                QCOMPARE(OB::CoreObjects::settings()->value("LinkName").toStringList().value(0), name);
            } else {
                // A refused name must not enter the history; the key does not even exist.
                QVERIFY(!OB::CoreObjects::settings()->contains("LinkName"));
            }
        }
        // Whatever was declined or refused is as it was; the target never changes.
        if (!accepted) {
            QCOMPARE(OB::Test::readFile(file("links/file")), QByteArray("old"));
            QCOMPARE(QFile::symLinkTarget(file("links/link")), file("docs/pics"));
        }
        QCOMPARE(OB::Test::readFile(file("links/folder/keep.txt")), QByteArray("keep"));
        QCOMPARE(OB::Test::readFile(file("docs/a.txt")), QByteArray("a"));
        QCOMPARE(OB::Test::readFile(file("docs/pics/p.png")), QByteArray("p"));
    }

    // "Is it the target itself?" by what the paths lead to, and a link that
    // cannot be made leaves the item in its place.
    void linkPlaces_data()
    {
        // "made" is relative to the tree and empty when no link may result. An empty location
        // stands for the root of the tree.
        QTest::addColumn<QString>("target");
        // "BIND": the target's folder mounted again; "FULL": a full volume
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("made");  // where the new link is, if anywhere

        const QStringList ok{"OK"};
        // "alias" leads to "docs", so "alias/a.txt" is the target under another path. Comparing
        // the two path texts would miss that.
        QTest::newRow("folder through an alias") << "docs/a.txt" << "alias" << "a.txt" << ok << QStringList{selfText}
                                                 << "";
        // The other way round: here the target is named through the alias and the link's folder
        // directly.
        QTest::newRow("target through an alias") << "alias/a.txt" << "docs" << "a.txt" << ok
                                                 << QStringList{selfText} << "";
        // A bind mount is no link, so resolving links leaves two different paths for the same
        // file; the check has to recognise the item itself.
        QTest::newRow("folder through a bind mount") << "docs/a.txt" << "BIND" << "a.txt" << ok
                                                     << QStringList{selfText} << "";
        // The folder is the target's own, but the name is free. The link is allowed and really
        // lies in "docs".
        QTest::newRow("other name through an alias") << "docs/a.txt" << "alias" << "b.txt" << QStringList()
                                                     << QStringList() << "docs/b.txt";
        // The target is a link: what it leads to is never replaced by a
        // link to it, in its own folder, another one or through a chain.
        QTest::newRow("link to the item, same folder") << "docs/t" << "docs" << "a.txt" << ok
                                                       << QStringList{selfText} << "";
        // "links/toA" leads to "docs/a.txt". Replacing that file by a link to "links/toA" would
        // lose the content and leave two links pointing at each other.
        QTest::newRow("link to the item, another folder") << "links/toA" << "docs" << "a.txt" << ok
                                                          << QStringList{selfText} << "";
        QTest::newRow("link to the item, folder through a bind mount") << "docs/t" << "BIND" << "a.txt" << ok
                                                                       << QStringList{selfText} << "";
        // "docs/u" leads to "t" and from there to "a.txt", so two links have to be followed, and
        // the alias resolved, to see that the place is the item at the end.
        QTest::newRow("chain of links, folder through an alias") << "docs/u" << "alias" << "a.txt" << ok
                                                                 << QStringList{selfText} << "";
        // Nor is a link on the way: the new link would lead round to itself.
        QTest::newRow("chain of links, a link on the way") << "docs/u" << "docs" << "t" << ok
                                                           << QStringList{selfText} << "";
        // The chain is "links/v", "docs/u", "docs/t", "docs/a.txt". A new "docs/t" pointing to
        // "links/v" would close it into a circle.
        QTest::newRow("chain of links, a link on the way, another folder") << "links/v" << "docs" << "t" << ok
                                                                            << QStringList{selfText} << "";
        // Nor is a folder on the target's path, or one that holds it: named
        // like a link to a folder, the new link would lead round to itself.
        QTest::newRow("named like the link to the folder on the target's path") << "alias/a.txt" << "" << "alias"
                                                                                << ok << QStringList{selfText} << "";
        // The place is the folder "docs" itself. The answer is the notice about the link itself,
        // not the one about items that cannot be overwritten, so this check comes first.
        QTest::newRow("named like the folder that holds the target") << "docs/a.txt" << "" << "docs" << ok
                                                                     << QStringList{selfText} << "";
        // "pics" in the bind mount is the folder "docs/pics", which holds the target.
        QTest::newRow("named like the folder that holds the target, through a bind mount")
            << "docs/pics/p.png" << "BIND" << "pics" << ok << QStringList{selfText} << "";
        // A link to the folder that is not on the path is another item.
        QTest::newRow("named like a link to the folder off the target's path")
            << "docs/a.txt" << "" << "alias" << QStringList{"Yes"} << QStringList{overwriteText} << "alias";
        // Another link to the same item is no item of its own: it is replaced.
        QTest::newRow("link to the item, replacing another link") << "docs/t" << "links" << "same"
                                                                  << QStringList{"Yes"}
                                                                  << QStringList{overwriteText} << "links/same";
        // The dialog accepts after "Yes", since the item could be replaced as far as its kind
        // goes; the failure shows when the link is created.
        QTest::newRow("replacing, read-only folder") << "docs/a.txt" << "ro" << "file" << QStringList{"Yes", "OK"}
                                                     << QStringList{overwriteText, failedText} << "";
        // The old link takes no room, the new one (a long target) does.
        QTest::newRow("replacing, full volume") << "docs/LONG/t.txt" << "FULL" << "link" << QStringList{"Yes", "OK"}
                                                << QStringList{overwriteText, failedText} << "";
    }

    void linkPlaces()
    {
        QFETCH(QString, target);
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, texts);
        QFETCH(QString, made);
        // Adds the links the rows speak of to the basic tree. Texts such as "t" and "../docs/u"
        // are relative to the folder of the link that holds them.
        QVERIFY(m_dir->makeSymlink("alias", file("docs")));
        QVERIFY(m_dir->makeSymlink("docs/t", file("docs/a.txt")));
        QVERIFY(m_dir->makeSymlink("docs/u", QStringLiteral("t")));
        QVERIFY(m_dir->makeSymlink("links/toA", QStringLiteral("../docs/a.txt")));
        QVERIFY(m_dir->makeSymlink("links/same", file("docs/a.txt")));
        QVERIFY(m_dir->makeSymlink("links/v", QStringLiteral("../docs/u")));
        QVERIFY(m_dir->makeFile("ro/file", "old"));
        // Read and enter but no write permission. It is set after the file inside was made, which
        // would fail otherwise.
        QVERIFY(m_dir->setMode("ro", 0555));
        if (target.contains(QLatin1String("LONG"))) {
            // A folder name of 150 letters makes the link's text long, which the row for the full
            // volume needs.
            target.replace(QLatin1String("LONG"), QString(150, QLatin1Char('l')));
            QVERIFY(m_dir->makeFile(target, "t"));
        }
        // Filled for the rows that need a mount and kept until the function ends, because the last
        // checks still read from the volume.
        std::optional<OB::Test::BindMount> bind;
        std::optional<OB::Test::SmallVolume> volume;
        QString folder = file(location);
        if (location == QLatin1String("BIND")) {
            bind.emplace(file("docs"));
            // Where mounting is not possible the row is skipped, not failed.
            if (!bind->isMounted())
                OB_SKIP_WITHOUT_MOUNT(bind->reason());
            folder = bind->root();
        } else if (location == QLatin1String("FULL")) {
            volume.emplace(64 * 1024);
            if (!volume->isMounted())
                OB_SKIP_WITHOUT_MOUNT(volume->reason());
            folder = volume->root();
            // The old link has to be made before the volume is filled. Its text "old" names
            // nothing on the volume, which is enough for a link that is only read back.
            QVERIFY(QFile::link(QStringLiteral("old"), volume->path(name)));
            QFile fill(volume->path(QStringLiteral("fill")));
            QVERIFY(fill.open(QIODevice::WriteOnly));
            // Writes blocks until one comes up short or cannot be flushed. The flush matters:
            // QFile buffers, so a write alone can succeed while the disk is already full.
            while (fill.write(QByteArray(4096, 'f')) == 4096 && fill.flush()) {
            }
        }
        // Looked up after the links and the long folder exist, so that the target is found as it
        // now is.
        const Path targetPath = OB::FileSystem::getPathInfoFromStr(file(target)).path;

        if (location == QLatin1String("ro")) {
            // Root changes any folder: the attempt runs as an ordinary user.
            if (OB::Test::isRoot()) {
                // Permission bits do not stop root, so the replacement would succeed there. The
                // named piece makes the same request as an ordinary user, and 0 means that its own
                // checks passed.
                QCOMPARE(OB::Test::runUnprivileged("replaceInReadOnlyFolder",
                                                   {targetPath.toString(), folder, name}),
                         0);
            } else {
                const LinkAttempt attempt = makeLink(targetPath, Path::fromString(folder, true), name, answers);
                QCOMPARE(attempt.texts, texts);
                QVERIFY(!attempt.made);
            }
            // The failed replacement must leave the old file, with its content and not as a link.
            QCOMPARE(OB::Test::readFile(file("ro/file")), QByteArray("old"));
            QVERIFY(!QFileInfo(file("ro/file")).isSymLink());
        } else {
            const LinkAttempt attempt = makeLink(targetPath, Path::fromString(folder, true), name, answers);
            QCOMPARE(attempt.texts, texts);
            // A place in the row means that a link has to come out; an empty one covers refusals
            // and failed creations alike.
            QCOMPARE(attempt.made, !made.isEmpty());
            // The rows that name a place have targets that end at "docs/a.txt", directly or
            // through "docs/t", so the new link has to resolve to the same file.
            if (!made.isEmpty())
                QCOMPARE(QFileInfo(file(made)).canonicalFilePath(), QFileInfo(file("docs/a.txt")).canonicalFilePath());
            // The old link has survived the failed replacement. symLinkTarget() gives an absolute
            // path, so its text "old" reads as that name in the volume's root.
            if (volume)
                QCOMPARE(QFileInfo(volume->path(name)).symLinkTarget(), volume->path(QStringLiteral("old")));
        }
        // The target is as it was: a file, not a link to itself; the links on
        // the way still lead to it.
        QCOMPARE(QFileInfo(file("docs/u")).canonicalFilePath(), QFileInfo(file("docs/a.txt")).canonicalFilePath());
        // Resolved paths alone would not show whether the file itself had become a link, so this
        // is asked separately.
        QVERIFY(!QFileInfo(file("docs/a.txt")).isSymLink());
        QCOMPARE(OB::Test::readFile(file("docs/a.txt")), QByteArray("a"));
    }

    // The link's folder reached through a link to a folder (Q/Y leads to
    // P/X): the relative text climbs from where the link really lies, and
    // what it leads to is checked as written.
    void relativeThroughAFolderLink_data()
    {
        // The dialog is given "Q/Y" as location throughout, and the link really lies in "P/X".
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("written"); // the link's text; empty when none is made

        // Two steps up from "P/X" and down to "Q/X/cfg". Counted from "Q/Y" the text would be
        // "../X/cfg", which read from "P/X" leads to "P/X/cfg", another item with the same name.
        QTest::newRow("a new name") << "Q/X/cfg" << "new" << QStringList() << QStringList() << "../../Q/X/cfg";
        // The item in the way is "P/X/cfg", not the target "Q/X/cfg". Equal names are no reason to
        // refuse, so the normal question comes.
        QTest::newRow("over an item, yes") << "Q/X/cfg" << "cfg" << QStringList{"Yes"}
                                           << QStringList{overwriteText} << "../../Q/X/cfg";
        QTest::newRow("over an item, no") << "Q/X/cfg" << "cfg" << QStringList{"No"}
                                          << QStringList{overwriteText} << "";
        // The target leads back through the folder link to the item itself.
        QTest::newRow("over what the target leads to") << "Q/X/back" << "cfg" << QStringList{"OK"}
                                                       << QStringList{selfText} << "";
        // Reached through the same folder link: the text is the shortest way.
        QTest::newRow("target through the folder link") << "Q/Y/sub/t" << "new" << QStringList()
                                                        << QStringList() << "sub/t";
    }

    void relativeThroughAFolderLink()
    {
        QFETCH(QString, target);
        QFETCH(QString, name);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, texts);
        QFETCH(QString, written);
        // The two files named "cfg" have different contents, so the checks can tell which one was
        // touched.
        QVERIFY(m_dir->makeFile("P/X/cfg", "old"));
        QVERIFY(m_dir->makeFile("P/X/sub/t", "t"));
        QVERIFY(m_dir->makeSymlink("Q/Y", QStringLiteral("../P/X")));
        QVERIFY(m_dir->makeFile("Q/X/cfg", "target"));
        // "back" leads to "Q/Y/cfg", and as "Q/Y" is "P/X", to "P/X/cfg": the very place where one
        // row wants its link.
        QVERIFY(m_dir->makeSymlink("Q/X/back", QStringLiteral("../Y/cfg")));

        // The real place of the new link, written without the folder link the dialog was given.
        const QString link = file("P/X/" + name);
        LinkAttempt attempt;
        // Both texts stay empty unless the dialog is accepted, which matches the empty "written"
        // of the refused rows.
        QString text;
        QString shown;
        {
            CreateLinkDialog dialog(this->target(target), dir("Q/Y"), nullptr);
            // Not done through makeLink(), because the relative box has to be set and the texts
            // read while the dialog is open.
            setRelative(dialog, true);
            nameBox(dialog)->setEditText(name);
            attempt.texts = textsOf(accept(dialog, answers, [&] {
                attempt.accepted = dialog.result() == QDialog::Accepted;
                if (attempt.accepted) {
                    // Read after acceptance, so this is the final text that goes into the link,
                    // and the label has to show the same.
                    text = dialog.targetPath();
                    shown = shownTarget(dialog);
                    attempt.made = OB::Operations::createLink(dialog.linkPath(), dialog.targetPath(),
                                                              dialog.replacesExisting(), nullptr);
                }
            }));
        }
        QCOMPARE(attempt.texts, texts);
        QCOMPARE(attempt.made, !written.isEmpty());
        // The text is compared as written; where it leads is checked further down by resolving the
        // link.
        QCOMPARE(text, written);
        QCOMPARE(shown, written);
        if (written.isEmpty()) {
            // Nothing replaced: the item is as it was.
            QCOMPARE(OB::Test::readFile(file("P/X/cfg")), QByteArray("old"));
            QVERIFY(!QFileInfo(file("P/X/cfg")).isSymLink());
        } else {
            QVERIFY(QFileInfo(link).isSymLink());
            // Settles that the climb was counted from the right folder: the link, read from "P/X",
            // has to end at the same item as the target's path.
            QCOMPARE(QFileInfo(link).canonicalFilePath(), QFileInfo(file(target)).canonicalFilePath());
        }
        // The target keeps its content in every row, including the one that replaces the other
        // "cfg".
        QCOMPARE(OB::Test::readFile(file("Q/X/cfg")), QByteArray("target"));
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        CreateLinkDialog dialog(target("docs/a.txt"), dir("links"), nullptr);
        // The relative text is the one with steps upwards, so the look is taken with that form in
        // the target label.
        setRelative(dialog, true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Brings the layout up to date before the picture is taken and the widgets are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("createlinkdialog"), look));
        // The comparison with an empty list makes a failure report the entries that were found
        // outside.
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());
    }
};

OB_GUI_TEST_MAIN(TestCreateLinkDialog)

#include "tst_createlinkdialog.moc"
