// Names received from outside, through every place that shows or quotes them:
// what is shown is what the name is.

#include "core/paths/filenamecodec.h"
#include "core/paths/filesystem.h"
#include "core/tasks/issues.h"
#include "core/tasks/taskinfo.h"
#include "gui/dirlist/dirlistmodel.h"
#include "gui/dirlist/dirlistview.h"
#include "gui/dirlist/iteminfo.h"
#include "gui/foundation/elidedlabel.h"
#include "gui/operations/deleteitemsdialog.h"
#include "gui/operations/renameitemdialog.h"
#include "gui/panel/dirlistpanel.h"
#include "gui/tasks/itempropertiesdialog.h"
#include "gui/tasks/taskprogressdialog.h"

#include "guitestmain.h"
#include "looktest.h"
#include "tasktesting.h"
#include "temptree.h"

#include <QLabel>

#include <algorithm>

using OB::FileNameCodec;
using OB::Path;
using OB::PathInfo;

namespace {

// Every text the window's labels show, whole (an elided label's full text).
QStringList labelTexts(const QWidget& window)
{
    QStringList texts;
    // findChildren() goes through the whole widget tree and includes labels that are not visible,
    // so a dialog need not be shown before its texts are read.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // QLabel::text() is not virtual, so the cast is needed to reach the elided label's own
        // text().
        const auto* elided = qobject_cast<const OB::ElidedLabel*>(label);
        const QString text = elided ? elided->text() : label->text();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// Nothing of the name is hidden or reordered, and no byte that is not text
// is left to the toolkit to draw. Line feeds are the window's own.
bool showsNothingHidden(const QString& text)
{
    // Line feeds are removed from a copy, so labels of several lines pass. One that comes from a
    // name is not noticed here; the callers' comparison with the expected spelling covers it.
    return !FileNameCodec::hasHiddenCharacters(QString(text).remove(QLatin1Char('\n')))
        && !FileNameCodec::hasRawBytes(text);
}

// Joins the texts for a failure message, so that a label that was not found can be compared with
// those that were there.
QString failing(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | "));
}

}

// Creates files with awkward names and reads back the texts that the panel, the tool tip and the
// dialogs make of them. Two checks work together: the exact expected spelling must be present, and
// the texts around it must hide nothing and not look like another name. initFunction() makes a new
// tree, so files left by an earlier run do not show up in a listing.
class TestHostileNames : public OB::Test::GuiTest
{
    Q_OBJECT

    std::unique_ptr<OB::Test::TempTree> m_tree;

    void initFunction() override
    {
        m_tree = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_tree->isValid());
    }

    void cleanupFunction() override { m_tree.reset(); }

private slots:
    void namesShowWhatTheyAre_data()
    {
        // Bytes, not a QString, since one of the names is not valid UTF-8 and has to reach the
        // file system unchanged.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("lookalike"); // how another name looks, which this one must not
        // The expected form of a replaced character is its code between U+27E8 and U+27E9. These
        // are not the ASCII signs < and >, so HTML escaping in the tool tip leaves a mark as it
        // is.
        const auto mark = [](const char* code) { return QStringLiteral("\u27E8%1\u27E9").arg(QLatin1String(code)); };
        // Drawn raw, the override would make this name read as invoice_hs.pdf. The literal is
        // split after \xae because a hex escape takes in the hex digits that follow, here f and d.
        QTest::newRow("right-to-left override")
            << QByteArray("invoice_\xe2\x80\xae" "fdp.sh") << "invoice_" + mark("U+202E") + "fdp.sh" << "";
        QTest::newRow("left-to-right override")
            << QByteArray("a\xe2\x80\xad" "b.txt") << "a" + mark("U+202D") + "b.txt" << "";
        // The isolate and the character that ends it are both written out.
        QTest::newRow("isolates") << QByteArray("photo\xe2\x81\xa7gnp.exe\xe2\x81\xa9")
                                  << "photo" + mark("U+2067") + "gnp.exe" + mark("U+2069") << "";
        QTest::newRow("zero-width space")
            << QByteArray("pay\xe2\x80\x8bpal.pdf") << "pay" + mark("U+200B") + "pal.pdf" << "paypal.pdf";
        QTest::newRow("byte order mark")
            << QByteArray("\xef\xbb\xbfreport.pdf") << mark("U+FEFF") + "report.pdf" << "";
        QTest::newRow("line feed")
            << QByteArray("two\nlines.txt") << "two" + mark("U+000A") + "lines.txt" << "two lines.txt";
        // A blank between other characters stays as it is. This is the name that the line feed,
        // tab and no-break space rows must not resemble.
        QTest::newRow("blank") << QByteArray("two lines.txt") << "two lines.txt" << "";
        QTest::newRow("tab") << QByteArray("two\tlines.txt") << "two" + mark("U+0009") + "lines.txt" << "two lines.txt";
        // 0xFF cannot occur in UTF-8, so the byte's value is shown instead of a code point.
        // Replacing it with U+FFFD would make it look like the name in the next row, which really
        // contains that character.
        QTest::newRow("not UTF-8")
            << QByteArray("bad\xff.txt") << "bad" + mark("0xFF") + ".txt" << QStringLiteral("bad\uFFFD.txt");
        QTest::newRow("its lookalike") << QByteArray("bad\xef\xbf\xbd.txt") << QStringLiteral("bad\uFFFD.txt") << "";
        // At either end of a name a blank is marked, since nothing drawn beyond it would give it
        // away.
        QTest::newRow("trailing blank") << QByteArray("notes.txt ") << "notes.txt" + mark("U+0020") << "";
        QTest::newRow("leading blank") << QByteArray(" notes.txt") << mark("U+0020") + "notes.txt" << "";
        QTest::newRow("no-break space")
            << QByteArray("two\xc2\xa0lines.txt") << "two" + mark("U+00A0") + "lines.txt" << "two lines.txt";
        // In Unicode this is a letter, and the braille blank below a symbol, though both are drawn
        // empty. A test for white space alone would miss them.
        QTest::newRow("Hangul filler")
            << QByteArray("invoice.pdf\xe3\x85\xa4") << "invoice.pdf" + mark("U+3164") << "";
        QTest::newRow("braille blank")
            << QByteArray("invoice.pdf\xe2\xa0\x80") << "invoice.pdf" + mark("U+2800") << "";
        QTest::newRow("variation selector")
            << QByteArray("invoice\xef\xb8\x8f.pdf") << "invoice" + mark("U+FE0F") + ".pdf" << "invoice.pdf";
    }

