/*
 * Checks the dialog that turns a list of paths into text for the clipboard. Path texts go through
 * pathsOf into the dialog, the tests set its mode, enclosing and separator through the widgets,
 * and the result is compared in the preview, in getText() and on the clipboard. Copying stores the
 * choices under the "CopyPathDialog" settings keys, and the next dialog starts from them;
 * cancelling stores the preview height but not the choices. Some tests write these keys before the
 * dialog is built, because it takes them over on construction.
 */
#include "core/tasks/coreobjects.h"
#include "gui/foundation/pushbutton.h"
#include "gui/operations/copypathdialog.h"

#include "guitestmain.h"
#include "looktest.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QSettings>
#include <QTextBrowser>

using OB::CopyPathDialog;
using OB::Path;
using OB::Paths;

namespace {

// Texts ending in "/" are folders.
Paths pathsOf(const QStringList& texts)
{
    Paths paths;
    // Taken by value, since the trailing slash is cut from the copy.
    for (QString text : texts) {
        // The size check spares the root: "/" would otherwise be cut down to an empty text. So
        // "/base/pics/" becomes the folder "/base/pics", while "/" stays whole and is marked as a
        // folder in the call below.
        const bool folder = text.endsWith(QLatin1Char('/')) && text.size() > 1;
        if (folder)
            text.chop(1);
        paths.append(Path::fromString(text, folder || text == QLatin1String("/")));
    }
    return paths;
}

QSettings* settings()
{
    return OB::CoreObjects::settings();
}

OB::PushButton* copyButton(const CopyPathDialog& dialog)
{
    // Searched by text, because a test checks the default flag on the button found here.
    for (auto* button : dialog.findChildren<OB::PushButton*>())
        if (button->text() == QLatin1String("Copy"))
            return button;
    return nullptr;
}

}

class TestCopyPathDialog : public OB::Test::GuiTest
{
    Q_OBJECT

protected:
    void initFunction() override
    {
        // The clipboard outlives the dialogs. Text left by an earlier test would spoil the check
        // that cancelling copies nothing.
        QGuiApplication::clipboard()->clear();
    }

private slots:
    void choicesMakeTheText_data()
    {
        // "mode" is a button id: 0 for full paths, 1 for names. "enclosing" is a combo index: 0
        // none, 1 double quotes, 2 single quotes, 3 parentheses, 4 brackets, 5 angle brackets, 6
        // braces. "separator" is one too: 0 new line, 1 space, 2 tab, 3 nothing, 4 comma and
        // space, 5 semicolon and space.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("trailing");
        QTest::addColumn<int>("enclosing");
        QTest::addColumn<int>("separator");
        QTest::addColumn<QString>("expected");

        // A folder with a space and a file with quotes: the first shows where a trailing separator
        // goes, the second that quotes within a name are copied as they are, even between double
        // quotes.
        const QStringList two{"/base/my dir/", "/base/say \"hi\".txt"};
        QTest::newRow("paths, new line") << two << 0 << false << 0 << 0 << "/base/my dir\n/base/say \"hi\".txt";
        QTest::newRow("paths, trailing separator")
            << two << 0 << true << 0 << 0 << "/base/my dir/\n/base/say \"hi\".txt";
        QTest::newRow("names ignore the trailing separator")
            << two << 1 << true << 0 << 1 << "my dir say \"hi\".txt";
        QTest::newRow("tab, double quotes")
            << two << 0 << false << 1 << 2 << "\"/base/my dir\"\t\"/base/say \"hi\".txt\"";
        QTest::newRow("none between, single quotes") << two << 1 << false << 2 << 3 << "'my dir''say \"hi\".txt'";
        QTest::newRow("comma, parentheses") << two << 0 << true << 3 << 4 << "(/base/my dir/), (/base/say \"hi\".txt)";
        QTest::newRow("semicolon, brackets") << two << 1 << false << 4 << 5 << "[my dir]; [say \"hi\".txt]";
        QTest::newRow("angle brackets") << two << 1 << false << 5 << 4 << "<my dir>, <say \"hi\".txt>";
        QTest::newRow("braces") << two << 1 << false << 6 << 4 << "{my dir}, {say \"hi\".txt}";
        // A separator is chosen, but with a single item there is nothing to separate; the
        // enclosing still applies.
        QTest::newRow("one item, enclosed") << QStringList{"/base/say \"hi\".txt"} << 0 << false << 3 << 1
                                            << "(/base/say \"hi\".txt)";
        // The root's slash is the path itself and stays although the trailing separator is off.
        QTest::newRow("the root keeps its separator") << QStringList{"/"} << 0 << false << 0 << 0 << "/";
        QTest::newRow("a name with a line feed") << QStringList{"/base/line\nbreak", "/base/x"} << 1 << false << 0
                                                 << 4 << "line\nbreak, x";
    }

