#include "archivertesthelpers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace OB::Test {

QString archiverProgram()
{
    // Needs an existing QCoreApplication, from which Qt takes the folder of the running test
    // program.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/7z");
}

int runArchiver(const QStringList& arguments, const QString& workDir, QByteArray* output, const QByteArray& input)
{
    return runTool(archiverProgram(), arguments, workDir, output, input);
}

int runTool(const QString& program, const QStringList& arguments, const QString& workDir, QByteArray* output,
            const QByteArray& input)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return -1;
    // Closing the channel after the input gives the tool its end of file; one that reads standard
    // input to the end would otherwise never finish, and the wait below has no limit.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (output)
        *output = process.readAllStandardOutput();
    // The exit code means something only after a normal exit. The output read so far is handed
    // over even after a crash.
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QByteArray compressAsZ(const QByteArray& data)
{
    // Every code after the first adds a table entry to the reader, starting at 257. With 250 bytes
    // the last is 505, still below 511, the highest 9-bit code.
    if (data.size() > 250)
        return QByteArray();
    // Magic, then block mode with codes of at most 16 bits; 9-bit codes,
    // least significant bit first.
    QByteArray out("\x1f\x9d\x90", 3);
    quint32 bits = 0;
    int count = 0;
    for (const char byte : data) {
        // The quint8 cast keeps bytes from 0x80 up from being sign-extended into the bits above.
        // For "ab", 0x61 goes out whole and leaves one zero bit; 0x62 then lands one bit higher
        // and goes out as 0xC4.
        bits |= quint32(quint8(byte)) << count;
        count += 9;
        while (count >= 8) {
            out.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    // The last bits are padded with zeros to a full byte; after 8 input bytes (72 bits) nothing is
    // left over.
    if (count > 0)
        out.append(char(bits & 0xFF));
    return out;
}

QMap<QString, QByteArray> regularFileContents(const QString& dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // QDir::Files also lists links that point to files, so they are sorted out here.
        if (info.isSymLink())
            continue;
        QFile file(path);
        // An unreadable file stays in the map under a marker text, so it is not mistaken for a
        // missing or an empty one.
        files.insert(QDir(dir).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<unreadable>"));
    }
    return files;
}

namespace {

// Overwrites in place, so the block keeps its length as long as the value fits; a value longer
// than its field would run into the next one.
void putField(QByteArray& block, int offset, const QByteArray& value)
{
    block.replace(offset, value.size(), value);
}

// The width counts the closing NUL: octal(0644, 8) gives "0000644" and a NUL.
QByteArray octal(qint64 value, int width)
{
    return QByteArray::number(value, 8).rightJustified(width - 1, '0') + '\0';
}

}

bool writeTar(const QString& path, const QList<TarEntry>& entries)
{
    QByteArray tar;
    for (const TarEntry& entry : entries) {
        const bool link = !entry.linkTarget.isEmpty();
        const QByteArray content = link ? QByteArray() : entry.content;
        // The name fields hold 100 bytes, one of them kept for a closing NUL. This returns before
        // the file is opened, so nothing is written.
        if (entry.name.size() > 99 || entry.linkTarget.size() > 99)
            return false;
        QByteArray header(512, '\0');
        putField(header, 0, entry.name);
        putField(header, 100, octal(link ? 0777 : 0644, 8));
        putField(header, 108, octal(0, 8));
        putField(header, 116, octal(0, 8));
        putField(header, 124, octal(content.size(), 12));
        // A fixed time, so the same entries always give the same bytes.
        putField(header, 136, octal(1700000000, 12));
        // The checksum is defined over the header with its own field filled with spaces, so these
        // must be in place before the sum, and the sum must come after all other fields.
        putField(header, 148, QByteArray(8, ' '));
        header[156] = link ? '2' : '0';
        putField(header, 157, entry.linkTarget);
        // The literal is split because "\000" would be read as a single NUL; the length is given
        // because the text contains one.
        putField(header, 257, QByteArray("ustar\0" "00", 8));
        int sum = 0;
        for (const char c : std::as_const(header))
            sum += uchar(c);
        putField(header, 148, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0' + ' ');
        tar += header;
        tar += content;
        // Fills up to a full 512-byte block: 5 bytes of content get 507 zeros. The outer modulo
        // gives 0, not 512, when the content already fits.
        tar += QByteArray((512 - content.size() % 512) % 512, '\0');
    }
    tar += QByteArray(1024, '\0');
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(tar) == tar.size();
}

bool makeTwoEntryArchive(const QString& packDir, const QString& archive, const QStringList& switches)
{
    if (!QDir().mkpath(packDir))
        return false;
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
        QFile file(packDir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(name.toUtf8()) != name.size())
            return false;
    }
    // The archiver runs in packDir, so the entries are stored without a folder, and a relative
    // `archive` is resolved there too.
    return runArchiver(QStringList{QStringLiteral("a")} + switches
                           + QStringList{archive, QStringLiteral("a.txt"), QStringLiteral("b.txt")},
                       packDir)
        == 0;
}

QByteArray sha256OfFile(const QString& path)
{
    QFile in(path);
    // The marker is not hex, so it can never equal a real digest.
    if (!in.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&in);
    return hash.result().toHex();
}

QString writeSteppingArchiver(const QString& path, int stopAt, const QString& marker)
{
    const QByteArray stop = QByteArray::number(stopAt);
    return writeScript(path,
                       "real='" + archiverProgram().toUtf8() + "'\n"
                       "case \"$1\" in a|d|rn) ;; *) exec \"$real\" \"$@\";; esac\n"
                       "cmd=$1; arc=$2; shift 2\n"
                       "new=\"$(dirname \"$arc\")/stand-in.$(basename \"$arc\")\"\n"
                       "stop() { if [ \"$1\" = " + stop + " ]; then echo $$ > '" + marker.toUtf8()
                           + "'; exec sleep 600; fi; }\n"
                       "if [ -e \"$arc\" ]; then\n"
                       "  cp \"$arc\" \"$new\" || exit 2\n"
                       "  \"$real\" \"$cmd\" \"$new\" \"$@\" || exit $?\n"
                       "  size=$(wc -c < \"$new\")\n"
                       "  head -c $((size / 2)) \"$new\" > \"$arc.tmp\"; stop 1\n"
                       "  cat \"$new\" > \"$arc.tmp\"; stop 2\n"
                       "  rm \"$arc\"; echo 'temporary archive moving'; stop 3\n"
                       "  mv \"$arc.tmp\" \"$arc\"; stop 4\n"
                       "else\n"
                       "  \"$real\" \"$cmd\" \"$new\" \"$@\" || exit $?\n"
                       "  size=$(wc -c < \"$new\")\n"
                       "  head -c $((size / 2)) \"$new\" > \"$arc\"; stop 1\n"
                       "  cat \"$new\" > \"$arc\"; stop 2\n"
                       "fi\n"
                       "rm -f \"$new\"; stop 5\n"
                       "exit 0\n");
}

QString writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n" + body);
    // Closed before anyone runs it, since Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::ExeOther);
    return path;
}

QString writeSizeListingArchiver(const QString& path, qint64 size, const QString& marker, const QByteArray& extraction)
{
    // The listing goes through a file rather than a pipe, because a pipe would return sed's exit
    // code in place of the archiver's.
    return writeScript(path,
                       "real='" + archiverProgram().toUtf8() + "'\n"
                       "case \"$1\" in\n"
                       "  l) \"$real\" \"$@\" > \"$0.listing\"; code=$?\n"
                       "     sed 's/^Size = .*/Size = " + QByteArray::number(size) + "/' \"$0.listing\"; exit $code;;\n"
                       "  x|e) echo $$ > '" + marker.toUtf8() + "';;\n"
                       "esac\n"
                       + (extraction.isEmpty() ? QByteArray("exec \"$real\" \"$@\"\n") : extraction + "\n"));
}

}