    // The panel's row, the item's tool tip, the delete question, the
    // properties, a task's progress and a task's question show the name
    // with what would be hidden written out.
    void namesShowWhatTheyAre()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(QString, lookalike);
        QVERIFY(m_tree->makeFileRaw("dir/" + name, "x"));
        const QString pathText = FileNameCodec::decode(m_tree->rawPath("dir/" + name));
        const PathInfo info = OB::FileSystem::getPathInfo(Path::fromString(pathText, false));
        QVERIFY(!info.isNull());
        // Decoding and encoding again must give the same bytes, a lone 0xFF included; otherwise
        // the checks below would be about a different file.
        QCOMPARE(FileNameCodec::encode(info.path.toString()), m_tree->rawPath("dir/" + name));
        // isEmpty() is asked first because contains() is true for an empty string, which would
        // fail the rows that have no lookalike.
        const auto looksRight = [&](const QString& text) {
            return showsNothingHidden(text) && (lookalike.isEmpty() || !text.contains(lookalike));
        };

        // The panel.
        OB::DirListPanel panel(nullptr, nullptr);
        panel.resize(640, 400);
        panel.show();
        QVERIFY(panel.listView()->goToDir(Path::fromString(m_tree->path("dir"), true)));
        const auto* model = panel.listView()->model();
        const int row = model->findRow(info.path);
        // Checked before the row is used: if the listing and getPathInfo() read the name
        // differently, there would be no such row.
        QVERIFY(row >= 0);
        QCOMPARE(model->rowData(row).texts.value(0), shown);

        // Its tool tip.
        const QString toolTip = OB::ItemInfo(info, OB::DirContentInfo(), false).toHtml();
        // The tool tip is HTML, so the expected name is escaped before it is looked for.
        QVERIFY2(toolTip.contains(shown.toHtmlEscaped()), qPrintable(toolTip));
        QVERIFY2(looksRight(toolTip), qPrintable(toolTip));

        // The delete question.
        {
            OB::DeleteItemsDialog dialog(true, info, nullptr);
            const QStringList texts = labelTexts(dialog);
            // contains() on a list compares whole strings, so one label must show exactly the
            // expected name, with nothing around it.
            QVERIFY2(texts.contains(shown), qPrintable(failing(texts)));
            for (const QString& text : texts)
                QVERIFY2(looksRight(text), qPrintable(text));
        }

        // The properties.
        {
            OB::ItemPropertiesDialog dialog({info}, nullptr);
            const QStringList texts = labelTexts(dialog);
            QVERIFY2(texts.contains(shown), qPrintable(failing(texts)));
            for (const QString& text : texts)
                QVERIFY2(looksRight(text), qPrintable(text));
        }