    void choicesMakeTheText()
    {
        QFETCH(QStringList, items);
        QFETCH(int, mode);
        QFETCH(bool, trailing);
        QFETCH(int, enclosing);
        QFETCH(int, separator);
        QFETCH(QString, expected);
        CopyPathDialog dialog(Path::fromString("/base", true), pathsOf(items), nullptr);
        // Shown before the choices are made, because isVisible() is false for widgets of a hidden
        // window.
        dialog.show();
        dialog.modeGroup()->button(mode)->click();
        dialog.trailingSeparatorBox()->setChecked(trailing);
        dialog.itemEnclosingCombo()->setCurrentIndex(enclosing);
        dialog.itemSeparatorCombo()->setCurrentIndex(separator);
        QCOMPARE(dialog.preview()->toPlainText(), expected);
        // The trailing separator matters for full paths alone and the item separator for two or
        // more items, so the dialog hides each control when it has no effect.
        QCOMPARE(dialog.trailingSeparatorBox()->isVisible(), mode == 0);
        QCOMPARE(dialog.itemSeparatorCombo()->isVisible(), items.size() > 1);

        QVERIFY(copyButton(dialog)->isDefault());
        copyButton(dialog)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QVERIFY(dialog.isHidden());
        QCOMPARE(settings()->value("CopyPathDialog/CopyWhat").toInt(), mode);
        // The box's state is stored even in names mode, where it does not change the text.
        QCOMPARE(settings()->value("CopyPathDialog/TrailingSeparator").toBool(), trailing);
        QCOMPARE(settings()->value("CopyPathDialog/ItemEnclosing").toInt(), enclosing);
        QCOMPARE(settings()->value("CopyPathDialog/ItemSeparator").toInt(), separator);

        // The next dialog opens with these choices.
        CopyPathDialog next(Path::fromString("/base", true), pathsOf(items), nullptr);
        // No widget is touched here: the same text has to follow from the stored choices.
        QCOMPARE(next.getText(false), expected);
    }

    void previewStopsAfterAHundredItems()
    {
        QStringList items;
        for (int i = 0; i < 150; ++i)
            items.append(QStringLiteral("/base/%1").arg(i));
        CopyPathDialog dialog(Path::fromString("/base", true), pathsOf(items), nullptr);
        // Index 5 is the semicolon with a space, the same text that splits the preview and joins
        // the expected clipboard text below.
        dialog.itemSeparatorCombo()->setCurrentIndex(5);
        const QStringList shown = dialog.preview()->toPlainText().split(QStringLiteral("; "));
        // 150 items give 100 paths and a final "...", so 101 parts. Counting starts at 0, hence
        // the hundredth path is "/base/99" at index 99.
        QCOMPARE(shown.size(), 101);
        QCOMPARE(shown.at(99), QStringLiteral("/base/99"));
        QCOMPARE(shown.last(), QStringLiteral("..."));
        dialog.show();
        copyButton(dialog)->click();
        // The limit belongs to the preview; the clipboard gets the full 150 paths.
        QCOMPARE(QGuiApplication::clipboard()->text(), items.join(QStringLiteral("; ")));
    }

    void cancelKeepsOnlyThePreviewHeight()
    {
        // A known starting height, so that the height stored on cancel can be told from it after
        // the preview has grown.
        settings()->setValue("CopyPathDialog/PreviewHeight", 80);
        const Paths items = pathsOf({"/base/a", "/base/b"});
        int height = 0;
        {
            CopyPathDialog dialog(Path::fromString("/base", true), items, nullptr);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            const int opened = dialog.preview()->height();
            dialog.resize(dialog.width(), dialog.height() + 40);
            // The layout may pass the 40 extra pixels on to the preview later, so this waits for
            // the growth before the height is read.
            QTRY_VERIFY(dialog.preview()->height() > opened);
            height = dialog.preview()->height();
            // Both choices are changed and then rejected, which must leave their keys absent from
            // the settings.
            dialog.modeGroup()->button(1)->click();
            dialog.itemSeparatorCombo()->setCurrentIndex(3);
            dialog.reject();
        }
        QCOMPARE(settings()->value("CopyPathDialog/PreviewHeight").toInt(), height);
        QVERIFY(!settings()->contains("CopyPathDialog/CopyWhat"));
        QVERIFY(!settings()->contains("CopyPathDialog/ItemSeparator"));
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

        CopyPathDialog next(Path::fromString("/base", true), items, nullptr);
        // Full paths and new lines are the defaults; the names mode and empty separator chosen
        // before the cancel must not show.
        QCOMPARE(next.getText(false), QStringLiteral("/base/a\n/base/b"));
        next.show();
        QCOMPARE(next.preview()->height(), height);
    }

