#include "core/paths/filesystem.h"
#include "core/tasks/archives/archiveutils.h"
#include "core/tasks/coreobjects.h"
#include "core/tasks/issues.h"
#include "core/tasks/transferitemstask.h"

#include "archivertesthelpers.h"
#include "tasktesting.h"
#include "temptree.h"
#include "testmain.h"
#include "transfertesting.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

using namespace OB;
using namespace OB::Test;
using Type = TransferItemsTask::Type;

namespace {

// A documentation tree as a system has one, at src/doc: packages a few
// folders deep and links of every kind that such a tree holds. Some lead to
// the licenses beside it, one to a file outside src/.
void makeDocumentationTree(const TempTree& tree)
{
    tree.makeFile(QStringLiteral("outside/secret"), "private");
    tree.makeFile(QStringLiteral("src/common-licenses/GPL"), "GPL\n");
    for (int p = 0; p < 8; ++p) {
        const QString package = QStringLiteral("src/doc/p%1/").arg(p);
        const QByteArray tag = QByteArray::number(p);
        QByteArray binary;
        for (int i = 0; i < 300 + 40 * p; ++i)
            binary.append(char((i * 31 + p) & 0xFF));
        tree.makeFile(package + QStringLiteral("copyright"), "copyright of p" + tag + '\n');
        tree.makeFile(package + QStringLiteral("changelog.gz"), binary);
        tree.makeFile(package + QStringLiteral("README"), "read me " + tag + '\n');
        tree.makeFile(package + QStringLiteral("examples/ex1.txt"), "example 1 of " + tag);
        tree.makeFile(package + QStringLiteral("examples/ex2.txt"), "example 2 of " + tag);
        tree.makeFile(package + QStringLiteral("html/index.html"), "<html>" + tag + "</html>");
        for (const char* page : {"a", "b", "c"})
            tree.makeFile(package + QStringLiteral("html/api/%1.html").arg(QLatin1String(page)), page + tag);
        tree.makeFile(package + QStringLiteral("html/_static/basic.css"), "body {} /* " + tag + " */");
        tree.makeFile(package + QStringLiteral("html/_static/doctools.js"), "// tools " + tag);
        tree.makeFile(package + QStringLiteral("html/_static/img/logo.png"), binary.left(100 + p));
    }
    // Links that stay in their folder, at several depths, one to a folder.
    tree.makeSymlink(QStringLiteral("src/doc/p0/README.Debian"), QStringLiteral("README"));
    tree.makeSymlink(QStringLiteral("src/doc/p1/html/_static/jquery.js"), QStringLiteral("doctools.js"));
    tree.makeSymlink(QStringLiteral("src/doc/p2-dev"), QStringLiteral("p2"));
    tree.makeSymlink(QStringLiteral("src/doc/p6/html/_static/a-link"), QStringLiteral("doctools.js"));
    // Links that lead to a link (each sorts after the link it leads to).
    tree.makeSymlink(QStringLiteral("src/doc/p2-doc"), QStringLiteral("p2-dev"));
    tree.makeSymlink(QStringLiteral("src/doc/p6/html/_static/b-link"), QStringLiteral("a-link"));
    // Links that climb out of their folder into a sibling, and out of the tree.
    tree.makeSymlink(QStringLiteral("src/doc/p1/html/_static/basic-1.css"),
                     QStringLiteral("../../../p0/html/_static/basic.css"));
    tree.makeSymlink(QStringLiteral("src/doc/p4/copyright.p5"), QStringLiteral("../p5/copyright"));
    tree.makeSymlink(QStringLiteral("src/doc/p6/examples/shared"), QStringLiteral("../../p7/examples"));
    tree.makeSymlink(QStringLiteral("src/doc/p5/license"), QStringLiteral("../../common-licenses/GPL"));
    // An absolute one.
    tree.makeSymlink(QStringLiteral("src/doc/p7/abs"), tree.path(QStringLiteral("outside/secret")));
}

// The tree made, its doc/ packed as tar with its names sorted (doc.tar, the
// reference of what an extraction gives) and packed in the same order in the
// format asked for, links stored as links.
bool makeDocumentationArchive(const TempTree& tree, const QString& format, QString& archive)
{
    makeDocumentationTree(tree);
    const QString src = tree.path(QStringLiteral("src"));
    const QString reference = tree.path(QStringLiteral("doc.tar"));
    if (runTool(QStringLiteral("tar"), {"--sort=name", "-cf", reference, "doc"}, src) != 0)
        return false;
    archive = tree.path(QStringLiteral("doc.") + format);
    if (format == QLatin1String("tar"))
        return true;
    if (format == QLatin1String("7z"))
        return runArchiver({QStringLiteral("a"), QStringLiteral("-snl"), archive, QStringLiteral("doc")}, src) == 0;
    QByteArray names;
    return runTool(QStringLiteral("tar"), {"-tf", reference}, src, &names) == 0
        && runTool(QStringLiteral("zip"), {"-q", "-y", archive, "-@"}, src, nullptr, names) == 0;
}

// Every item below `dir` by its path relative to it: "D" for a folder, "L"
// and the target for a link, "F" and a digest of the content for a file.
QMap<QString, QString> describeTree(const QString& dir)
{
    QMap<QString, QString> items;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString kind;
        if (info.isSymLink()) {
            kind = QStringLiteral("L ") + FileSystem::linkTarget(PathInfo(Path::fromString(path, false), 0, 0, 0));
        } else if (info.isDir()) {
            kind = QStringLiteral("D");
        } else {
            QFile file(path);
            kind = QStringLiteral("F ")
                + (file.open(QIODevice::ReadOnly)
                       ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex())
                       : QStringLiteral("<unreadable>"));
        }
        items.insert(QDir(dir).relativeFilePath(path), kind);
    }
    return items;
}

