/*
 * Exercises the named file filters and the list that holds them: which files a filter matches, how
 * the list is loaded, edited and stored in the settings, and how the edits of two running
 * instances come together. A core is built before each test function and data row, and the tests
 * reach the list through it. The list is filled by load, with the defaults if nothing is stored,
 * and edits reach the settings only by save. A restart and a load after that show what was really
 * stored. The file tree and the translator are shared by all tests and set up once.
 */
#include "core/paths/path.h"
#include "core/services/predefinedfilter.h"
#include "core/services/predefinedfilters.h"
#include "core/tasks/coreobjects.h"

#include "otherinstance.h"
#include "privatecore.h"
#include "temptree.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTranslator>

#include <functional>
#include <memory>

using OB::CoreObjects;
using OB::Path;
using OB::PredefinedFilter;
using OB::PredefinedFilters;
using OB::Test::OtherInstance;

namespace {

// The tests read and write this key directly, past the filter list, so it has to be the key that
// the list itself uses.
const QString filtersKey = QStringLiteral("Preferences/Filters");

// An interface language whose type names differ from the untranslated ones.
class TypeNameTranslator : public QTranslator
{
public:
    // A QTranslator with no messages loaded reports itself empty, and installTranslator() returns
    // false for an empty one, which would fail initTestCase.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // A null string means no translation here, so Qt goes on to the source text. In the
        // context "QObject", "by MIME" becomes "<by MIME>".
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromLatin1(sourceText));
    }
};

const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                                                "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082");

// The order counts: tests compare the whole list and address filters by index, such as 2 for "Text
// files".
QStringList defaultNames()
{
    return {"Folders", "Files", "Text files", "Binary files", "Archives", "Images", "Audios", "Videos"};
}

}

class TestPredefinedFilters : public QObject
{
    Q_OBJECT

private:
    // Built by init and destroyed by cleanup, which QtTest runs around each data row as well, so
    // no row works on the core of another.
    std::unique_ptr<OB::Test::PrivateCore> m_core;
    OB::Test::TempTree m_tree;
    // Qt does not take ownership of an installed translator, so it has to live until
    // cleanupTestCase removes it.
    TypeNameTranslator m_translator;

    // Asked for at each call and not kept, since the core behind it is replaced between tests and
    // restarted within them.
    PredefinedFilters* filters() { return CoreObjects::predefinedFilters(); }

    void restart(const std::function<void()>& whileStopped = {}) { m_core->restart(whileStopped); }

    // "add <name>", "remove <name>" or nothing, as the filters editor does it.
    bool change(const QString& what)
    {
        // Only the second word is used as the name, so a name with a space, such as "Text files",
        // cannot be given. For an empty text value() returns empty strings, and nothing is
        // changed.
        const QStringList words = what.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        // The first filter of that name, or -1 if there is none.
        const int index = int(names(filters()->filters()).indexOf(words.value(1)));
        // Removing a name that is not in the list falls through to the last branch and returns
        // false, as an unknown verb does. A mistyped step thus fails the test instead of passing
        // as one that changes nothing; only an empty verb may do that.
        if (verb == QLatin1String("add"))
            filters()->addFilter(PredefinedFilter(words.value(1), PredefinedFilter::ByExtension, {words.value(1)}));
        else if (verb == QLatin1String("remove") && index >= 0)
            filters()->removeAt(index);
        else if (!verb.isEmpty())
            return false;
        return true;
    }

    // The item need not exist: rows also ask about names such as photo.JPG and b.zip, which
    // initTestCase does not make.
    Path item(const QString& rel) const { return Path(m_tree.path(rel)); }