    void storedChoicesOutOfRangeOpenWithoutHarm_data()
    {
        // Stored as variants so that rows can hold text as well as numbers. "checked" is the mode
        // id the dialog has to open with.
        QTest::addColumn<QVariant>("copyWhat");
        QTest::addColumn<QVariant>("separator");
        QTest::addColumn<QVariant>("enclosing");
        QTest::addColumn<int>("checked");
        QTest::newRow("unknown mode") << QVariant(7) << QVariant(0) << QVariant(0) << 0;
        QTest::newRow("negative mode") << QVariant(-1) << QVariant(0) << QVariant(0) << 0;
        QTest::newRow("names") << QVariant(1) << QVariant(0) << QVariant(0) << 1;
        // Separators run from 0 to 5, so 6 is the first index past the end; for the enclosing in
        // the next row that is 7.
        QTest::newRow("separator past the end") << QVariant(1) << QVariant(6) << QVariant(0) << 1;
        QTest::newRow("enclosing past the end") << QVariant(0) << QVariant(0) << QVariant(7) << 0;
        QTest::newRow("negative indexes") << QVariant(0) << QVariant(-3) << QVariant(-1) << 0;
        QTest::newRow("not numbers") << QVariant("x") << QVariant("y") << QVariant("z") << 0;
    }

    void storedChoicesOutOfRangeOpenWithoutHarm()
    {
        QFETCH(QVariant, copyWhat);
        QFETCH(QVariant, separator);
        QFETCH(QVariant, enclosing);
        QFETCH(int, checked);
        settings()->setValue("CopyPathDialog/CopyWhat", copyWhat);
        settings()->setValue("CopyPathDialog/ItemSeparator", separator);
        settings()->setValue("CopyPathDialog/ItemEnclosing", enclosing);
        CopyPathDialog dialog(Path::fromString("/base", true), pathsOf({"/base/a", "/base/b"}), nullptr);
        QCOMPARE(dialog.modeGroup()->checkedId(), checked);
        // Works out to 0 for these rows: 6 is mapped to 0, -3 is raised to 0 by qMax, and "y"
        // converts to 0. The enclosing below follows the same pattern with 7, -1 and "z".
        QCOMPARE(dialog.itemSeparatorCombo()->currentIndex(), separator.toInt() == 6 ? 0 : qMax(0, separator.toInt()));
        QCOMPARE(dialog.itemEnclosingCombo()->currentIndex(), enclosing.toInt() == 7 ? 0 : qMax(0, enclosing.toInt()));
        // With both indexes at 0, the text is unenclosed and separated by new lines, and the mode
        // alone decides between paths and names.
        QCOMPARE(dialog.getText(false), checked == 0 ? QStringLiteral("/base/a\n/base/b") : QStringLiteral("a\nb"));
    }

    void looksRight_data()
    {
        OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook});
    }

    void looksRight()
    {
        OB_TAKE_LOOK();
        // Two items, so that the separator combo is visible and has a place in the layout to
        // check.
        CopyPathDialog dialog(Path::fromString("/base", true), pathsOf({"/base/report.txt", "/base/pics/"}), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Pending layout requests are delivered first; otherwise the picture and the geometry
        // could show an unfinished layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QPixmap picture = dialog.grab();
        QCOMPARE(picture.devicePixelRatio(), look.scale);
        QVERIFY(OB::Test::keepGrab(picture, QStringLiteral("copypathdialog"), look));

        // Every control inside the window and tall enough for its text.
        const QRect inside = dialog.rect();
        const QFontMetrics metrics(dialog.font());
        for (QWidget* widget : {static_cast<QWidget*>(dialog.itemSeparatorCombo()),
                                static_cast<QWidget*>(dialog.itemEnclosingCombo()),
                                static_cast<QWidget*>(dialog.trailingSeparatorBox()),
                                static_cast<QWidget*>(dialog.modeGroup()->button(1)),
                                static_cast<QWidget*>(copyButton(dialog))}) {
            // Maps the corner through nested containers into dialog coordinates, to match the
            // rectangle taken from the dialog.
            const QRect area(widget->mapTo(&dialog, QPoint()), widget->size());
            QVERIFY2(inside.contains(area), widget->metaObject()->className());
            QVERIFY(widget->height() >= metrics.height());
        }
    }
};

OB_GUI_TEST_MAIN(TestCopyPathDialog)

#include "tst_copypathdialog.moc"
