/*
 * Tests how Operations moves file items through the system clipboard and through drag and drop:
 * what a cut or copy writes, how URLs are turned back into items, and which transfer task a paste
 * or drop starts. Most tests build a QMimeData from files of a temporary tree, hand it to
 * Operations, and look at the dialogs seen and the tasks started. catchTasks() and the dialog
 * answers have to be set up before the call under test, because that call returns only once its
 * dialog is closed. The last test differs: it leaves tasks uncaught and lets the real task monitor
 * change the disk.
 */
#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/services/translator.h"
#include "core/tasks/clonedpaths.h"
#include "core/tasks/transferitemstask.h"
#include "gui/app/mainwindow.h"
#include "gui/dirlist/basedirlistview.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/foundation/messagebox.h"
#include "gui/foundation/preferences.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/operations.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/taskmanager.h"

#include "archivertesthelpers.h"
#include "fakemainwindow.h"
#include "guitestmain.h"
#include "looktest.h"
#include "modalanswerer.h"
#include "operationstest.h"
#include "temptree.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

using OB::Operations;
using OB::Path;
using OB::PathInfos;
using OB::TransferItemsTask;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

namespace {

// Used in both directions: to read the effect a cut or copy has written, and to plant one before a
// paste.
const QString effectFormat = QStringLiteral("Preferred DropEffect");
// These texts are compared in full with what the dialog shows, so rewording a message in the
// program means changing it here too.
const QString nonLocal = QStringLiteral("Pasting of non-local items is not supported. These items will be ignored.");
const QString mixture = QStringLiteral("This operation cannot be done for items from multiple archives or for a "
                                       "combination of archived and non-archived items. Operation has been canceled.");
const QString vanished =
    QStringLiteral("Some items from the clipboard do not exist any more. These items will be ignored.");

QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

// The length comes from the list, so zero bytes count: bytes({2, 0, 0, 0}) has four bytes, where
// building from a C string would stop after the first.
QByteArray bytes(std::initializer_list<char> values)
{
    return QByteArray(values.begin(), qsizetype(values.size()));
}

}

// Qt Test runs the private slots in the order they are declared and feeds each one the rows of the
// slot of the same name ending in "_data". Helpers therefore have to stay outside "private slots",
// or they would be run as tests.
class TestClipboard : public OB::Test::OperationsTest
{
    Q_OBJECT

private:
    // The flag, not the disk, says whether the path is a folder, so these also work for items that
    // do not exist yet.
    Path dirPath(const QString& name) const { return Path::fromString(file(name), true); }
    Path filePath(const QString& name) const { return Path::fromString(file(name), false); }

    // Gives an empty list when there is no task to ask, so a comparison with expected names fails
    // instead of reading through a null pointer.
    QStringList taskItemNames() const
    {
        QStringList names;
        if (TransferItemsTask* task = onlyStartedTask())
            for (const OB::PathInfo& info : task->items())
                names.append(info.path.name());
        return names;
    }

    // Texts starting "ROOT/" are files of the fixture, "file://ROOT/" URLs of
    // them as written, others are URLs as they are.
    QList<QUrl> urlsOf(const QStringList& texts) const
    {
        QList<QUrl> urls;
        // The text is taken by value because replace() changes it in place. With the root
        // "/tmp/t", "ROOT/a.txt" becomes the local file "/tmp/t/a.txt".
        for (QString text : texts) {
            if (text.startsWith(QLatin1String("ROOT/")))
                urls.append(QUrl::fromLocalFile(text.replace(QLatin1String("ROOT"), m_dir->root())));
            else
                urls.append(QUrl(text.replace(QLatin1String("file://ROOT"), "file://" + m_dir->root())));
        }
        return urls;
    }

