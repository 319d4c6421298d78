/*
 * Checks which applications FileAssociations offers for a C source file, and which data folders it
 * searches. initTestCase() builds two system data folders, sys1 and sys2, in a temporary tree and
 * puts stub programs first on the search path. Tests then point the XDG variables at folders
 * through ScopedEnv and choose the reply of the stub xdg-mime by writing the file "default" or
 * leaving it out. cleanup() deletes that file, so a test starts with a failing query unless it
 * sets a default itself.
 */
#include "core/services/fileassociations.h"

#include "core/paths/path.h"

#include "temptree.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>

#include <algorithm>

using OB::FileAssociation;
using OB::FileAssociations;
using OB::Path;
using OB::Test::TempTree;

namespace {

// Restores an environment variable when the test ends.
class ScopedEnv
{
public:
    // A null value unsets the variable, while a pointer to an empty array sets it to the empty
    // string. The old state is read in the initialisers, before the body changes anything. Only
    // the pointer to the name is kept, so the name must outlive the object, as a string literal
    // does.
    ScopedEnv(const char* name, const QByteArray* value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    // Kept apart from the old value because qgetenv() returns an empty array for an unset variable
    // and for an empty one, and the two must be restored differently.
    bool m_wasSet;
    QByteArray m_old;
};

// The default has to come first, but the tests fix no order for the rest, so only those are sorted
// by command. The check for an empty list is needed because begin() + 1 would lie beyond its end.
QList<FileAssociation> sortedAfterFirst(QList<FileAssociation> list)
{
    if (!list.isEmpty()) {
        std::sort(list.begin() + 1, list.end(),
                  [](const FileAssociation& a, const FileAssociation& b) { return a.exec < b.exec; });
    }
    return list;
}

// For results without a default, where no position carries a meaning.
QList<FileAssociation> sorted(QList<FileAssociation> list)
{
    std::sort(list.begin(), list.end(),
              [](const FileAssociation& a, const FileAssociation& b) { return a.exec < b.exec; });
    return list;
}

// Comparing texts makes a failed QCOMPARE print both lists in full. Name and command are filled in
// by one arg() call, so a marker inside the name cannot be replaced by the command.
QString describe(const QList<FileAssociation>& list)
{
    QStringList parts;
    for (const FileAssociation& a : list)
        parts.append(QStringLiteral("{%1|%2|%3}").arg(a.name, a.exec).arg(a.isDefault));
    return parts.join(QLatin1Char(' '));
}

}

// Private XDG data folders with MIME caches and desktop entries, stub
// programs and a stub "xdg-mime" first on the search path.
class TestFileAssociations : public QObject
{
    Q_OBJECT

private:
    TempTree m_tree;
    // The search path as it was before the tests, put back by cleanupTestCase().
    QByteArray m_oldPath;

    QString bin() const { return m_tree.path(QStringLiteral("bin")); }

    void makeProgram(const QString& name)
    {
        QVERIFY(m_tree.makeFile(QStringLiteral("bin/") + name, "#!/bin/sh\nexit 0\n", 0755));
    }

    // The stub answers with the text of the file "default" and exits with 0,
    // or fails when there is no such file. It records its arguments.
    void makeXdgMime()
    {
        // arg() puts the tree's root in all three places of %1 and leaves printf's %s alone, as it
        // is no numbered marker. The arguments are written one per line before the check for
        // "default", so they are recorded even when the query then fails.
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "printf '%s\\n' \"$@\" > '%1/xdg-mime.args'\n"
                                   "[ -f '%1/default' ] || exit 1\n"
                                   "cat '%1/default'\n")
                                   .arg(m_tree.root());
        QVERIFY(m_tree.makeFile(QStringLiteral("bin/xdg-mime"), script.toUtf8(), 0755));
    }

    // Holds for the current test only, since cleanup() removes the file.
    void setDefault(const QByteArray& answer)
    {
        QVERIFY(m_tree.makeFile(QStringLiteral("default"), answer));
    }

    void entry(const QString& folder, const QString& id, const QByteArray& text)
    {
        QVERIFY(m_tree.makeFile(folder + QStringLiteral("/applications/") + id, text));
    }

    void cache(const QString& folder, const QByteArray& text)
    {
        QVERIFY(m_tree.makeFile(folder + QStringLiteral("/applications/mimeinfo.cache"), text));
    }