    static QStringList names(const QList<PredefinedFilter>& list)
    {
        QStringList result;
        for (const PredefinedFilter& f : list)
            result.append(f.name());
        return result;
    }

private slots:
    void initTestCase()
    {
        // Before the first use of the type names, which keep the language of
        // that moment.
        QVERIFY(QCoreApplication::installTranslator(&m_translator));

        QVERIFY(m_tree.isValid());
        QVERIFY(m_tree.makeFile(QStringLiteral("photo.png"), pngBytes));
        QVERIFY(m_tree.makeFile(QStringLiteral("picture"), pngBytes));          // known by content only
        QVERIFY(m_tree.makeFile(QStringLiteral("notes.txt"), "plain words\n"));
        QVERIFY(m_tree.makeFile(QStringLiteral("page.html"), "<html><body>x</body></html>\n"));
        // The length is given because the data starts with a zero byte, at which a plain literal
        // would end, leaving the file empty.
        QVERIFY(m_tree.makeFile(QStringLiteral("data.bin"), QByteArray("\x00\x01\x02\xff\xfe\x00\x10", 7)));
        QVERIFY(m_tree.makeFile(QStringLiteral("a.tar.gz"), QByteArray::fromHex("1f8b0800000000000003")));
        // No content is passed for this file and the next, so their rows rest on the extension.
        QVERIFY(m_tree.makeFile(QStringLiteral("song.mp3")));
        QVERIFY(m_tree.makeFile(QStringLiteral("clip.mp4")));
        QVERIFY(m_tree.makeFifo(QStringLiteral("pipe")));
        QVERIFY(m_tree.makeDir(QStringLiteral("folder")));
        // A folder with the extension of an image, to show that extensions do not count for
        // folders.
        QVERIFY(m_tree.makeDir(QStringLiteral("x.png")));
    }

    void cleanupTestCase() { QCoreApplication::removeTranslator(&m_translator); }

    void init()
    {
        m_core = std::make_unique<OB::Test::PrivateCore>();
        QVERIFY(m_core->isValid());
    }

    void cleanup()
    {
        m_core.reset();
    }

    void defaultsMatchRealFiles_data()
    {
        QTest::addColumn<QString>("rel");       // a trailing '/' makes a folder
        QTest::addColumn<QStringList>("matching");

        QTest::newRow("folder") << "folder/" << QStringList{"Folders"};
        QTest::newRow("folder named like an image") << "x.png/" << QStringList{"Folders"};
        // "Text files" has the term "text" and "Binary files" the term "-text", so each file below
        // matches exactly one of the two. Folders match neither, as filters by MIME type never
        // take a folder.
        QTest::newRow("text") << "notes.txt" << QStringList{"Files", "Text files"};
        QTest::newRow("html") << "page.html" << QStringList{"Files", "Text files"};
        QTest::newRow("png") << "photo.png" << QStringList{"Files", "Binary files", "Images"};
        QTest::newRow("png without extension") << "picture" << QStringList{"Files", "Binary files", "Images"};
        QTest::newRow("binary") << "data.bin" << QStringList{"Files", "Binary files"};
        QTest::newRow("archive") << "a.tar.gz" << QStringList{"Files", "Binary files", "Archives"};
        QTest::newRow("audio") << "song.mp3" << QStringList{"Files", "Binary files", "Audios"};
        QTest::newRow("video") << "clip.mp4" << QStringList{"Files", "Binary files", "Videos"};
        // A pipe is asked about without being read, which would block.
        QTest::newRow("fifo") << "pipe" << QStringList{"Files", "Binary files"};
        // There is no such file to read, so the name alone has to give the type.
        QTest::newRow("missing file") << "gone.txt" << QStringList{"Files", "Text files"};
    }

    void defaultsMatchRealFiles()
    {
        QFETCH(QString, rel);
        QFETCH(QStringList, matching);
        filters()->load();
        QCOMPARE(names(filters()->filters()), defaultNames());
        QStringList matched;
        // Matches are collected in list order, so a row has to name its filters in the order of
        // the defaults.
        for (const PredefinedFilter& f : filters()->filters()) {
            if (f.hasMatch(item(rel)))
                matched.append(f.name());
        }
        QCOMPARE(matched, matching);
    }

