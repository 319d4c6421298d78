#include "gui/tools/findtextinfileswindow.h"

#include "gui/foundation/action.h"
#include "gui/foundation/checkbox.h"
#include "gui/foundation/editablecombobox.h"
#include "gui/foundation/pushbutton.h"
#include "gui/panel/pathlineedit.h"
#include "gui/panel/searchstatuswidget.h"
#include "gui/tools/searchmodel.h"

#include "guitestmain.h"
#include "looktest.h"
#include "treeguitest.h"

using OB::FindTextInFilesWindow;
using OB::Path;

namespace {

template <class T>
T* textWindowField(const QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no field %s", name);
    return widget;
}

const QByteArray notUtf8("one \xff\xfe one\n");

}

class FindTextInFilesWindowTest : public OB::Test::TreeGuiTest
{
    Q_OBJECT

    std::unique_ptr<FindTextInFilesWindow> openWindow()
    {
        auto window = std::make_unique<FindTextInFilesWindow>();
        window->setSearchWhere(Path::fromString(m_tree->root(), true));
        window->show();
        return window;
    }

    static OB::SearchModel* model(const FindTextInFilesWindow& window)
    {
        return window.findChild<OB::SearchModel*>();
    }

    // "name|count" of every row, in row order.
    QStringList rows(const FindTextInFilesWindow& window) const
    {
        QStringList found;
        const OB::SearchModel* m = model(window);
        for (int row = 0; row < m->itemCount(); ++row)
            found << QStringLiteral("%1|%2")
                         .arg(m->item(row).pathInfo.path.toString().mid(m_tree->root().size() + 1))
                         .arg(m->item(row).matchCount);
        found.sort();
        return found;
    }

    static bool searchFor(FindTextInFilesWindow& window, const QString& text)
    {
        textWindowField<OB::EditableComboBox>(window, "text")->setEditText(text);
        textWindowField<OB::PushButton>(window, "search")->click();
        return QTest::qWaitFor(
            [&] { return window.findChild<OB::SearchStatusWidget*>()->text() == QLatin1String("Search finished."); },
            60000);
    }

    void makeFiles()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("a.txt"), "one two one\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("b.txt"), "One\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("sub/c\nd.txt"), "someone\n"));
        QVERIFY(m_tree->makeFile(QStringLiteral("bad.txt"), notUtf8));
        QVERIFY(m_tree->makeFile(QStringLiteral("none.txt"), "nothing\n"));
    }

