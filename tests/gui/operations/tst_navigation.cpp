#include "core/paths/filesystem.h"
#include "core/services/bookmarks.h"
#include "core/services/coreobjects.h"
#include "gui/app/mainwindow.h"
#include "gui/operations/operations.h"

#include "fakelog.h"
#include "guitestmain.h"
#include "modalanswerer.h"
#include "temptree.h"

using OB::Operations;
using OB::Path;
using OB::Test::FakeLog;
using OB::Test::ModalAnswer;
using OB::Test::ModalAnswerer;

class TestNavigation : public OB::Test::GuiTest
{
    Q_OBJECT

private:
    std::unique_ptr<OB::Test::TempTree> m_dir;

    QString file(const QString& name) const { return m_dir->path(name); }
    static OB::Bookmarks* bookmarks() { return OB::CoreObjects::bookmarks(); }

protected:
    void initFunction() override
    {
        m_dir = std::make_unique<OB::Test::TempTree>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_dir->makeDir("docs"));
        QVERIFY(m_dir->makeFile("a.txt", "a"));
    }

    void cleanupFunction() override { m_dir.reset(); }

private slots:
    void bookmarkIsFoundIgnoringCase()
    {
        bookmarks()->addBookmark({QStringLiteral("Docs"), Path::fromString(file("docs"), true), {}});
        ModalAnswerer answerer;
        Operations::goToBookmark(QStringLiteral("dOCS"), nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(FakeLog::count("Operations::goToPath"), 1);
        QCOMPARE(FakeLog::last("Operations::goToPath").arguments.value(0).value<Path>(),
                 Path::fromString(file("docs"), true));
    }

    void vanishedBookmarkAsksToRemoveIt_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("yes") << "old" << "gone" << "Yes" << false;
        QTest::newRow("no") << "old" << "gone" << "No" << true;
        QTest::newRow("markup in the names") << "<br>old" << "<b>gone</b>" << "No" << true;
    }

    void vanishedBookmarkAsksToRemoveIt()
    {
        QFETCH(QString, folderName);
        QFETCH(QString, name);
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        QVERIFY(m_dir->makeDir(folderName));
        const Path folder = Path::fromString(file(folderName), true);
        bookmarks()->addBookmark({name, folder, {}});
        QVERIFY(OB::FileSystem::removeDir(folder));

        OB::MainWindow window;
        ModalAnswerer answerer;
        answerer.answer(ModalAnswer::button(answer));
        Operations::goToBookmark(name, nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(answerer.seen().first().text,
                 QStringLiteral("Bookmarked folder \"%1\" does not exist.\n\nRemove bookmark \"%2\"?")
                     .arg(file(folderName), name));
        QVERIFY(!answerer.seen().first().richText);
        QCOMPARE(bookmarks()->findIndexByPath(folder) >= 0, kept);
        QCOMPARE(FakeLog::count("Operations::goToPath"), 0);
    }

    void driveMustBeAFolder_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("available");
        QTest::newRow("mounted") << "ROOT/docs" << true;
        QTest::newRow("gone") << "ROOT/usb" << false;
        QTest::newRow("a file") << "ROOT/a.txt" << false;
    }

    void driveMustBeAFolder()
    {
        QFETCH(QString, root);
        QFETCH(bool, available);
        root.replace("ROOT", m_dir->root());
        ModalAnswerer answerer;
        if (!available)
            answerer.answer(ModalAnswer::button("OK"));
        Operations::goToDrive(Path::fromString(root, true), nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QCOMPARE(FakeLog::count("Operations::goToPath"), available ? 1 : 0);
        if (!available)
            QCOMPARE(answerer.seen().first().text, QStringLiteral("Drive \"%1\" is not available.").arg(root));
    }

    void searchLocationsAreParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty text") << "" << QStringList{"/"} << "";
        QTest::newRow("only separators") << ";;" << QStringList() << "";
        QTest::newRow("two folders") << "ROOT/docs;ROOT/a.txt;ROOT/docs" << QStringList{"ROOT/docs", "ROOT/a.txt", "ROOT/docs"}
                                     << "";
        QTest::newRow("quoted and blank") << " \"ROOT/docs\" ;" << QStringList{"ROOT/docs"} << "";
        QTest::newRow("second missing") << "ROOT/docs;ROOT/missing" << QStringList()
                                        << "Path \"ROOT/missing\" does not exist.";
    }

    void searchLocationsAreParsed()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(QString, warning);
        text.replace("ROOT", m_dir->root());
        expected.replaceInStrings("ROOT", m_dir->root());
        ModalAnswerer answerer;
        if (!warning.isEmpty())
            answerer.answer(ModalAnswer::button("OK"));
        const OB::Paths paths = Operations::parseAndValidatePaths(text, nullptr);
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        QStringList got;
        for (const Path& path : paths)
            got.append(path.toString());
        QCOMPARE(got, expected);
        if (!warning.isEmpty()) {
            QCOMPARE(answerer.seen().first().title, QStringLiteral("Ombrix"));
            QCOMPARE(answerer.seen().first().text, warning.replace("ROOT", m_dir->root()));
        }
    }

    void namesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << "a.txt" << false << "";
        QTest::newRow("pattern") << "*.bak" << true << "";
        QTest::newRow("star outside a pattern") << "*.bak" << false << "Name contains invalid character \"*\".";
        QTest::newRow("colon") << "a:b" << true << "Name contains invalid character \":\".";
        QTest::newRow("angle bracket") << "<b>" << false << "Name contains invalid character \"<\".";
    }

    void namesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(bool, pattern);
        QFETCH(QString, message);
        QWidget parent;
        ModalAnswerer answerer;
        if (!message.isEmpty())
            answerer.answer(ModalAnswer::button("OK"));
        QCOMPARE(Operations::checkValidName(name, pattern, &parent), message.isEmpty());
        QVERIFY2(answerer.waitUntilDone(), qPrintable(answerer.failures().join('\n')));
        if (!message.isEmpty())
            QCOMPARE(answerer.seen().first().text, message);
    }

    void pastedTextIsCleanedBeforeParsing()
    {
        QVERIFY(m_dir->makeFile("line\nbreak", "x"));
        QCOMPARE(Operations::getPathInfoFromStr("  \"" + file("a.txt") + "\"\r\n", nullptr).path.toString(),
                 file("a.txt"));
        QVERIFY(Operations::getPathInfoFromStr(file("gone"), nullptr).path.isNull());
        QCOMPARE(Operations::getPathInfo(Path::fromString(file("docs"), true), nullptr).path.toString(),
                 file("docs"));
    }
};

OB_GUI_TEST_MAIN(TestNavigation)

#include "tst_navigation.moc"