    void terms_data()
    {
        // An int and not the enum, so that rows can also hold numbers outside its range, such as 7
        // and -2.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("rel");
        QTest::addColumn<bool>("matches");

        const int mime = PredefinedFilter::ByMime;
        const int ext = PredefinedFilter::ByExtension;
        // Both terms fit page.html, so their order decides: "text" first includes it, "-text/html"
        // first excludes it.
        QTest::newRow("mime: first term decides, include") << mime << QStringList{"text", "-text/html"} << "page.html" << true;
        QTest::newRow("mime: first term decides, exclude") << mime << QStringList{"-text/html", "text"} << "page.html" << false;
        QTest::newRow("mime: later term includes") << mime << QStringList{"-text/html", "text"} << "notes.txt" << true;
        // If no term fits, the kind of terms decides: with inclusions only the answer is no, with
        // exclusions only, as in the next row, it is yes.
        QTest::newRow("mime: only inclusions, none decides") << mime << QStringList{"image", "audio"} << "notes.txt" << false;
        QTest::newRow("mime: only exclusions, none decides") << mime << QStringList{"-image"} << "notes.txt" << true;
        // A term is compared with the beginning of the type, so "IMAGE/P" fits image/png.
        QTest::newRow("mime: letter case ignored") << mime << QStringList{"IMAGE/P"} << "photo.png" << true;
        QTest::newRow("mime: folder never") << mime << QStringList{"-text"} << "folder/" << false;
        QTest::newRow("mime: no values") << mime << QStringList{} << "notes.txt" << false;
        QTest::newRow("ext: include, upper case name") << ext << QStringList{"jpg", "-png"} << "photo.JPG" << true;
        // One exclusion among the values lets through whatever no term names: notes.txt is neither
        // jpg nor png and passes because of "-png". Without an exclusion, as for photo.jpeg below,
        // the answer is no.
        QTest::newRow("ext: neither, exclusion present") << ext << QStringList{"jpg", "-png"} << "notes.txt" << true;
        QTest::newRow("ext: no extension, exclusion present") << ext << QStringList{"jpg", "-png"} << "Makefile" << true;
        QTest::newRow("ext: excluded") << ext << QStringList{"jpg", "-png"} << "photo.png" << false;
        QTest::newRow("ext: whole extension only") << ext << QStringList{"jpg", "png"} << "photo.jpeg" << false;
        QTest::newRow("ext: folder never") << ext << QStringList{"jpg", "png"} << "x.png/" << false;
        QTest::newRow("ext: folder never, exclusion") << ext << QStringList{"-txt"} << "folder/" << false;
        QTest::newRow("ext: last extension") << ext << QStringList{"gz"} << "a.tar.gz" << true;
        QTest::newRow("ext: no values") << ext << QStringList{} << "photo.png" << false;
        QTest::newRow("archive by extension") << int(PredefinedFilter::Archive) << QStringList{} << "b.ZIP" << true;
        QTest::newRow("archive, not a folder") << int(PredefinedFilter::Archive) << QStringList{} << "b.zip/" << false;
        QTest::newRow("archive, other") << int(PredefinedFilter::Archive) << QStringList{} << "notes.txt" << false;
        QTest::newRow("image by extension") << int(PredefinedFilter::Image) << QStringList{} << "any.png" << true;
        // The file has the content of an image but no extension. This type goes by the name,
        // unlike the default filter "Images", which goes by MIME type and matches the same file.
        QTest::newRow("image, not by content") << int(PredefinedFilter::Image) << QStringList{} << "picture" << false;
        QTest::newRow("file") << int(PredefinedFilter::File) << QStringList{} << "folder/" << false;
        QTest::newRow("app bundle") << int(PredefinedFilter::AppBundle) << QStringList{} << "folder/" << false;
        QTest::newRow("no type") << int(PredefinedFilter::NoType) << QStringList{"text"} << "notes.txt" << false;
        QTest::newRow("type out of range") << 7 << QStringList{} << "notes.txt" << false;
        QTest::newRow("negative type") << -2 << QStringList{} << "notes.txt" << false;
    }

    void terms()
    {
        QFETCH(int, type);
        QFETCH(QStringList, values);
        QFETCH(QString, rel);
        QFETCH(bool, matches);
        const PredefinedFilter filter(QStringLiteral("f"), PredefinedFilter::Type(type), values);
        QCOMPARE(filter.hasMatch(item(rel)), matches);
    }