private slots:
    // Typing at once goes into the text to find.
    void opensWithTheFocusInTheText()
    {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* text = textWindowField<OB::EditableComboBox>(*window, "text");
        QTRY_VERIFY(QApplication::focusWidget() && text->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("needle"));
        QCOMPARE(text->currentText(), QStringLiteral("needle"));
    }

    void searchNeedsAText()
    {
        auto window = openWindow();
        auto* search = textWindowField<OB::PushButton>(*window, "search");
        QVERIFY(!search->isEnabled());
        QTest::keyClicks(textWindowField<OB::EditableComboBox>(*window, "text"), QStringLiteral("o"));
        QVERIFY(search->isEnabled());
        textWindowField<OB::EditableComboBox>(*window, "text")->setEditText(QString());
        QVERIFY(!search->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(window->findChild<OB::SearchStatusWidget*>()->text().isEmpty());
    }

    void countsWithTheOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QStringList{} << "one"
                               << QStringList{"a.txt|2", "b.txt|1", "bad.txt|2", "sub/c\nd.txt|1"};
        QTest::newRow("case sensitive") << QStringList{"caseSensitive"} << "One" << QStringList{"b.txt|1"};
        QTest::newRow("whole words") << QStringList{"wholeWords"} << "one"
                                     << QStringList{"a.txt|2", "b.txt|1", "bad.txt|2"};
        QTest::newRow("regular expression") << QStringList{"regularExpression"} << "o.e"
                                            << QStringList{"a.txt|2", "b.txt|1", "bad.txt|2", "sub/c\nd.txt|2"};
    }

    void countsWithTheOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        makeFiles();
        auto window = openWindow();
        for (const QString& option : options)
            textWindowField<OB::Action>(*window, qPrintable(option))->setChecked(true);
        QVERIFY(searchFor(*window, text));
        QCOMPARE(rows(*window), expected);
    }

    // The literal text of the box as it stands, case-sensitively, whatever
    // the options; files that are not UTF-8 keep every byte.
    void replaceChangesEveryListedFile()
    {
        makeFiles();
        auto window = openWindow();
        textWindowField<OB::Action>(*window, "wholeWords")->setChecked(true);
        QVERIFY(!textWindowField<OB::PushButton>(*window, "replace")->isVisible());
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QVERIFY(textWindowField<OB::PushButton>(*window, "replace")->isVisible());
        QVERIFY(textWindowField<OB::EditableComboBox>(*window, "replacement")->isVisible());
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("1"));
        textWindowField<OB::PushButton>(*window, "replace")->click();
        QCOMPARE(m_tree->read(QStringLiteral("a.txt")), QByteArray("1 two 1\n"));
        QCOMPARE(m_tree->read(QStringLiteral("b.txt")), QByteArray("One\n"));
        QCOMPARE(m_tree->read(QStringLiteral("bad.txt")), notUtf8);
        QCOMPARE(m_tree->read(QStringLiteral("none.txt")), QByteArray("nothing\n"));
        // The counts stay those of the search.
        QCOMPARE(rows(*window), (QStringList{"a.txt|2", "b.txt|1", "bad.txt|2"}));

        // The edited text, not the searched one.
        textWindowField<OB::EditableComboBox>(*window, "text")->setEditText(QStringLiteral("two"));
        textWindowField<OB::EditableComboBox>(*window, "replacement")->setEditText(QStringLiteral("2"));
        textWindowField<OB::PushButton>(*window, "replace")->click();
        QCOMPARE(m_tree->read(QStringLiteral("a.txt")), QByteArray("1 2 1\n"));
        QCOMPARE(textWindowField<OB::EditableComboBox>(*window, "replacement")->history().value(0), QStringLiteral("2"));
    }

    void replaceStaysHiddenWithoutHits()
    {
        makeFiles();
        auto window = openWindow();
        QVERIFY(searchFor(*window, QStringLiteral("absent")));
        QCOMPARE(model(*window)->itemCount(), 0);
        QVERIFY(!textWindowField<OB::PushButton>(*window, "replace")->isVisible());
    }

    void binaryFilesOnlyWhenAsked()
    {
        QVERIFY(m_tree->makeFile(QStringLiteral("data.bin"), QByteArray("one\0\x01\x02\x03", 7)));
        auto window = openWindow();
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QCOMPARE(rows(*window), QStringList());
        textWindowField<OB::CheckBox>(*window, "binaryFiles")->setChecked(true);
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QCOMPARE(rows(*window), QStringList{"data.bin|1"});
    }

    void optionButtonsTellTheirState()
    {
        auto window = openWindow();
        auto* action = textWindowField<OB::Action>(*window, "caseSensitive");
        QCOMPARE(action->toolTip(), QStringLiteral("Case sensitive: OFF"));
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (button->toolTip().startsWith(QLatin1String("Case sensitive")))
                buttons << button;
        }
        QCOMPARE(buttons.size(), 1);
        buttons.first()->click();
        QVERIFY(action->isChecked());
        QCOMPARE(action->toolTip(), QStringLiteral("Case sensitive: ON"));
    }

    void look_data() { OB::Test::addLookRows({OB::Test::plainLook, OB::Test::twentyPointLook, OB::Test::scaledLook}); }

    void look()
    {
        OB_TAKE_LOOK();
        makeFiles();
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(searchFor(*window, QStringLiteral("one")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(OB::Test::keepGrab(window->grab(), QStringLiteral("findtextinfileswindow"), look));
        QCOMPARE(OB::Test::widgetsOutside(*window), QStringList());
    }
};

OB_GUI_TEST_MAIN(FindTextInFilesWindowTest)

#include "tst_findtextinfileswindow.moc"