    // The order matters: when both folders have an entry with the same id, the one in sys1 is
    // used.
    QByteArray dataDirsEnv() const
    {
        return (m_tree.path(QStringLiteral("sys1")) + QLatin1Char(':') + m_tree.path(QStringLiteral("sys2")))
            .toUtf8();
    }

    Path sourceFile() const { return Path::fromString(m_tree.path(QStringLiteral("prog.c")), false); }

private slots:
    void initTestCase()
    {
        m_oldPath = qgetenv("PATH");
        // The stub folder goes in front so that its xdg-mime is found before an installed one. The
        // old path stays behind it because the stub itself needs cat.
        qputenv("PATH", bin().toUtf8() + ':' + m_oldPath);
        QVERIFY(m_tree.makeFile(QStringLiteral("prog.c"), "int main() { return 0; }\n"));
        // The expected lists rest on this: applications are registered partly for text/x-csrc and
        // partly for its ancestor text/plain. A different MIME database fails here instead of in a
        // puzzling list later.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(sourceFile().toString());
        QCOMPARE(type.name(), QStringLiteral("text/x-csrc"));
        QVERIFY(type.allAncestors().contains(QStringLiteral("text/plain")));
        // The tests name these folders alone as the system's: the file keeps
        // its type when the toolkit looks for its database there.
        QVERIFY(OB::Test::linkSystemMimeDatabase(m_tree.path(QStringLiteral("sys1"))));

        makeXdgMime();
        // There is no stub called ob-not-installed, so entries with that command name a program
        // that cannot be found.
        for (const QString& program : {QStringLiteral("ob-default"), QStringLiteral("ob-editor"),
                                       QStringLiteral("ob-viewer"), QStringLiteral("ob-other"),
                                       QStringLiteral("ob-nameless")})
            makeProgram(program);

        // ob-editor is registered for both types and must still be listed once. The type
        // text/x-csrcextra shows that a type has to match as a whole and not by its beginning, and
        // the double semicolon leaves an empty id to be skipped.
        cache(QStringLiteral("sys1"),
              "[MIME Cache]\n"
              "text/x-csrc=ob-default.desktop;ob-editor.desktop;ob-missing.desktop;\n"
              "text/x-csrcextra=ob-other.desktop;\n"
              "text/plain=ob-viewer.desktop;;ob-editor.desktop;ob-quoted.desktop;\n"
              "image/png=ob-other.desktop;\n");
        // text/plain appears in both caches, and the registrations add up. The last id has no
        // closing semicolon and counts all the same.
        cache(QStringLiteral("sys2"),
              "[MIME Cache]\n"
              "text/plain=ob-shadowed.desktop;ob-nameless.desktop\n");
        // Only the [Desktop Entry] group may be read: the action group below it has a Name and an
        // Exec too, and neither may replace the ones above.
        entry(QStringLiteral("sys1"), QStringLiteral("ob-default.desktop"),
              "[Desktop Entry]\nType=Application\nName=Default Editor\nExec=ob-default %F\n"
              "[Desktop Action new]\nName=New Window\nExec=ob-default --new\n");
        // Registered in the cache of sys1 but described in sys2, so an id is looked up in all the
        // data folders. The plain Name wins over GenericName and Name[en], although both come
        // earlier. A TryExec naming an absent program does not hide the entry.
        entry(QStringLiteral("sys2"), QStringLiteral("ob-editor.desktop"),
              "[Desktop Entry]\nGenericName=Text Editor\nName[en]=Editor EN\nName=Editor\n"
              "TryExec=ob-missing\nExec=ob-editor --new-window %U\n");
        // Has only a localised name, which is then used: the expected name is "Viewer".
        entry(QStringLiteral("sys1"), QStringLiteral("ob-viewer.desktop"),
              "[Desktop Entry]\nName[en]=Viewer\nExec=ob-viewer\n");
        entry(QStringLiteral("sys1"), QStringLiteral("ob-missing.desktop"),
              "[Desktop Entry]\nName=Missing\nExec=ob-not-installed %f\n");
        entry(QStringLiteral("sys1"), QStringLiteral("ob-quoted.desktop"),
              "[Desktop Entry]\nName=Quoted\nExec=\"" + bin().toUtf8() + "/ob-viewer\" %f\n");
        entry(QStringLiteral("sys1"), QStringLiteral("ob-other.desktop"),
              "[Desktop Entry]\nName=Other\nExec=ob-other\n");
        // No cache mentions this id, so it is not offered even when xdg-mime names it as the
        // default.
        entry(QStringLiteral("sys1"), QStringLiteral("ob-unlisted.desktop"),
              "[Desktop Entry]\nName=Unlisted\nExec=ob-other\n");
        // The earlier folder's entry is the one read, though its program is missing.
        entry(QStringLiteral("sys1"), QStringLiteral("ob-shadowed.desktop"),
              "[Desktop Entry]\nName=Shadowed\nExec=ob-not-installed\n");
        entry(QStringLiteral("sys2"), QStringLiteral("ob-shadowed.desktop"),
              "[Desktop Entry]\nName=Shadowed\nExec=ob-editor\n");
        // An entry without a name is still listed, with an empty name.
        entry(QStringLiteral("sys2"), QStringLiteral("ob-nameless.desktop"),
              "[Desktop Entry]\nExec=ob-nameless\n");
    }

