/*
 * Checks two helpers that delete on destruction: ScopedItemDeleter for an item of any kind and
 * TemporaryFile for a file it may have opened. Most tests put the helper into an inner block and
 * look at the tree after the block has ended, because the destructor does the deleting. A warning
 * fails the test in which it appears; the one expected warning is provoked in a piece run without
 * privileges, which catches it with its own message handler.
 */
#include "core/paths/scopeditemdeleter.h"
#include "core/paths/temporaryfile.h"

#include "temptree.h"
#include "testmain.h"
#include "unprivileged.h"

using OB::Path;
using OB::ScopedItemDeleter;
using OB::TemporaryFile;
using OB::Test::TempTree;

namespace {

// A message handler is a plain function and carries no state, so the text lies in a static that
// the handler and the piece share.
QString& capturedWarning()
{
    static QString text;
    return text;
}

// Other message types are dropped, and a later warning overwrites an earlier one.
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        capturedWarning() = message;
}

}

OB_UNPRIVILEGED_PIECE(deleterLogsItsFailure, args)
{
    const QString item = args.at(0);
    qInstallMessageHandler(captureWarnings);
    { ScopedItemDeleter deleter(Path::fromString(item, true)); }
    // Compared only after the inner block has destroyed the deleter, as the warning comes from its
    // destructor; 1 tells the calling test that the text matched.
    return capturedWarning() == QStringLiteral("failed to delete \"%1\"").arg(item) ? 1 : 0;
}

class TestTemporaryItems : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void deletesItsItemOfAnyKind()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("folder/deep/file"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("file"), "x"));
        QVERIFY(tree.makeFile(QStringLiteral("kept/inside"), "k"));
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), QStringLiteral("kept")));
        {
            ScopedItemDeleter a(Path::fromString(tree.path(QStringLiteral("folder")), true));
            ScopedItemDeleter b(Path(tree.path(QStringLiteral("file"))));
            // The link is named as a folder, since it leads to one, yet only the link may go:
            // kept/inside must survive.
            ScopedItemDeleter c(Path::fromString(tree.path(QStringLiteral("link")), true));
            QCOMPARE(b.path(), Path(tree.path(QStringLiteral("file"))));
        }
        QVERIFY(!tree.exists(QStringLiteral("folder")));
        QVERIFY(!tree.exists(QStringLiteral("file")));
        QVERIFY(!tree.exists(QStringLiteral("link")));
        QCOMPARE(tree.read(QStringLiteral("kept/inside")), QByteArray("k"));
    }

    void pathCanBeNamedLater()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("first"), "1"));
        QVERIFY(tree.makeFile(QStringLiteral("second"), "2"));
        const QByteArray before = TempTree::treeHash(tree.root());
        {
            ScopedItemDeleter nothing;
            QVERIFY(nothing.path().isNull());
        }
        QCOMPARE(TempTree::treeHash(tree.root()), before);
        {
            ScopedItemDeleter deleter(Path(tree.path(QStringLiteral("first"))));
            // The new path replaces the old one, so only "second" is deleted.
            deleter.setPath(Path(tree.path(QStringLiteral("second"))));
        }
        QVERIFY(tree.exists(QStringLiteral("first")));
        QVERIFY(!tree.exists(QStringLiteral("second")));
    }

    void vanishedItemIsNoFailure()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("gone")));
        ScopedItemDeleter deleter(Path(tree.path(QStringLiteral("gone"))));
        QVERIFY(QFile::remove(tree.path(QStringLiteral("gone"))));
        // Destroyed at the end of the test, which fails on any warning.
    }

    void failureIsLogged()
    {
        TempTree tree;
        QVERIFY(tree.makeFile(QStringLiteral("locked/item/file")));
        // Mode 0755 lets only the owner change the entries of "locked", so another account cannot
        // remove "item" from it.
        QVERIFY(tree.setMode(QStringLiteral("locked"), 0755));
        const QString item = tree.path(QStringLiteral("locked/item"));
        const int logged = OB::Test::runUnprivileged("deleterLogsItsFailure", {item});
        QCOMPARE(logged, 1);
        QVERIFY(tree.exists(QStringLiteral("locked/item/file")));
    }

    void temporaryFileRemovesItsFile()
    {
        TempTree tree;
        const QString name = tree.path(QStringLiteral("list"));
        {
            TemporaryFile file(name);
            QVERIFY(!file.isOpen());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("a\nb\n"), qint64(4));
            // Without this the four bytes could still sit in the object's write buffer when the
            // tree reads the file by itself.
            file.flush();
            QCOMPARE(tree.read(QStringLiteral("list")), QByteArray("a\nb\n"));
        }
        QVERIFY(!tree.exists(QStringLiteral("list")));
        {
            // A file that was never opened leaves nothing to delete, and that must not cause a
            // warning either.
            TemporaryFile neverMade(tree.path(QStringLiteral("never")));
        }
        QVERIFY(!tree.exists(QStringLiteral("never")));
    }
};

OB_TEST_MAIN(TestTemporaryItems)
#include "tst_temporaryitems.moc"
