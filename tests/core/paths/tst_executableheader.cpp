#include "core/paths/executableheader.h"
#include "core/paths/path.h"

#include "temptree.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

using OB::ExecutableHeader;
using OB::Path;

namespace {

// An ELF header of a 64-bit file with the given type, little- or big-endian.
QByteArray elfHeader(int type, bool littleEndian = true)
{
    QByteArray head("\x7f" "ELF", 4);
    head += char(2);                        // 64-bit
    head += char(littleEndian ? 1 : 2);     // byte order
    head += QByteArray(10, '\0');           // the rest of e_ident
    QByteArray typeBytes(2, '\0');
    typeBytes[littleEndian ? 0 : 1] = char(type);
    head += typeBytes;
    head += QByteArray(46, '\0');
    return head;
}

}

class TestExecutableHeader : public QObject
{
    Q_OBJECT

private slots:
    void elfPrograms_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("program");
        QTest::newRow("executable") << elfHeader(2) << true;
        QTest::newRow("shared object, as a PIE") << elfHeader(3) << true;
        QTest::newRow("big-endian executable") << elfHeader(2, false) << true;
        QTest::newRow("relocatable object") << elfHeader(1) << false;
        QTest::newRow("core dump") << elfHeader(4) << false;
        QTest::newRow("cut before its type") << elfHeader(2).left(17) << false;
        QTest::newRow("no magic") << QByteArray("\x7f" "ELG") + elfHeader(2).mid(4) << false;
        QTest::newRow("a script") << QByteArray("#!/bin/sh\n") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void elfPrograms()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, program);
        QCOMPARE(ExecutableHeader::isElfProgram(head), program);
    }

    void interpreters_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("interpreter");
        QTest::newRow("sh") << QByteArray("#!/bin/sh\necho\n") << QByteArray("sh");
        QTest::newRow("with an argument") << QByteArray("#!/bin/bash -e\n") << QByteArray("bash");
        QTest::newRow("blank after the mark") << QByteArray("#! /usr/bin/zsh\n") << QByteArray("zsh");
        QTest::newRow("tab after the mark") << QByteArray("#!\t/bin/dash\n") << QByteArray("dash");
        QTest::newRow("python") << QByteArray("#!/usr/bin/python3\nimport os\n") << QByteArray("python3");
        QTest::newRow("env") << QByteArray("#!/usr/bin/env python3\n") << QByteArray("python3");
        QTest::newRow("env with options and settings") << QByteArray("#!/usr/bin/env -S LC_ALL=C bash -x\n")
                                                       << QByteArray("bash");
        QTest::newRow("env alone") << QByteArray("#!/usr/bin/env\n") << QByteArray();
        QTest::newRow("a carriage return belongs to the name") << QByteArray("#!/bin/sh\r\n") << QByteArray("sh\r");
        QTest::newRow("no line end in the bytes") << QByteArray("#!/bin/ksh") << QByteArray("ksh");
        QTest::newRow("empty line") << QByteArray("#!\n/bin/sh\n") << QByteArray();
        QTest::newRow("not at the start") << QByteArray(" #!/bin/sh\n") << QByteArray();
        QTest::newRow("no mark") << QByteArray("echo hi\n") << QByteArray();
    }

    void interpreters()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, interpreter);
        QCOMPARE(ExecutableHeader::hasInterpreterLine(head), head.startsWith("#!"));
        QCOMPARE(ExecutableHeader::interpreter(head), interpreter);
    }

    // The first bytes of a regular file, at most as many as the system reads
    // of a "#!" line; nothing of a folder or a FIFO, and no wait for a writer.
    void readsTheStartOfRegularFilesOnly()
    {
        OB::Test::TempTree tree;
        const QByteArray longScript = "#!/bin/sh\n" + QByteArray(1000, '#');
        QVERIFY(tree.makeFile(QStringLiteral("long"), longScript));
        QVERIFY(tree.makeFile(QStringLiteral("short"), "#!/bin/sh\n"));
        QVERIFY(tree.makeDir(QStringLiteral("dir")));
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("fifo"))).constData(), 0600), 0);
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), tree.path(QStringLiteral("short"))));
        const auto read = [&tree](const QString& name) {
            return ExecutableHeader::read(Path::fromString(tree.path(name), false));
        };
        QCOMPARE(read(QStringLiteral("long")), longScript.left(ExecutableHeader::size));
        QCOMPARE(read(QStringLiteral("short")), QByteArray("#!/bin/sh\n"));
        QCOMPARE(read(QStringLiteral("link")), QByteArray("#!/bin/sh\n"));
        QCOMPARE(read(QStringLiteral("dir")), QByteArray());
        QCOMPARE(read(QStringLiteral("fifo")), QByteArray());
        QCOMPARE(read(QStringLiteral("missing")), QByteArray());
    }
};

OB_TEST_MAIN(TestExecutableHeader)
#include "tst_executableheader.moc"