    void cleanupTestCase() { qputenv("PATH", m_oldPath); }

    void cleanup() { QFile::remove(m_tree.path(QStringLiteral("default"))); }

    void defaultFirstThenEveryInstalledApplication()
    {
        const QByteArray dirs = dataDirsEnv();
        // This folder is never created. It takes the place of a data home set in the environment,
        // which could otherwise add entries.
        const QByteArray home = m_tree.path(QStringLiteral("home")).toUtf8();
        ScopedEnv dataDirs("XDG_DATA_DIRS", &dirs);
        ScopedEnv dataHome("XDG_DATA_HOME", &home);
        setDefault("ob-default.desktop\n");

        const QList<FileAssociation> result = FileAssociations::getFileAssociations(sourceFile());

        // text/x-csrc brings ob-default, ob-editor and ob-missing; text/plain adds ob-viewer,
        // ob-quoted, ob-shadowed and ob-nameless. ob-missing and ob-shadowed drop out for want of
        // their program, and ob-quoted is not expected either, which leaves four.
        const QList<FileAssociation> expected{
            {QStringLiteral("Default Editor"), QStringLiteral("ob-default %F"), true},
            {QStringLiteral("Editor"), QStringLiteral("ob-editor --new-window %U"), false},
            {QString(), QStringLiteral("ob-nameless"), false},
            {QStringLiteral("Viewer"), QStringLiteral("ob-viewer"), false},
        };
        QCOMPARE(describe(sortedAfterFirst(result)), describe(expected));
        // The query must ask for the file's own type, not for an ancestor.
        QCOMPARE(m_tree.read(QStringLiteral("xdg-mime.args")), QByteArray("query\ndefault\ntext/x-csrc\n"));
    }

    // Only the id before the first blank names the default.
    void defaultAnswerIsCutAtBlank()
    {
        const QByteArray dirs = dataDirsEnv();
        ScopedEnv dataDirs("XDG_DATA_DIRS", &dirs);
        // The leading blanks are skipped and the words after the id ignored. ob-viewer is
        // registered for text/plain only, so a registration for an ancestor is enough for a
        // default.
        setDefault("  ob-viewer.desktop trailing words\n");

        const QList<FileAssociation> result = FileAssociations::getFileAssociations(sourceFile());
        QVERIFY(!result.isEmpty());
        QCOMPARE(result.first().exec, QStringLiteral("ob-viewer"));
        QVERIFY(result.first().isDefault);
        QCOMPARE(std::count_if(result.begin(), result.end(), [](const FileAssociation& a) { return a.isDefault; }), 1);
    }