    void noStoredListGivesUnsavedDefaults()
    {
        // The spy has to exist before load, as it counts only the signals emitted during its
        // lifetime.
        QSignalSpy spy(filters(), &PredefinedFilters::changed);
        filters()->load();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(names(filters()->filters()), defaultNames());
        QCOMPARE(filters()->filter(2).type(), PredefinedFilter::ByMime);
        QCOMPARE(filters()->filter(2).values(), QStringList{"text"});
        QCOMPARE(filters()->filter(3).values(), QStringList{"-text"});
        QCOMPARE(filters()->filter(4).type(), PredefinedFilter::Archive);
        // The defaults live in memory only: a load alone must leave the key unset.
        CoreObjects::settings()->sync();
        QVERIFY(!CoreObjects::settings()->contains(filtersKey));
    }

    void saveWritesUntranslatedTypeNames()
    {
        filters()->load();
        PredefinedFilter withShortcut(QStringLiteral("Docs"), PredefinedFilter::ByExtension,
                                      {QStringLiteral("doc"), QStringLiteral("-odt")});
        withShortcut.shortcut = QKeySequence(QStringLiteral("Ctrl+Alt+D"));
        filters()->addFilter(withShortcut);
        filters()->addFilter(PredefinedFilter(QStringLiteral("Bundles"), PredefinedFilter::AppBundle, {}));
        filters()->save();

        const QVariantList stored = CoreObjects::settings()->value(filtersKey).toList();
        // The eight defaults and the two added here, so "Docs" is at index 8.
        QCOMPARE(stored.size(), 10);
        const QVariantMap text = stored.at(2).toMap();
        QCOMPARE(text.value(QStringLiteral("name")).toString(), QStringLiteral("Text files"));
        // The translator is installed at this point, yet the untranslated name is stored, so the
        // entry does not depend on the interface language.
        QCOMPARE(text.value(QStringLiteral("type")).toString(), QStringLiteral("by MIME"));
        QCOMPARE(text.value(QStringLiteral("values")).toString(), QStringLiteral("text"));
        // Passes for a missing key as well as for an empty string, since both read as an empty
        // QString.
        QCOMPARE(text.value(QStringLiteral("shortcut")).toString(), QString());
        const QVariantMap docs = stored.at(8).toMap();
        QCOMPARE(docs.value(QStringLiteral("type")).toString(), QStringLiteral("by extension"));
        // The terms are joined by a space into one string, and the minus of an exclusion stays
        // part of its term.
        QCOMPARE(docs.value(QStringLiteral("values")).toString(), QStringLiteral("doc -odt"));
        QCOMPARE(docs.value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+Alt+D"));
        // The display names follow the interface language.
        QCOMPARE(filters()->filter(2).typeString(), QStringLiteral("<by MIME>"));

        // Kept from before the restart, to compare whole filters and not just names with what load
        // reads back.
        const QList<PredefinedFilter> saved = filters()->filters();
        restart();
        filters()->load();
        QCOMPARE(filters()->count(), 10);
        QVERIFY(filters()->filters() == saved);
        QCOMPARE(filters()->filter(QStringLiteral("Docs")), withShortcut);
        const PredefinedFilter& bundles = filters()->filter(QStringLiteral("Bundles"));
        QCOMPARE(bundles.type(), PredefinedFilter::AppBundle);
        QVERIFY(bundles.isValid());
        // This type is valid and survives the save but has no display name, so whoever shows
        // typeString() has to expect an empty one.
        QVERIFY(bundles.typeString().isEmpty());
    }

    void loadReadsTypeNames_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<int>("expected");

        QTest::newRow("untranslated") << QVariant(QStringLiteral("folder")) << int(PredefinedFilter::Folder);
        QTest::newRow("untranslated by MIME") << QVariant(QStringLiteral("by MIME")) << int(PredefinedFilter::ByMime);
        // Load also takes the name in the current interface language, not just the untranslated
        // one that save writes.
        QTest::newRow("interface language") << QVariant(QStringLiteral("<image>")) << int(PredefinedFilter::Image);
        QTest::newRow("letter case differs") << QVariant(QStringLiteral("By MIME")) << int(PredefinedFilter::NoType);
        QTest::newRow("unknown") << QVariant(QStringLiteral("dossier")) << int(PredefinedFilter::NoType);
        QTest::newRow("empty") << QVariant(QString()) << int(PredefinedFilter::NoType);
        QTest::newRow("missing") << QVariant() << int(PredefinedFilter::NoType);
        QTest::newRow("a number is not a name") << QVariant(1) << int(PredefinedFilter::NoType);
    }