QStringList lines(const QMap<QString, QString>& items)
{
    QStringList result;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        result.append(it.key() + QLatin1Char('\t') + it.value());
    return result;
}

}

class TestExtractRefusedLinks : public QObject
{
    Q_OBJECT

private:
    CoreObjects* m_core = nullptr;

private slots:
    void initTestCase() { m_core = new CoreObjects(nullptr); }
    void cleanupTestCase() { delete m_core; }

    // Extracting a real tree whose links 7-Zip partly refuses (for leading
    // out of their folder, or through another link) gives what tar gives,
    // less the refused links: each of them is a skipped item shown once with
    // the archiver's reason, nothing stands in its place and nothing is
    // written outside the target. A move leaves exactly the refused links
    // (and the folders that hold them) in the archive.
    void extractionKeepsAllButRefusedLinks_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sourceDir");     // in the archive; the selection's folder
        QTest::addColumn<QStringList>("selected");  // in it; none: the whole archive
        QTest::addColumn<Type>("type");
        for (const char* format : {"tar", "zip", "7z"}) {
            const QStringList nested{"examples/", "html/"};
            QTest::addRow("%s, top folder", format) << format << "" << QStringList{"doc/"} << Type::Copy;
            QTest::addRow("%s, two nested items", format) << format << "doc/p6/" << nested << Type::Copy;
            QTest::addRow("%s, whole archive", format) << format << "" << QStringList() << Type::Extract;
            QTest::addRow("%s, move of the top folder", format) << format << "" << QStringList{"doc/"} << Type::Move;
            QTest::addRow("%s, move of two nested items", format) << format << "doc/p6/" << nested << Type::Move;
        }
    }

    void extractionKeepsAllButRefusedLinks()
    {
        QFETCH(QString, format);
        QFETCH(QString, sourceDir);
        QFETCH(QStringList, selected);
        QFETCH(Type, type);
        TempTree tree;
        QString archive;
        QVERIFY(makeDocumentationArchive(tree, format, archive));
        // What tar itself gives of the same tree, for the same selection.
        QVERIFY(tree.makeDir(QStringLiteral("reference")));
        QVERIFY(tree.makeDir(QStringLiteral("t")));
        QCOMPARE(runTool(QStringLiteral("tar"), {"-xf", tree.path("doc.tar")}, tree.path("reference")), 0);
        QMap<QString, QString> expected;
        if (selected.isEmpty())
            expected = describeTree(tree.path(QStringLiteral("reference")));
        for (const QString& item : selected) {
            const QString name = item.chopped(1);
            expected.insert(name, QStringLiteral("D"));
            const QMap<QString, QString> below =
                describeTree(tree.path(QStringLiteral("reference/") + sourceDir + name));
            for (auto it = below.cbegin(); it != below.cend(); ++it)
                expected.insert(name + QLatin1Char('/') + it.key(), it.value());
        }
        const QStringList entriesBefore = archiveEntries(archive);
        const QByteArray outsideBefore = TempTree::treeHash(tree.path(QStringLiteral("outside")));
        const QByteArray srcBefore = TempTree::treeHash(tree.path(QStringLiteral("src")));
        const QStringList rootBefore = TempTree::entryNames(tree.root());

        // As a panel's selection, or the archive as the extract dialog names it.
        const Path root = Path::archiveRoot(Path(archive));
        PathInfos items;
        for (const QString& item : selected)
            items.append(PathInfo(root.child(RelativePath(sourceDir + item)), 0, 1700000000, 040755));
        auto* task = new TransferItemsTask(type, type == Type::Extract ? root : Path(), items, QString(),
                                           Path::fromString(tree.path(QStringLiteral("t")), true), false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        QStringList messages;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&messages));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QCOMPARE(runner.statusChanges().constLast(), TaskStatus::Finished);
        const TaskInfo last = runner.statuses().constLast();
        QCOMPARE(last.failedCount, qint64(0));
        // One message for all refused links.
        QCOMPARE(messages.size(), 1);
        const QString message = messages.constFirst();

        // The refused links are the links of the reference that the message
        // names; every one of them once.
        QStringList refused;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString named = QStringLiteral(" : ") + sourceDir + it.key() + QStringLiteral(" : ");
            const qsizetype count = message.count(named);
            QVERIFY2(count <= 1, qPrintable(it.key()));
            if (count == 1) {
                QVERIFY2(it.value().startsWith(QLatin1String("L ")), qPrintable(it.key()));
                refused.append(it.key());
            }
        }
        QVERIFY2(!refused.isEmpty(), qPrintable(message));
        // One line each, after the heading.
        QCOMPARE(message.section(QStringLiteral("\n\n"), 1).split(QLatin1Char('\n')).size(), refused.size());
        for (const QString& name : std::as_const(refused))
            expected.remove(name);

        // Everything else arrived as tar has it: files byte for byte, links
        // with their targets, no placeholders and no temporary folder.
        QCOMPARE(lines(describeTree(tree.path(QStringLiteral("t")))), lines(expected));
        QCOMPARE(last.skippedCount, qint64(refused.size()));

        QCOMPARE(TempTree::entryNames(tree.root()), rootBefore);
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("outside"))), outsideBefore);
        QCOMPARE(TempTree::treeHash(tree.path(QStringLiteral("src"))), srcBefore);

        // A move takes out what arrived; each refused link stays, and every
        // folder that holds one.
        QStringList stays;
        for (const QString& entry : entriesBefore) {
            const QString path = entry.endsWith(QLatin1Char('/')) ? entry.chopped(1) : entry;
            bool moved = false;
            for (const QString& item : selected)
                moved = moved || (type == Type::Move && (path + QLatin1Char('/')).startsWith(sourceDir + item));
            const bool holdsRefused = std::any_of(refused.cbegin(), refused.cend(), [&](const QString& name) {
                return sourceDir + name == path || (sourceDir + name).startsWith(path + QLatin1Char('/'));
            });
            if (!moved || holdsRefused)
                stays.append(entry);
        }
        QCOMPARE(archiveEntries(archive).join(QLatin1Char(';')), stays.join(QLatin1Char(';')));
    }

    // Entries that are never extracted (names that climb out of the target,
    // absolute names, entries below a link of the archive) and entries that
    // the archive holds twice are each named in the one message of the
    // extraction and counted as skipped; everything else arrives. Of a
    // folder, only its own entries count: not those of docs/ beside doc/.
    void extractionNamesWhatItLeavesOut_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<QStringList>("selected");         // in the archive; none: the whole archive
        QTest::addColumn<QStringList>("named");            // "%a" stands for the absolute name
        QTest::addColumn<QStringList>("arrived");          // name=content, "name>" for a link
        const QStringList folder{"doc/dup.txt=second", "doc/in.txt=in", "doc/l>", "doc/sub/s.txt=s"};
        const QStringList inFolder{"doc/../../evil2", "doc/l/f", "doc/dup.txt"};
        QTest::newRow("whole archive")
            << Type::Extract << QStringList()
            << inFolder + QStringList{"../evil", "%a", "link/file", "top.txt", "docs/../../evil3", "docs/dup.txt"}
            << folder + QStringList{"docs/dup.txt=docs second", "good.txt=good", "link>", "top.txt=top 2"};
        QTest::newRow("a folder of the archive") << Type::Copy << QStringList{"doc/"} << inFolder << folder;
        // What was never extracted stays in the archive, and so does the folder that holds it.
        QTest::newRow("a folder of the archive, moved") << Type::Move << QStringList{"doc/"} << inFolder << folder;
    }

    void extractionNamesWhatItLeavesOut()
    {
        QFETCH(Type, type);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, named);
        QFETCH(QStringList, arrived);
        TempTree tree;
        QVERIFY(tree.makeDir(QStringLiteral("t")));
        QVERIFY(tree.makeDir(QStringLiteral("outside")));
        const QString archive = tree.path(QStringLiteral("crafted.tar"));
        const QByteArray absolute = QFile::encodeName(tree.path(QStringLiteral("outside/abs-evil")));
        QVERIFY(writeTar(archive, {{"good.txt", "good", {}},
                                   {"top.txt", "top 1", {}},
                                   {"doc/in.txt", "in", {}},
                                   {"../evil", "escaped", {}},
                                   {absolute, "escaped", {}},
                                   {"link", {}, "doc"},
                                   {"link/file", "through a link", {}},
                                   {"doc/../../evil2", "escaped", {}},
                                   {"doc/sub/s.txt", "s", {}},
                                   {"doc/l", {}, "sub"},
                                   {"doc/l/f", "through a link", {}},
                                   {"doc/dup.txt", "first", {}},
                                   {"doc/dup.txt", "second", {}},
                                   {"docs/../../evil3", "escaped", {}},
                                   {"docs/dup.txt", "docs first", {}},
                                   {"docs/dup.txt", "docs second", {}},
                                   {"top.txt", "top 2", {}}}));
        named.replaceInStrings(QStringLiteral("%a"), QString::fromUtf8(absolute));
        const QStringList rootBefore = TempTree::entryNames(tree.root());
        const QStringList entriesBefore = archiveEntries(archive);

        const Path root = Path::archiveRoot(Path(archive));
        PathInfos items;
        for (const QString& item : std::as_const(selected))
            items.append(PathInfo(root.child(RelativePath(item)), 0, 1700000000, 040755));
        auto* task = new TransferItemsTask(type, type == Type::Extract ? root : Path(), items, QString(),
                                           Path::fromString(tree.path(QStringLiteral("t")), true), false);
        TaskRunner runner(task);
        runner.answerer().answerAlways(AbstractIssue::RunOrEnqueue, Answers::runNow());
        QStringList messages;
        runner.answerer().answerAlways(AbstractIssue::TaskFailed, recordTo(&messages));
        runner.start();
        QVERIFY(runner.waitForFinished());
        QCOMPARE(runner.answerer().failures(), QStringList());
        QCOMPARE(runner.statusChanges().constLast(), TaskStatus::Finished);
        QCOMPARE(messages.size(), 1);
        // Each section is a heading, a blank line and the names, one a line.
        const QStringList sections = messages.constFirst().split(QStringLiteral("\n\n"));
        QStringList listed;
        for (qsizetype i = 1; i < sections.size(); i += 2)
            listed += sections.at(i).split(QLatin1Char('\n'));
        listed.sort();
        named.sort();
        QCOMPARE(listed, named);
        const TaskInfo last = runner.statuses().constLast();
        QCOMPARE(last.failedCount, qint64(0));
        QVERIFY2(last.skippedCount == named.size(), qPrintable(messages.constFirst()));

        QStringList found;
        for (const auto& [name, kind] : describeTree(tree.path(QStringLiteral("t"))).asKeyValueRange()) {
            if (kind.startsWith(QLatin1String("L ")))
                found.append(name + QLatin1Char('>'));
            else if (kind.startsWith(QLatin1String("F ")))
                found.append(name + QLatin1Char('=') + QString::fromUtf8(tree.read(QStringLiteral("t/") + name)));
        }
        QCOMPARE(found.join(QLatin1Char(';')), arrived.join(QLatin1Char(';')));
        QCOMPARE(TempTree::entryNames(tree.root()), rootBefore);
        QCOMPARE(TempTree::entryNames(tree.path(QStringLiteral("outside"))), QStringList());

        // A move takes out what arrived, and nothing else: the link doc/l
        // stays, as deleting it would take the entry stored below its name.
        QStringList stays = entriesBefore;
        if (type == Type::Move) {
            for (const char* gone : {"doc/in.txt", "doc/sub/s.txt"})
                QVERIFY2(stays.removeOne(QLatin1String(gone)), gone);
        }
        QCOMPARE(archiveEntries(archive).join(QLatin1Char(';')), stays.join(QLatin1Char(';')));
    }

    // Opening a member of an archived folder that holds refused links gives
    // the member; opening a refused link gives the archiver's reason, once,
    // and leaves nothing in its place.
    void openingAMember_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("reason");  // empty: the member opens
        for (const char* format : {"tar", "zip", "7z"}) {
            QTest::addRow("%s, file", format) << format << "doc/p6/html/_static/doctools.js" << "";
            QTest::addRow("%s, refused link", format)
                << format << "doc/p1/html/_static/basic-1.css"
                << "Dangerous link path was ignored : doc/p1/html/_static/basic-1.css : ";
        }
    }

    void openingAMember()
    {
        QFETCH(QString, format);
        QFETCH(QString, member);
        QFETCH(QString, reason);
        TempTree tree;
        QString archive;
        QVERIFY(makeDocumentationArchive(tree, format, archive));
        QVERIFY(tree.makeDir(QStringLiteral("open")));
        const Result result = ArchiveUtils::extractFile(Path::archiveRoot(Path(archive)).child(RelativePath(member)),
                                                        Path::fromString(tree.path(QStringLiteral("open")), true),
                                                        nullptr);
        if (reason.isEmpty()) {
            QCOMPARE(result, Result());
            QCOMPARE(tree.read(QStringLiteral("open/") + member), tree.read(QStringLiteral("src/") + member));
            return;
        }
        QVERIFY(!result.isOk());
        QCOMPARE(result.errorMessage().count(reason), 1);
        QVERIFY(!tree.exists(QStringLiteral("open/") + member));
    }
};

OB_TEST_MAIN(TestExtractRefusedLinks)
#include "tst_extractrefusedlinks.moc"