    // A default that no MIME cache registers for the type is not listed; a
    // failing query gives no default at all.
    void defaultMustBeRegistered_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("unregistered default") << QByteArray("ob-unlisted.desktop\n");
        // An empty answer means that no "default" file is written, which makes the stub exit with
        // 1.
        QTest::newRow("query fails") << QByteArray();
    }

    void defaultMustBeRegistered()
    {
        QFETCH(QByteArray, answer);
        const QByteArray dirs = dataDirsEnv();
        ScopedEnv dataDirs("XDG_DATA_DIRS", &dirs);
        if (!answer.isEmpty())
            setDefault(answer);

        const QList<FileAssociation> result = FileAssociations::getFileAssociations(sourceFile());
        // ob-default is still offered, but as an ordinary application, and ob-unlisted is missing
        // although the first row names it as the default.
        const QList<FileAssociation> expected{
            {QStringLiteral("Editor"), QStringLiteral("ob-editor --new-window %U"), false},
            {QString(), QStringLiteral("ob-nameless"), false},
            {QStringLiteral("Viewer"), QStringLiteral("ob-viewer"), false},
            {QStringLiteral("Default Editor"), QStringLiteral("ob-default %F"), false},
        };
        QCOMPARE(describe(sorted(result)), describe(sorted(expected)));
    }

    void noDataFoldersGiveNothing()
    {
        // With no cache in reach, the default named by xdg-mime is not listed either.
        const QByteArray dirs = m_tree.path(QStringLiteral("nowhere")).toUtf8();
        ScopedEnv dataDirs("XDG_DATA_DIRS", &dirs);
        setDefault("ob-default.desktop\n");
        QVERIFY(FileAssociations::getFileAssociations(sourceFile()).isEmpty());
    }

    void dataFolders_data()
    {
        QTest::addColumn<QByteArray>("dirs");  // "-" for unset
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QStringList>("expected");

        // This folder closes each expected list, even when XDG_DATA_HOME names another one.
        const QString localShare = OB::Test::homeDir() + QStringLiteral("/.local/share");
        QTest::newRow("both unset") << QByteArray("-") << QByteArray("-")
                                    << QStringList{QStringLiteral("/usr/local/share"),
                                                   QStringLiteral("/usr/share"), localShare};
        // An empty variable counts as unset, so the standard folders apply.
        QTest::newRow("both empty") << QByteArray("") << QByteArray("")
                                    << QStringList{QStringLiteral("/usr/local/share"),
                                                   QStringLiteral("/usr/share"), localShare};
        // Empty parts and repeated folders are dropped: "/a::/b:/a" gives /a and /b, followed by
        // the data home /h.
        QTest::newRow("set") << QByteArray("/a::/b:/a") << QByteArray("/h")
                             << QStringList{QStringLiteral("/a"), QStringLiteral("/b"),
                                            QStringLiteral("/h"), localShare};
        // The data home then falls back to the folder that is added at the end anyway, and it is
        // listed once.
        QTest::newRow("home unset") << QByteArray("/a") << QByteArray("-")
                                    << QStringList{QStringLiteral("/a"), localShare};
    }

    void dataFolders()
    {
        QFETCH(QByteArray, dirs);
        QFETCH(QByteArray, home);
        QFETCH(QStringList, expected);
        ScopedEnv dataDirs("XDG_DATA_DIRS", dirs == "-" ? nullptr : &dirs);
        ScopedEnv dataHome("XDG_DATA_HOME", home == "-" ? nullptr : &home);
        QCOMPARE(FileAssociations::dataDirs(), expected);
    }

    // With nothing set, the entries of the home folder's data folder are found.
    void homeDataFolderIsSearchedByDefault()
    {
        const QString localShare = OB::Test::homeDir() + QStringLiteral("/.local/share/applications/");
        QVERIFY(QDir().mkpath(localShare));
        QFile cacheFile(localShare + QStringLiteral("mimeinfo.cache"));
        QVERIFY(cacheFile.open(QIODevice::WriteOnly));
        cacheFile.write("[MIME Cache]\ntext/x-csrc=ob-home-only.desktop;\n");
        // Closing flushes the buffered text, which the lookup has to find on disk.
        cacheFile.close();
        QFile entryFile(localShare + QStringLiteral("ob-home-only.desktop"));
        QVERIFY(entryFile.open(QIODevice::WriteOnly));
        entryFile.write("[Desktop Entry]\nName=Home Only\nExec=ob-other\n");
        entryFile.close();

        ScopedEnv dataDirs("XDG_DATA_DIRS", nullptr);
        ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
        const QList<FileAssociation> result = FileAssociations::getFileAssociations(sourceFile());
        // With both variables unset, the system's own folders are searched too and may add
        // installed applications, so the test looks for its one entry and does not compare the
        // whole list.
        QVERIFY2(std::any_of(result.begin(), result.end(),
                             [](const FileAssociation& a) { return a.name == QLatin1String("Home Only"); }),
                 qPrintable(describe(result)));
        // The home data folder is searched whatever the variables say, so a cache left there would
        // add its entry to other lookups. The desktop entry may stay, because without a
        // registration it is not listed.
        QVERIFY(QFile::remove(localShare + QStringLiteral("mimeinfo.cache")));
    }
};

OB_TEST_MAIN(TestFileAssociations)
#include "tst_fileassociations.moc"
