/*
 * Checks how the first bytes of a file are judged: as an ELF program, as an ELF program or
 * library, or as a script with an interpreter line. Two tables feed handmade byte arrays to the
 * parsing functions, so those cases need no file on disk. Two further tests go through the reading
 * step with real files, and one of them hands the bytes it read back to the ELF check. The helpers
 * at the top build ELF images field by field in either byte order, and find a library of the
 * system to test against.
 */
#include "core/paths/executableheader.h"
#include "core/paths/path.h"

#include "temptree.h"
#include "testmain.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

#include <utility>

using OB::ExecutableHeader;
using OB::Path;

namespace {

// An ELF header of a 64-bit file with the given type, little- or big-endian.
QByteArray elfHeader(int type, bool littleEndian = true)
{
    // The literal is split because E is a hex digit: written in one piece, the escape would run on
    // as \x7fE.
    QByteArray head("\x7f" "ELF", 4);
    head += char(2);                        // 64-bit
    head += char(littleEndian ? 1 : 2);     // byte order
    head += QByteArray(10, '\0');           // the rest of e_ident
    QByteArray typeBytes(2, '\0');
    // The type takes bytes 16 and 17. Type 2 becomes 02 00 in little-endian and 00 02 in
    // big-endian order. One byte of it is written, so the type must stay below 256.
    typeBytes[littleEndian ? 0 : 1] = char(type);
    head += typeBytes;
    // 46 zero bytes bring the header to the 64 bytes of a 64-bit ELF file. The offset and the
    // count of the program headers stay zero, so such a file has none.
    head += QByteArray(46, '\0');
    return head;
}

// Writes the low `size` bytes of value at position `at`, in the byte order asked for. Value 3 in 2
// bytes at 16 gives 03 00 little-endian and 00 03 big-endian.
void putNumber(QByteArray& bytes, qsizetype at, quint64 value, int size, bool littleEndian)
{
    // Grows the array with zeros when the number ends past it, so elfFile can place headers far
    // behind the ELF header and the gap between is defined.
    if (bytes.size() < at + size)
        bytes.resize(at + size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[at + (littleEndian ? i : size - 1 - i)] = char((value >> (8 * i)) & 0xFF);
}

// An ELF file of the given type and word size whose program headers, at
// `offset`, have these types (3 is PT_INTERP).
QByteArray elfFile(int type, const QList<quint32>& segments, bool wide = true, bool littleEndian = true,
                   quint64 offset = 0)
{
    QByteArray head("\x7f" "ELF", 4);
    head += char(wide ? 2 : 1);
    head += char(littleEndian ? 1 : 2);
    head += QByteArray(10, '\0');
    const qsizetype headerSize = wide ? 64 : 52;
    const quint64 entrySize = wide ? 56 : 32;
    // Zero stands for the usual place, directly behind the ELF header: 64 in a 64-bit file, 52 in
    // a 32-bit one.
    if (offset == 0)
        offset = quint64(headerSize);
    head.resize(headerSize, '\0');
    putNumber(head, 16, quint64(type), 2, littleEndian);
    // The header fields for offset, entry size and entry count lie at other positions in a 32-bit
    // file, because its addresses and offsets take 4 bytes instead of 8.
    putNumber(head, wide ? 32 : 28, offset, wide ? 8 : 4, littleEndian);
    putNumber(head, wide ? 54 : 42, entrySize, 2, littleEndian);
    putNumber(head, wide ? 56 : 44, quint64(segments.size()), 2, littleEndian);
    // Of each program header just the type is filled in, the first 4 bytes of the entry in both
    // word sizes. The rest stays zero.
    for (qsizetype i = 0; i < segments.size(); ++i)
        putNumber(head, qsizetype(offset + quint64(i) * entrySize), segments.at(i), 4, littleEndian);
    // The loop ends 4 bytes into the last entry, so the table is padded to its full length: two
    // 64-bit entries at 64 end at 64 + 2 * 56 = 176. qMax keeps the bytes from being shortened.
    head.resize(qMax(head.size(), qsizetype(offset + quint64(segments.size()) * entrySize)), '\0');
    return head;
}

// A shared library of the system that this test program has loaded.
QString loadedLibrary(const QString& name)
{
    // The kernel lists the mappings of this process here, one to a line, with the path of a mapped
    // file at the end.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // Nothing before the path holds a slash, so the first one starts it. Anonymous mappings
        // have none and are skipped.
        const qsizetype slash = line.indexOf('/');
        // The file itself, "libz.so.1.2.13" for "libz.so.1".
        if (slash >= 0 && line.mid(line.lastIndexOf('/')).startsWith("/" + name.toLatin1()))
            return QString::fromLocal8Bit(line.mid(slash));
    }
    // An empty string tells the caller that no mapping matched, just as when the list could not be
    // opened.
    return QString();
}

}

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row.
class TestExecutableHeader : public QObject
{
    Q_OBJECT

private slots:
    void elfPrograms_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("program");
        // By its header alone: a program or a library (the check of a download).
        QTest::addColumn<bool>("programKind");
        // Segment types of the ELF format. Of these, interp is the one that makes a shared object
        // count as a program.
        const quint32 load = 1;
        const quint32 interp = 3;
        const quint32 phdr = 6;
        QTest::newRow("executable") << elfHeader(2) << true << true;
        QTest::newRow("big-endian executable") << elfHeader(2, false) << true << true;
        QTest::newRow("relocatable object") << elfHeader(1) << false << false;
        QTest::newRow("core dump") << elfHeader(4) << false << false;
        // 17 bytes hold just the first half of the type. In little-endian order that byte already
        // reads 2, yet the header must be refused as too short.
        QTest::newRow("cut before its type") << elfHeader(2).left(17) << false << false;
        QTest::newRow("no magic") << QByteArray("\x7f" "ELG") + elfHeader(2).mid(4) << false << false;
        // Byte 4 tells 32-bit from 64-bit. Without it the positions of the later fields are
        // unknown, so neither check accepts the file, although its type says executable.
        QByteArray noWordSize = elfHeader(2);
        noWordSize[4] = '\0';
        QTest::newRow("no word size") << noWordSize << false << false;
        QTest::newRow("a script") << QByteArray("#!/bin/sh\n") << false << false;
        QTest::newRow("nothing") << QByteArray() << false << false;
        // A shared object is a program (position independent) when it names
        // the interpreter that loads it; a library names none.
        QTest::newRow("shared object with an interpreter, as a PIE") << elfFile(3, {phdr, interp, load}) << true << true;
        QTest::newRow("shared object without one, a library") << elfFile(3, {load, load}) << false << true;
        // Offset and count of the program headers are zero here, which must read as "no
        // interpreter" and not as a broken file.
        QTest::newRow("shared object without program headers") << elfHeader(3) << false << true;
        QTest::newRow("32-bit PIE") << elfFile(3, {phdr, interp, load}, false) << true << true;
        QTest::newRow("32-bit library") << elfFile(3, {load}, false) << false << true;
        QTest::newRow("big-endian PIE") << elfFile(3, {interp}, true, false) << true << true;
        QTest::newRow("big-endian library") << elfFile(3, {load}, true, false) << false << true;
        // The interpreter is the eighth entry, at 64 + 7 * 56 = 456, so the search must go through
        // the whole table.
        QTest::newRow("interpreter among many headers")
            << elfFile(3, {load, load, load, load, load, load, load, interp}) << true << true;
        QTest::newRow("headers further in") << elfFile(3, {load, interp}, true, true, 4096) << true << true;
        // The cut at 178 leaves two of the four type bytes of the third entry. They read 03 00,
        // which must not pass for an interpreter; the file still counts as a library by its
        // header.
        QTest::newRow("headers cut short") << elfFile(3, {load, load, interp}).left(64 + 2 * 56 + 2) << false << true;
    }

    void elfPrograms()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, program);
        QFETCH(bool, programKind);
        QCOMPARE(ExecutableHeader::isElfProgram(head), program);
        // The wider of the two checks: no row expects a program here that this one refuses, while
        // libraries pass this one alone.
        QCOMPARE(ExecutableHeader::isElfExecutableOrSharedObject(head), programKind);
    }

    void interpreters_data()
    {
        // The expected interpreter is the last part of the command's path. For env it is the
        // command that env would start, and it is empty when there is none.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("interpreter");
        QTest::newRow("sh") << QByteArray("#!/bin/sh\necho\n") << QByteArray("sh");
        QTest::newRow("with an argument") << QByteArray("#!/bin/bash -e\n") << QByteArray("bash");
        QTest::newRow("blank after the mark") << QByteArray("#! /usr/bin/zsh\n") << QByteArray("zsh");
        QTest::newRow("tab after the mark") << QByteArray("#!\t/bin/dash\n") << QByteArray("dash");
        QTest::newRow("python") << QByteArray("#!/usr/bin/python3\nimport os\n") << QByteArray("python3");
        QTest::newRow("env") << QByteArray("#!/usr/bin/env python3\n") << QByteArray("python3");
        // Words with an equals sign, such as LC_ALL=C, are settings for env and are passed over on
        // the way to the command.
        QTest::newRow("env with options and settings") << QByteArray("#!/usr/bin/env -S LC_ALL=C bash -x\n")
                                                       << QByteArray("bash");
        QTest::newRow("env alone") << QByteArray("#!/usr/bin/env\n") << QByteArray();
        // Options that take an argument: the argument is no command.
        QTest::newRow("env, -u and its name split by -S") << QByteArray("#!/usr/bin/env -S -u sh python3\n")
                                                          << QByteArray("python3");
        QTest::newRow("env, -u and its name") << QByteArray("#!/usr/bin/env -u sh python3\n")
                                              << QByteArray("python3");
        // The name is part of the option's own word here, so the next word is already the command.
        QTest::newRow("env, -u with its name attached") << QByteArray("#!/usr/bin/env -S -ush python3\n")
                                                        << QByteArray("python3");
        QTest::newRow("env, -C and its folder") << QByteArray("#!/usr/bin/env -S -C /bin perl\n")
                                                << QByteArray("perl");
        // In a group of short options the last letter, u, takes the following word: bash is the
        // name to unset and node the command.
        QTest::newRow("env, options together, -u last") << QByteArray("#!/usr/bin/env -S -iu bash node\n")
                                                        << QByteArray("node");
        QTest::newRow("env, --unset and its name") << QByteArray("#!/usr/bin/env -S --unset sh ruby\n")
                                                   << QByteArray("ruby");
        // With the equals sign the value is complete, so the second sh is the command and not the
        // option's argument.
        QTest::newRow("env, --unset=name") << QByteArray("#!/usr/bin/env -S --unset=sh sh\n") << QByteArray("sh");
        // GNU env accepts a long option cut to an unambiguous start, so --ch still takes /tmp as
        // its argument.
        QTest::newRow("env, --chdir abbreviated") << QByteArray("#!/usr/bin/env -S --ch /tmp lua\n")
                                                  << QByteArray("lua");
        QTest::newRow("env, -S with the command attached") << QByteArray("#!/usr/bin/env -Sbash -e\n")
                                                           << QByteArray("bash");
        QTest::newRow("env, --split-string=") << QByteArray("#!/usr/bin/env --split-string=dash -e\n")
                                              << QByteArray("dash");
        QTest::newRow("env, options without argument") << QByteArray("#!/usr/bin/env -S -i -0 -v sh\n")
                                                       << QByteArray("sh");
        // A lone dash is an option of env, like -i, and not a command. The setting behind it is
        // skipped as well.
        QTest::newRow("env, a dash alone") << QByteArray("#!/usr/bin/env -S - A=1 sh\n") << QByteArray("sh");
        QTest::newRow("env, end of options") << QByteArray("#!/usr/bin/env -S -- A=1 python3\n")
                                             << QByteArray("python3");
        // The only word left is used up by -u, so no command remains.
        QTest::newRow("env, only options") << QByteArray("#!/usr/bin/env -S -u sh\n") << QByteArray();
        QTest::newRow("a carriage return belongs to the name") << QByteArray("#!/bin/sh\r\n") << QByteArray("sh\r");
        QTest::newRow("no line end in the bytes") << QByteArray("#!/bin/ksh") << QByteArray("ksh");
        // The search stops at the line end; the path on the second line must not be picked up.
        QTest::newRow("empty line") << QByteArray("#!\n/bin/sh\n") << QByteArray();
        QTest::newRow("not at the start") << QByteArray(" #!/bin/sh\n") << QByteArray();
        QTest::newRow("no mark") << QByteArray("echo hi\n") << QByteArray();
    }

    void interpreters()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, interpreter);
        // The mark alone decides this, so it holds for "#!" with an empty line too, where the
        // interpreter below is empty.
        QCOMPARE(ExecutableHeader::hasInterpreterLine(head), head.startsWith("#!"));
        QCOMPARE(ExecutableHeader::interpreter(head), interpreter);
    }

    // The first bytes of a regular file, at most as many as the system reads
    // of a "#!" line; nothing of a folder or a FIFO, and no wait for a writer.
    void readsTheStartOfRegularFilesOnly()
    {
        OB::Test::TempTree tree;
        // 1010 bytes, meant to be longer than the limit so that the cut shows.
        const QByteArray longScript = "#!/bin/sh\n" + QByteArray(1000, '#');
        QVERIFY(tree.makeFile(QStringLiteral("long"), longScript));
        QVERIFY(tree.makeFile(QStringLiteral("short"), "#!/bin/sh\n"));
        QVERIFY(tree.makeDir(QStringLiteral("dir")));
        // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the
        // test.
        QCOMPARE(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("fifo"))).constData(), 0600), 0);
        QVERIFY(tree.makeSymlink(QStringLiteral("link"), tree.path(QStringLiteral("short"))));
        const auto read = [&tree](const QString& name) {
            return ExecutableHeader::read(Path::fromString(tree.path(name), false));
        };
        QCOMPARE(read(QStringLiteral("long")), longScript.left(ExecutableHeader::size));
        QCOMPARE(read(QStringLiteral("short")), QByteArray("#!/bin/sh\n"));
        // The link is followed: the bytes are those of its target, a regular file.
        QCOMPARE(read(QStringLiteral("link")), QByteArray("#!/bin/sh\n"));
        // A folder, a FIFO and a missing file give the same empty result; the caller cannot tell
        // them apart by it.
        QCOMPARE(read(QStringLiteral("dir")), QByteArray());
        QCOMPARE(read(QStringLiteral("fifo")), QByteArray());
        QCOMPARE(read(QStringLiteral("missing")), QByteArray());
    }

    // An ELF file is read as far as its program headers, so that a program
    // and a library of the system tell apart as the files they are.
    void readsTheProgramHeaders()
    {
        OB::Test::TempTree tree;
        // The test depends on zlib being mapped into this process, and fails with a message when
        // it is not.
        const QString library = loadedLibrary(QStringLiteral("libz.so.1"));
        QVERIFY2(!library.isEmpty(), "libz.so.1 is not loaded");
        for (const auto& [file, program] : {std::pair{QStringLiteral("/bin/true"), true}, std::pair{library, false}}) {
            const QByteArray head = ExecutableHeader::read(Path::fromString(file, false));
            // More than the basic size must come back, which shows that the read went on to the
            // program headers.
            QVERIFY2(head.size() > ExecutableHeader::size, qPrintable(file));
            QCOMPARE(ExecutableHeader::isElfProgram(head), program);
        }
        // Headers further in than 64 KiB are not read.
        QVERIFY(tree.makeFile(QStringLiteral("far"), elfFile(3, {3}, true, true, 65536)));
        // The one program header of this file names an interpreter, but it starts at 65536. The
        // read therefore stays at the basic size, and the file is not taken for a program.
        const QByteArray far = ExecutableHeader::read(Path::fromString(tree.path(QStringLiteral("far")), false));
        QCOMPARE(far.size(), ExecutableHeader::size);
        QVERIFY(!ExecutableHeader::isElfProgram(far));
        QVERIFY(tree.makeFile(QStringLiteral("near"), elfFile(3, {1, 3}, true, true, 4096)));
        const QByteArray near = ExecutableHeader::read(Path::fromString(tree.path(QStringLiteral("near")), false));
        // The read ends where the table ends: two entries of 56 bytes from 4096 on, 4208 bytes in
        // all. The interpreter is the second entry, so stopping after the first would fail the
        // next check.
        QCOMPARE(near.size(), 4096 + 2 * 56);
        QVERIFY(ExecutableHeader::isElfProgram(near));
    }
};

// The class is declared in a .cpp file, so the output of moc has to be included below it; without
// that its meta-object code would be missing at link time.
OB_TEST_MAIN(TestExecutableHeader)
#include "tst_executableheader.moc"