    void loadReadsTypeNames()
    {
        QFETCH(QVariant, type);
        QFETCH(int, expected);
        // Runs of spaces and tabs separate the values and those at the ends are dropped, so this
        // text gives exactly "a" and "b".
        QVariantMap map{{QStringLiteral("name"), QStringLiteral("x")},
                        {QStringLiteral("values"), QStringLiteral("  a \t b  ")}};
        // An invalid variant stands for a map without the key, while the row "empty" stores an
        // empty string under it.
        if (type.isValid())
            map.insert(QStringLiteral("type"), type);
        CoreObjects::settings()->setValue(filtersKey, QVariantList{map});
        filters()->load();
        QCOMPARE(filters()->count(), 1);
        const PredefinedFilter& f = filters()->filter(0);
        QCOMPARE(int(f.type()), expected);
        // An unknown type does not drop the element: it still counts and keeps its values, and
        // only isValid() turns false.
        QCOMPARE(f.isValid(), expected != PredefinedFilter::NoType);
        QCOMPARE(f.values(), QStringList({"a", "b"}));
    }

    void damagedElementsStayInvalid()
    {
        // A string where a map belongs, an empty map, and a filter without values. None of them is
        // skipped by load, so an index in the list is still the position in the stored list.
        CoreObjects::settings()->setValue(
            filtersKey, QVariantList{QStringLiteral("junk"), QVariantMap(),
                              QVariantMap{{QStringLiteral("name"), QStringLiteral("Empty mime")},
                                          {QStringLiteral("type"), QStringLiteral("by MIME")}}});
        filters()->load();
        QCOMPARE(filters()->count(), 3);
        // Only the first two lack a name and a type; the third has both and is looked at below.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!filters()->filter(i).isValid());
            QVERIFY(filters()->filter(i).name().isEmpty());
            QVERIFY(!filters()->filter(i).hasMatch(item(QStringLiteral("notes.txt"))));
        }
        // No values: matches nothing, also after a save and a load.
        const PredefinedFilter& empty = filters()->filter(QStringLiteral("Empty mime"));
        QVERIFY(empty.values().isEmpty());
        QVERIFY(!empty.hasMatch(item(QStringLiteral("notes.txt"))));
        filters()->save();
        restart();
        filters()->load();
        QCOMPARE(filters()->count(), 3);
        // Fetched again by index, as the reference taken above belongs to the list from before the
        // restart and the load.
        QVERIFY(filters()->filter(2).values().isEmpty());
        QVERIFY(!filters()->filter(2).hasMatch(item(QStringLiteral("notes.txt"))));
    }

    void lookupByName()
    {
        filters()->load();
        QCOMPARE(filters()->filter(QStringLiteral("Images")).type(), PredefinedFilter::ByMime);
        // Names are compared with their letter case, so "images" is a miss. A miss gives an
        // invalid filter without a name that matches nothing, so the caller has to ask isValid().
        const PredefinedFilter& other = filters()->filter(QStringLiteral("images"));
        QVERIFY(!other.isValid());
        QVERIFY(other.name().isEmpty());
        QVERIFY(!other.hasMatch(item(QStringLiteral("photo.png"))));
        QVERIFY(!filters()->filter(QStringLiteral("Nothing")).isValid());
        // The first of two of the same name.
        filters()->addFilter(PredefinedFilter(QStringLiteral("Images"), PredefinedFilter::Folder, {}));
        QCOMPARE(filters()->filter(QStringLiteral("Images")).type(), PredefinedFilter::ByMime);
    }

    void editsSignalAndDoNotSave()
    {
        filters()->load();
        // Made after load, so that the signal of the load is not counted.
        QSignalSpy spy(filters(), &PredefinedFilters::changed);
        // Each call works on the list the one before it left. With "Folders" gone, the swap puts
        // "Text files" before "Files"; index 2 is then "Binary files", which "Mine" replaces, and
        // "Last" goes to the end.
        filters()->removeAt(0);
        filters()->swapFilters(0, 1);
        filters()->setFilter(2, PredefinedFilter(QStringLiteral("Mine"), PredefinedFilter::ByExtension,
                                                 {QStringLiteral("x")}));
        filters()->addFilter(PredefinedFilter(QStringLiteral("Last"), PredefinedFilter::File, {}));
        QCOMPARE(spy.count(), 4);
        QCOMPARE(names(filters()->filters()),
                 QStringList({"Text files", "Files", "Mine", "Archives", "Images", "Audios", "Videos", "Last"}));
        CoreObjects::settings()->sync();
        QVERIFY(!CoreObjects::settings()->contains(filtersKey));

        // Restoring the defaults gives one signal, however many filters differ.
        filters()->reset();
        QCOMPARE(spy.count(), 5);
        QCOMPARE(names(filters()->filters()), defaultNames());
    }

    // Two runs of the program on one account, each with the filters editor,
    // which saves after every change: the other one (a process of its own)
    // changes the filters and ends while this one runs, then this one saves.
    // Nothing either did is lost, and nothing of the other's comes back for
    // this one's list in memory.
    void twoInstancesKeepEachOthersChanges_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("here");
        QTest::addColumn<QStringList>("stored");

        // Both sides add at the end; the filter already stored comes first and this side's goes
        // after it.
        QTest::newRow("added in both") << "add Theirs" << "add Mine" << defaultNames() + QStringList{"Theirs", "Mine"};
        // "Videos" is the last of the eight, so the first seven are the list without it. This
        // instance still has it in memory when it saves, and that must not bring it back.
        QTest::newRow("removed there, saved here") << "remove Videos" << "" << defaultNames().mid(0, 7);
        // removeOne() changes the list in place and returns a bool, so the expected names need a
        // variable of their own.
        QStringList withoutFiles = defaultNames();
        withoutFiles.removeOne(QStringLiteral("Files"));
        QTest::newRow("added there, removed here") << "add Theirs" << "remove Files" << withoutFiles + QStringList{"Theirs"};
    }

    void twoInstancesKeepEachOthersChanges()
    {
        QFETCH(QString, there);
        QFETCH(QString, here);
        QFETCH(QStringList, stored);
        // A step that is not empty marks the other process: it makes its change, saves and
        // returns, so the checks below are for the first process alone. A row therefore needs some
        // text in "there".
        if (!OtherInstance::step().isEmpty()) {
            // Joining is handed to the restart as the work to do while the core is stopped, so it
            // comes before the load.
            restart(&OtherInstance::join);
            filters()->load();
            QVERIFY(change(OtherInstance::step()));
            filters()->save();
            return;
        }

        // Both start from the defaults, which no one stored.
        filters()->load();
        // Run between this instance's load and its save, so that the list in memory is out of date
        // when it is saved.
        const OB::Test::ChildRun other = OtherInstance::run(there);
        QVERIFY2(other.passed, other.output.constData());
        // The other's save has not touched the list in memory; the two come together only in the
        // save below.
        QCOMPARE(names(filters()->filters()), defaultNames());
        QVERIFY(change(here));
        filters()->save();
        // Without the restart and the load, the comparison would see the list in memory and not
        // the stored one.
        restart();
        filters()->load();
        QCOMPARE(names(filters()->filters()), stored);
    }
};

OB_TEST_MAIN(TestPredefinedFilters)
#include "tst_predefinedfilters.moc"