        // The task monitor: the item a task works on, and a question's detail.
        {
            OB::Test::ScriptedTask task;
            OB::TaskInfo last;
            // Connected before the setters below, because last is filled from this signal alone
            // and the dialog is given whatever it holds.
            QObject::connect(&task, &OB::AbstractTask::statusChanged, &task,
                             [&last](const OB::TaskInfo& info) { last = info; });
            task.setCurrentItem(info.path);
            task.setStatus(OB::TaskStatus::Running);
            OB::TaskProgressDialog dialog(nullptr);
            dialog.setTaskStatus(last);
            const QStringList texts = labelTexts(dialog);
            // This window shows a path, so the end of the text is compared. The slash pins where
            // the name starts, so extra characters in front of it would fail too.
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(),
                                 [&shown](const QString& text) { return text.endsWith(QLatin1Char('/') + shown); }),
                     qPrintable(failing(texts)));
            for (const QString& text : texts)
                QVERIFY2(looksRight(text), qPrintable(text));

            OB::JobIssue issue;
            issue.addDetail(info.path);
            QCOMPARE(issue.details.size(), 1);
            const QString detail = issue.details.first().second;
            QVERIFY2(detail.endsWith(QLatin1Char('/') + shown) && looksRight(detail), qPrintable(detail));
        }
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::largeFontLook, OB::Test::scaledLook});
    }

    // A folder of such names, and the questions about one of them: the marks
    // are drawn in the row and the window, whole where there is room.
    void looksRight()
    {
        // Also provides look, which the calls of keepGrab() below need.
        OB_TAKE_LOOK();
        // Names that could be confused share one folder, so the picture shows them together: the
        // line feed with the blank, and the byte 0xFF with a real U+FFFD. One name needs two
        // marks, for its tab and its zero-width space.
        for (const QByteArray& name : {QByteArray("invoice_\xe2\x80\xae" "fdp.sh"), QByteArray("two\nlines.txt"),
                                       QByteArray("two lines.txt"), QByteArray("bad\xff.txt"),
                                       QByteArray("bad\xef\xbf\xbd.txt"), QByteArray("a\tb\xe2\x80\x8b.txt"),
                                       QByteArray("notes.txt "), QByteArray("invoice.pdf\xe3\x85\xa4"),
                                       QByteArray("invoice.pdf\xe2\xa0\x80")})
            QVERIFY(m_tree->makeFileRaw("dir/" + name, "x"));
        OB::DirListPanel panel(nullptr, nullptr);
        panel.resize(640, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.listView()->goToDir(Path::fromString(m_tree->path("dir"), true)));
        QVERIFY(OB::Test::keepGrab(panel.grab(), QStringLiteral("hostilenames-panel"), look));
        // The rows come in the panel's own order, so they are held against the general rule and
        // not against an expected spelling for each.
        for (int row = 0; row < panel.listView()->model()->itemCount(); ++row)
            QVERIFY(showsNothingHidden(panel.listView()->model()->rowData(row).texts.value(0)));

        const QString pathText = FileNameCodec::decode(m_tree->rawPath("dir/invoice_\xe2\x80\xae" "fdp.sh"));
        const PathInfo info = OB::FileSystem::getPathInfo(Path::fromString(pathText, false));
        // The first argument is false here and true in namesShowWhatTheyAre(), so the dialog is
        // built with both values.
        OB::DeleteItemsDialog dialog(false, info, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Delivers pending layout requests now, so that the picture and the check of the bounds
        // see the settled geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(dialog.grab(), QStringLiteral("hostilenames-delete"), look));
        // Marks make a name longer than its raw form; the longer text must not push a widget out
        // of the window.
        QCOMPARE(OB::Test::widgetsOutside(dialog), QStringList());

        // One name has its mark in the middle, the other at the very end. Each gets a picture name
        // of its own below, so the two grabs are kept apart.
        for (const QByteArray& name : {QByteArray("invoice_\xe2\x80\xae" "fdp.sh"), QByteArray("notes.txt ")}) {
            const Path path = Path::fromString(FileNameCodec::decode(m_tree->rawPath("dir/" + name)), false);
            OB::RenameItemDialog rename({path}, false, nullptr);
            rename.show();
            QVERIFY(QTest::qWaitForWindowExposed(&rename));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(OB::Test::keepGrab(rename.grab(),
                                       name.startsWith("notes") ? QStringLiteral("hostilenames-rename-blank")
                                                                : QStringLiteral("hostilenames-rename"),
                                       look));
            QCOMPARE(OB::Test::widgetsOutside(rename), QStringList());
        }
    }
};

OB_GUI_TEST_MAIN(TestHostileNames)
#include "tst_hostilenames.moc"