    // Each member's content is its own name. The members are written to a scratch folder that is
    // deleted at the end, so the next archive starts from an empty one and no loose copies stay
    // beside the archive. Extra options go before the archive's name.
    void makeArchive(const QString& name, const QStringList& members, const QStringList& options = {})
    {
        for (const QString& member : members)
            QVERIFY(m_dir->makeFile("packing/" + member, member.toUtf8()));
        QCOMPARE(OB::Test::runArchiver(QStringList{"a"} + options + QStringList{file(name)} + members,
                                       file("packing")),
                 0);
        QVERIFY(OB::FileSystem::forceDeletePath(file("packing")));
    }

protected:
    // Each file holds its own name as content, which lets a test tell on disk which file has
    // landed where. The names cover a space, quotes and a line break, all of which have to survive
    // URLs and dialog texts. The clipboard is shared by the whole application, so it is cleared to
    // keep one test's data out of the next.
    void initFunction() override
    {
        OperationsTest::initFunction();
        for (const char* name : {"a.txt", "b c.txt", "say \"hi\".txt", "line\nbreak"})
            QVERIFY(m_dir->makeFile(QLatin1String(name), name));
        QVERIFY(m_dir->makeDir("dst"));
        clipboard()->clear();
    }

private slots:
    // The effect is a four-byte number with the lowest byte first: 5 for a copy, 2 for a cut.
    void cutAndCopyWriteUrlsAndTheDropEffect_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QByteArray>("effect");
        QTest::newRow("copy") << false << bytes({5, 0, 0, 0});
        QTest::newRow("cut") << true << bytes({2, 0, 0, 0});
    }

    void cutAndCopyWriteUrlsAndTheDropEffect()
    {
        QFETCH(bool, cut);
        QFETCH(QByteArray, effect);
        Operations::cutCopyItemsToClipboard({filePath("b c.txt"), filePath("line\nbreak")}, cut, nullptr);
        const QMimeData* data = clipboard()->mimeData();
        QVERIFY(data);
        // Both the order of the items and the line break in the second name have to come through
        // unchanged.
        QCOMPARE(data->urls(),
                 (QList<QUrl>{QUrl::fromLocalFile(file("b c.txt")), QUrl::fromLocalFile(file("line\nbreak"))}));
        QCOMPARE(data->data(effectFormat), effect);
        QVERIFY(!data->hasFormat(QStringLiteral("text/plain")));
        // Comparing the whole list also fixes the order of the formats and fails on any additional
        // one.
        QCOMPARE(data->formats(), (QStringList{QStringLiteral("text/uri-list"), effectFormat}));
    }

    // A name that is not UTF-8 comes back byte for byte.
    void invalidUtf8NameSurvivesTheClipboard()
    {
        const QByteArray raw = OB::Test::TempTree::invalidUtf8Name();
        QVERIFY(m_dir->makeFileRaw(raw, "raw"));
        // The item is looked up on disk, so the test starts from a path that is known to exist
        // under exactly these bytes.
        const OB::PathInfo info = OB::FileSystem::getPathInfoFromStr(
            OB::FileNameCodec::decode(m_dir->rawPath(raw)));
        QVERIFY(!info.isNull());
        Operations::cutCopyItemsToClipboard({info.path}, false, nullptr);
        ModalAnswerer answerer;
        const PathInfos infos = Operations::urlsToPathInfos(clipboard()->mimeData()->urls(), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos.first().path, info.path);
    }

    // A drag of a name that is not UTF-8 carries its bytes: another program,
    // or another run of this one, reads from the list of URLs that very item,
    // not its twin of replacement characters nor bytes of an encoded surrogate.
    void dragsNameTheBytes()
    {
        const QByteArray raw = OB::Test::TempTree::invalidUtf8Name();
        QVERIFY(m_dir->makeFileRaw(raw, "raw"));
        // The twin really exists, so a lossy conversion of the name would still find an item and
        // raise no warning. Only the comparison of paths further down tells the two apart.
        QVERIFY(m_dir->makeFileRaw(OB::FileNameCodec::validText(OB::FileNameCodec::decode(raw)).toUtf8(), "twin"));
        QVERIFY(m_dir->makeDir("docs"));
        // This local name hides the helper file() for the rest of the test, which is why the
        // folder is reached through dirPath().
        const Path file(OB::FileNameCodec::decode(m_dir->rawPath(raw)));
        const std::unique_ptr<QMimeData> dragged(OB::BaseDirListView::makeMimeData({file, dirPath("docs")}));
        const QByteArray list = dragged->data(QStringLiteral("text/uri-list"));
        // The expected line is made from the raw bytes, each byte outside the unreserved
        // characters written as a percent sign and two hex digits, with "/" left as it is. Lines
        // of a URL list end in "\r\n".
        QVERIFY2(list.startsWith("file://" + m_dir->rawPath(raw).toPercentEncoding("/") + "\r\n"), list.constData());
        // As another process receives it: the text of the list alone.
        QMimeData received;
        received.setData(QStringLiteral("text/uri-list"), list);
        ModalAnswerer answerer;
        const PathInfos infos = Operations::urlsToPathInfos(received.urls(), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(answerer.seen().isEmpty());
        QCOMPARE(infos.size(), 2);
        QCOMPARE(infos.first().path, file);
        QCOMPARE(infos.last().path, dirPath("docs"));
    }

    void copyPathPutsTheDisplayText_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("folder") << true << "/";
        QTest::newRow("file") << false << "";
    }

    void copyPathPutsTheDisplayText()
    {
        QFETCH(bool, folder);
        QFETCH(QString, suffix);
        // On disk "b c.txt" is a plain file in both rows, so the trailing slash can only come from
        // the path's folder flag.
        Operations::copyPathToClipboard(Path::fromString(file("b c.txt"), folder));
        QCOMPARE(clipboard()->text(), file("b c.txt") + suffix);
        // Without URLs on the clipboard a later paste has nothing to transfer, as the row "text
        // only" of the paste test shows.
        QVERIFY(!clipboard()->mimeData()->hasUrls());
    }

    // Only a complete little-endian 2 turns a paste into a move. Everything else, including a
    // missing or malformed effect, falls back to a copy, which leaves the originals alone.
    void pasteReadsTheDropEffect_data()
    {
        QTest::addColumn<QByteArray>("effect");   // null: none written
        QTest::addColumn<bool>("urls");
        QTest::addColumn<QString>("target");      // empty: a null target
        QTest::addColumn<int>("type");            // -1: nothing started

        QTest::newRow("no drop effect") << QByteArray() << true << "dst" << int(TransferItemsTask::Copy);
        QTest::newRow("cut by another program") << bytes({2, 0, 0, 0}) << true << "dst"
                                                << int(TransferItemsTask::Move);
        QTest::newRow("copy") << bytes({5, 0, 0, 0}) << true << "dst" << int(TransferItemsTask::Copy);
        // 7 is 4 + 2 + 1 and so contains the bit of 2. A copy is still expected, which means the
        // value has to be compared as a whole and not tested for that bit.
        QTest::newRow("unknown value") << bytes({7, 0, 0, 0}) << true << "dst" << int(TransferItemsTask::Copy);
        // Read with the lowest byte first, these bytes give 0x02000000 and not 2, hence a copy.
        QTest::newRow("big-endian two") << bytes({0, 0, 0, 2}) << true << "dst" << int(TransferItemsTask::Copy);
        QTest::newRow("shorter than four bytes") << bytes({2, 0}) << true << "dst" << int(TransferItemsTask::Copy);
        // The effect alone asks for a move, but with no URLs there is nothing to move.
        QTest::newRow("text only") << bytes({2, 0, 0, 0}) << false << "dst" << -1;
        QTest::newRow("null target") << bytes({2, 0, 0, 0}) << true << "" << -1;
        QTest::newRow("own folder") << bytes({5, 0, 0, 0}) << true << "." << int(TransferItemsTask::Copy);
    }

    void pasteReadsTheDropEffect()
    {
        QFETCH(QByteArray, effect);
        QFETCH(bool, urls);
        QFETCH(QString, target);
        QFETCH(int, type);
        // Allocated on the heap and not deleted here because setMimeData() hands the object over
        // to the clipboard.
        auto* data = new QMimeData;
        if (urls)
            data->setUrls({QUrl::fromLocalFile(file("a.txt")), QUrl::fromLocalFile(file("b c.txt"))});
        else
            data->setText(file("a.txt"));
        // A null array leaves the format out altogether, which is a different case from a format
        // that is present with too few bytes.
        if (!effect.isNull())
            data->setData(effectFormat, effect);
        clipboard()->setMimeData(data);
        catchTasks();
        // An empty string becomes a null path, "." the root of the fixture, where the pasted files
        // already are, and any other text a folder below that root.
        const Path targetDir = target.isEmpty() ? Path() : target == "." ? Path::fromString(m_dir->root(), true)
                                                                         : dirPath(target);

        ModalAnswerer answerer;   // a paste never asks and shows nothing here
        Operations::pasteItemsFromClipboard(targetDir, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(answerer.seen().isEmpty());
        // Rows with -1 end here, since there is no task whose properties could be checked.
        if (type < 0) {
            QVERIFY(m_started.empty());
            return;
        }
        TransferItemsTask* task = onlyStartedTask();
        QVERIFY(task);
        QCOMPARE(int(task->type()), type);
        QCOMPARE(task->target(), targetDir);
        QCOMPARE(taskItemNames(), (QStringList{"a.txt", "b c.txt"}));
        // A copy pasted into the items' own folder gets cloned names.
        QVERIFY(task->cloneIfSame());
        QVERIFY(task->isActiveTargetOnSuccess());
    }

    // "move" sets only which action is proposed, and the proposed one is expected as the first
    // button. The answer decides the type of the task, so two of the rows choose against the
    // proposal. One item is named in the question, several are counted.
    void dropAsksCopyOrMove_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("type");   // -1: nothing started

        const QStringList copyFirst{"Copy", "Move", "Cancel"};
        const QStringList moveFirst{"Move", "Copy", "Cancel"};
        QTest::newRow("one item, copy proposed")
            << QStringList{"a.txt"} << false << "Copy" << "Drop item" << "Do you want to drop \"a.txt\" to \"dst\"?"
            << copyFirst << int(TransferItemsTask::Copy);
        QTest::newRow("one item, move proposed, copy chosen")
            << QStringList{"a.txt"} << true << "Copy" << "Drop item" << "Do you want to drop \"a.txt\" to \"dst\"?"
            << moveFirst << int(TransferItemsTask::Copy);
        QTest::newRow("several items, move")
            << QStringList{"a.txt", "b c.txt", "line\nbreak"} << true << "Move" << "Drop items"
            << "Do you want to drop 3 item(s) to \"dst\"?" << moveFirst << int(TransferItemsTask::Move);
        QTest::newRow("several items, copy proposed, move chosen")
            << QStringList{"a.txt", "b c.txt"} << false << "Move" << "Drop items"
            << "Do you want to drop 2 item(s) to \"dst\"?" << copyFirst << int(TransferItemsTask::Move);
        QTest::newRow("canceled move") << QStringList{"a.txt"} << true << "Cancel" << "Drop item"
                                       << "Do you want to drop \"a.txt\" to \"dst\"?" << moveFirst << -1;
        // The name looks like HTML and has to appear in the question letter by letter, not as a
        // line break and a rule.
        QTest::newRow("markup in a name")
            << QStringList{"<br>x<hr>.txt"} << false << "Copy" << "Drop item"
            << "Do you want to drop \"<br>x<hr>.txt\" to \"dst\"?" << copyFirst << int(TransferItemsTask::Copy);
    }

    void dropAsksCopyOrMove()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, move);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        QFETCH(int, type);
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& name : names) {
            // Some rows use names the fixture does not have, such as the one with markup. They are
            // created here because a URL of a missing file would bring up a warning in place of
            // the question.
            if (!m_dir->exists(name))
                QVERIFY(m_dir->makeFile(name, "x"));
            urls.append(QUrl::fromLocalFile(file(name)));
        }
        data.setUrls(urls);
        catchTasks();

        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(answer));
        // The three flags are, in order, the proposed move, whether to ask, and whether this is a
        // paste.
        const bool started = Operations::dropOrPasteItems(&data, dirPath("dst"), move, true, false, m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        const OB::Test::SeenModal seen = answerer.seen().first();
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.buttons, buttons);
        // Rich text would interpret the tags in a file name, so the dialog has to show plain text.
        QVERIFY(!seen.richText);
        // A canceled drop tells the view so: the source keeps its originals.
        QCOMPARE(started, type >= 0);
        if (type < 0) {
            QVERIFY(m_started.empty());
            return;
        }
        TransferItemsTask* task = onlyStartedTask();
        QVERIFY(task);
        QCOMPARE(int(task->type()), type);
        QCOMPARE(taskItemNames(), names);
        // A paste from the clipboard sets this flag, a drop does not.
        QVERIFY(!task->cloneIfSame());
        QVERIFY(task->isActiveTargetOnSuccess());
    }

    void theProposedActionIsTheDefault_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("copy") << false;
        QTest::newRow("move") << true;
    }

    // Return takes the proposed action.
    void theProposedActionIsTheDefault()
    {
        QFETCH(bool, move);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file("a.txt"))});
        catchTasks();
        QString focused;
        // The drop blocks in the dialog's own event loop, so the key press has to be queued
        // beforehand; the timer fires once that loop runs. The focused button's text is noted
        // before Return closes the box. If no push button has the focus, the text stays empty and
        // the comparison below fails.
        QTimer::singleShot(0, m_widget.get(), [&focused] {
            auto* box = qobject_cast<OB::MessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (auto* button = qobject_cast<OB::PushButton*>(box->focusWidget()))
                focused = button->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(Operations::dropOrPasteItems(&data, dirPath("dst"), move, true, false, m_widget.get()));
        QCOMPARE(focused, move ? QStringLiteral("Move") : QStringLiteral("Copy"));
        QVERIFY(onlyStartedTask());
        QCOMPARE(onlyStartedTask()->isMove(), move);
    }

    void dropQuestionLooksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void dropQuestionLooksRight()
    {
        // Provides "look", whose scale and identity are used below to check and store the picture.
        OB_TAKE_LOOK();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file("say \"hi\".txt"))});
        catchTasks();
        QPixmap picture;
        QList<QRect> buttons;
        QRect inside;
        QTimer::singleShot(0, m_widget.get(), [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            // Delivers pending layout requests at once, so the picture and the button rectangles
            // show the finished layout and not a state before it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            picture = box->grab();
            inside = box->rect();
            // A button's own position is relative to its direct parent, so it is mapped to the box
            // to be comparable with the box's rectangle. The rectangles are stored as values
            // because the box is closed before they are checked.
            for (auto* button : box->findChildren<OB::PushButton*>())
                buttons.append(QRect(button->mapTo(box, QPoint()), button->size()));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        // Escape counts as a cancel: the drop reports that nothing was started, although a move
        // was proposed.
        QVERIFY(!Operations::dropOrPasteItems(&data, dirPath("dst"), true, true, false, m_widget.get()));
        // A null picture means the timer found no dialog to grab.
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("dropquestion"), look));
        // Copy, Move and Cancel inside the box, one width.
        QCOMPARE(buttons.size(), 3);
        for (const QRect& button : std::as_const(buttons)) {
            QVERIFY(inside.contains(button));
            QCOMPARE(button.width(), buttons.first().width());
        }
        QVERIFY(m_started.empty());
    }

    // The caller's wish to ask and the user's preference both have to be on for the question to
    // appear. Each row turns off just one of them.
    void dropWithoutQuestion_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("askBeforeDrop");
        QTest::newRow("preference off") << true << false;
        QTest::newRow("not asked for") << false << true;
    }

    void dropWithoutQuestion()
    {
        QFETCH(bool, ask);
        QFETCH(bool, askBeforeDrop);
        OB::Preferences::askBeforeDrop.setValue(askBeforeDrop);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file("a.txt"))});
        catchTasks();
        ModalAnswerer answerer;
        QVERIFY(Operations::dropOrPasteItems(&data, dirPath("dst"), true, ask, false, m_widget.get()));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(answerer.seen().isEmpty());
        QVERIFY(onlyStartedTask());
        // With no question to answer, the proposed action is carried out as it is, here a move.
        QVERIFY(onlyStartedTask()->isMove());
    }

    // 0 passes a null pointer, 1 data with text but no URLs, 2 a URL whose file does not exist.
    void dropOfNothingIsNotAccepted_data()
    {
        QTest::addColumn<int>("what");
        QTest::newRow("no data") << 0;
        QTest::newRow("text only") << 1;
        QTest::newRow("only vanished items") << 2;
    }

    void dropOfNothingIsNotAccepted()
    {
        QFETCH(int, what);
        QMimeData data;
        if (what == 1)
            data.setText(file("a.txt"));
        if (what == 2)
            data.setUrls({QUrl::fromLocalFile(file("gone.txt"))});
        catchTasks();
        ModalAnswerer answerer;
        // Only the vanished item brings up a message, which needs its OK. The other two rows are
        // refused silently.
        if (what == 2)
            answerer.answer(ModalAnswer::button("OK"));
        QVERIFY(!Operations::dropOrPasteItems(what == 0 ? nullptr : &data, dirPath("dst"), true, true, false,
                                              m_widget.get()));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QVERIFY(m_started.empty());
    }

    // Three outcomes are covered. Non-local or vanished items are left out with a warning while
    // the rest keep their order. A mixture of sources gives no items at all, and neither does a
    // path through "." or "..", even beside a valid one.
    void urlsBecomeItems_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("expected");   // paths below the fixture
        QTest::addColumn<QString>("warning");

        QTest::newRow("plain files") << QStringList{"ROOT/a.txt", "ROOT/say \"hi\".txt"} << QStringList()
                                     << QStringList{"a.txt", "say \"hi\".txt"} << "";
        QTest::newRow("none") << QStringList() << QStringList() << QStringList() << "";
        QTest::newRow("a non-local one among local ones")
            << QStringList{"ROOT/a.txt", "https://example.com/x.txt", "ROOT/line\nbreak"} << QStringList()
            << QStringList{"a.txt", "line\nbreak"} << nonLocal;
        QTest::newRow("one of three deleted")
            << QStringList{"ROOT/a.txt", "ROOT/b c.txt", "ROOT/line\nbreak"} << QStringList{"b c.txt"}
            << QStringList{"a.txt", "line\nbreak"} << vanished;
        QTest::newRow("items of a zip") << QStringList{"ROOT/z.zip/in.txt", "ROOT/z.zip/more.txt"} << QStringList()
                                        << QStringList{"z.zip/in.txt", "z.zip/more.txt"} << "";
        QTest::newRow("archived with plain") << QStringList{"ROOT/z.zip/in.txt", "ROOT/a.txt"} << QStringList()
                                             << QStringList() << mixture;
        QTest::newRow("two archives") << QStringList{"ROOT/z.zip/in.txt", "ROOT/y.zip/in.txt"} << QStringList()
                                      << QStringList() << mixture;
        QTest::newRow("a member gone from the zip")
            << QStringList{"ROOT/z.zip/in.txt", "ROOT/z.zip/gone.txt"} << QStringList() << QStringList{"z.zip/in.txt"}
            << vanished;
        // A folder's parent, or the folder through a dot, is no item of that
        // name: all is refused before anything is planned.
        const auto dots = [](const QString& path) {
            // "ROOT" stays in the text as a placeholder and is swapped for the fixture's real root
            // when the test compares the message.
            return QStringLiteral("The path \"ROOT%1\" goes through \".\" or \"..\", so it does not say which item "
                                  "it is. Nothing has been dropped or pasted.")
                .arg(path);
        };
        QTest::newRow("a folder's parent") << QStringList{"ROOT/docs/.."} << QStringList() << QStringList()
                                           << dots("/docs/..");
        QTest::newRow("a folder through a dot") << QStringList{"ROOT/docs/."} << QStringList() << QStringList()
                                                << dots("/docs/.");
        QTest::newRow("a file through a parent, beside a plain one")
            << QStringList{"ROOT/a.txt", "ROOT/docs/../b c.txt"} << QStringList() << QStringList()
            << dots("/docs/../b c.txt");
        // The dots are hidden in the encoding, so the check has to see the decoded path. The
        // message shows them decoded as well.
        QTest::newRow("dots percent-encoded") << QStringList{"file://ROOT/docs/%2E%2E"} << QStringList()
                                              << QStringList() << dots("/docs/..");
        // Only a whole path component of one or two dots is refused; "..x" is an ordinary name.
        QTest::newRow("a name that begins with dots") << QStringList{"ROOT/..x"} << QStringList()
                                                      << QStringList{"..x"} << "";
    }

    void urlsBecomeItems()
    {
        QFETCH(QStringList, urls);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);
        makeArchive("z.zip", {"in.txt", "more.txt"});
        makeArchive("y.zip", {"in.txt"});
        QVERIFY(m_dir->makeFile("docs/x.txt", "x"));
        QVERIFY(m_dir->makeFile("..x", "x"));
        // Deleted only after everything has been created, so the URLs name files that existed and
        // then disappeared, as happens between a copy and a paste.
        for (const QString& name : deleted)
            QVERIFY(OB::FileSystem::forceDeletePath(file(name)));

        ModalAnswerer answerer;
        // An answer is prepared only for rows that expect a warning; the count of dialogs is
        // checked below for both kinds.
        if (!warning.isEmpty())
            answerer.answer(ModalAnswer::button("OK"));
        const PathInfos infos = Operations::urlsToPathInfos(urlsOf(urls), m_widget.get());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Ombrix"));
            QCOMPARE(answerer.seen().first().text, QString(warning).replace(QLatin1String("ROOT"), m_dir->root()));
        }
        QStringList found;
        for (const OB::PathInfo& info : infos) {
            QVERIFY(!info.isNull());
            // Cuts off the root and the slash after it: with the root "/tmp/t",
            // "/tmp/t/z.zip/in.txt" loses 7 characters and leaves "z.zip/in.txt".
            found.append(info.path.toString().mid(m_dir->root().size() + 1));
        }
        QCOMPARE(found, expected);
    }

    // A dropped "docs/.." is not taken for an item named "..": neither a
    // copy nor a move of the parent's content is planned.
    void dropOfAFoldersParentPlansNothing_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("paste");
        QTest::newRow("copy") << false << false;
        QTest::newRow("move") << true << false;
        QTest::newRow("paste") << false << true;
    }

    void dropOfAFoldersParentPlansNothing()
    {
        QFETCH(bool, move);
        QFETCH(bool, paste);
        QVERIFY(m_dir->makeFile("docs/x.txt", "x"));
        // With the question turned off, the refusal is the only dialog that can appear, and a
        // wrongly accepted drop would start its task at once.
        OB::Preferences::askBeforeDrop.setValue(false);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file("docs/.."))});
        catchTasks();
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button("OK"));
        // The paste row passes false for asking and true for pasting, the other two the reverse.
        QVERIFY(!Operations::dropOrPasteItems(&data, dirPath("dst"), move, !paste, paste, m_widget.get()));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().text.contains(QStringLiteral("goes through")));
        QVERIFY(m_started.empty());
        QVERIFY(m_dir->exists("docs/x.txt"));
    }

    void canceledArchivePasswordGivesNothing()
    {
        // The second option encrypts the archive's headers, so even the list of its members cannot
        // be read without the password. Merely finding out whether "inner.txt" exists therefore
        // has to ask for it.
        makeArchive("locked.7z", {"inner.txt"}, {"-pletmein", "-mhe=on"});
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file("locked.7z/inner.txt"))});
        catchTasks();
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::reject());
        // Called as a paste that does not ask, so no question about copying or moving mixes with
        // the password dialog.
        QVERIFY(!Operations::dropOrPasteItems(&data, dirPath("dst"), false, false, true, m_widget.get()));
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        // Only the password was asked: no warning follows the refusal.
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(m_started.empty());
    }

    // Copy and paste into the same folder, cut and paste into another, through
    // the real task monitor: the files land on disk and what was pasted
    // becomes the current item of the active panel.
    void pasteLandsOnDiskAndBecomesCurrent()
    {
        // The window's task monitor runs the pastes.
        OB::MainWindow window;
        OB::DirListPanel panel(nullptr, nullptr);
        panel.resize(640, 400);
        panel.show();
        OB::Test::FakeMainWindow::setPanels(&panel, nullptr);
        // The panel is a local object, so the pointer to it has to be withdrawn on every way out,
        // including a failed check that returns early. Being declared after the panel, the guard
        // runs before the panel is destroyed.
        const auto forgetPanel = qScopeGuard([] { OB::Test::FakeMainWindow::setPanels(nullptr, nullptr); });
        QVERIFY(panel.listView()->goToDir(Path::fromString(m_dir->root(), true)));

        // Worked out before the paste, while the folder is in the same state the paste will find;
        // afterwards the cloned name is already taken.
        const Path clone = OB::ClonedPaths::getClonedPath(filePath("line\nbreak"));
        Operations::cutCopyItemsToClipboard({filePath("line\nbreak")}, false, nullptr);
        Operations::pasteItemsFromClipboard(Path::fromString(m_dir->root(), true), m_widget.get());
        // The paste only starts the task. The disk may be checked once no task is left, with up to
        // 30 seconds allowed for that.
        QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));
        QCOMPARE(m_dir->read(clone.name()), QByteArray("line\nbreak"));
        QCOMPARE(m_dir->read("line\nbreak"), QByteArray("line\nbreak"));
        // The selection may follow later than the end of the task, so the comparison is repeated
        // for a while instead of made once.
        QTRY_COMPARE(panel.currentPath(), clone);

        Operations::cutCopyItemsToClipboard({filePath("a.txt")}, true, nullptr);
        Operations::pasteItemsFromClipboard(dirPath("dst"), m_widget.get());
        QVERIFY(QTest::qWaitFor([] { return OB::TaskManager::taskCount() == 0; }, 30000));
        QCOMPARE(m_dir->read("dst/a.txt"), QByteArray("a.txt"));
        // The cut was written as a move, so the original has to be gone after the paste, unlike in
        // the copy above.
        QVERIFY(!m_dir->exists("a.txt"));
        // An item that landed in a subfolder makes that subfolder current.
        QTRY_COMPARE(panel.currentPath(), dirPath("dst"));
    }
};

// The generated file included below is needed because the class with Q_OBJECT is declared in a
// source file and not in a header; it has to come after the class.
OB_GUI_TEST_MAIN(TestClipboard)

#include "tst_clipboard.moc"
