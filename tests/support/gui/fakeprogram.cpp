/*
 * Sets up a fake executable as a link to a helper, with small files beside it that share its name
 * plus a suffix. Those files carry the answers to the helper and its run records back. The setters
 * rewrite them, so a change counts for runs that read them afterwards; calls() parses the records
 * and waitForCalls() polls it. prepareFolder() has to run before a fake is made, since the
 * constructor does not create the folder.
 */
#include "fakeprogram.h"

#include "modalwatchdog.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace OB::Test {

namespace {

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// One length-prefixed field of a record: "<length>\n<bytes>\n".
bool readField(const QByteArray& data, qsizetype& pos, QByteArray& field)
{
    const qsizetype end = data.indexOf('\n', pos);
    if (end < 0)
        return false;
    bool ok = false;
    const qsizetype length = data.mid(pos, end - pos).toLongLong(&ok);
    // For "3\nabc\n" at pos 0, end is 1 and length 3: the field is bytes 2 to 4 and pos moves to
    // 6. A field not yet written in full fails the size check and leaves pos where it was.
    if (!ok || length < 0 || end + 1 + length + 1 > data.size())
        return false;
    field = data.mid(end + 1, length);
    pos = end + 1 + length + 1;
    return true;
}

}

FakeProgram::FakeProgram(const QString& name, const QByteArray& output, int exitCode) : m_name(name)
{
    // Leftovers of an earlier fake of this name would make the link fail, or add old calls, an
    // unlink or a hold to this one's runs.
    QFile::remove(path());
    QFile::remove(file(".calls"));
    QFile::remove(file(".unlink"));
    QFile::remove(file(".hold"));
    m_valid = QFile::link(QStringLiteral(OB_FAKE_PROGRAM_HELPER), path()) && writeFile(file(".stdout"), output)
              && writeFile(file(".stderr"), QByteArray()) && writeFile(file(".exit"), QByteArray::number(exitCode));
}

FakeProgram::~FakeProgram()
{
    for (const char* suffix : {"", ".stdout", ".stderr", ".exit", ".calls", ".unlink", ".hold"})
        QFile::remove(file(suffix));
}

QString FakeProgram::path() const
{
    return file("");
}

void FakeProgram::setOutput(const QByteArray& output)
{
    // The write stands first so that it happens even when m_valid is already false; one failure
    // keeps the fake invalid for good.
    m_valid = writeFile(file(".stdout"), output) && m_valid;
}

void FakeProgram::setErrorOutput(const QByteArray& output)
{
    m_valid = writeFile(file(".stderr"), output) && m_valid;
}

void FakeProgram::setExitCode(int code)
{
    m_valid = writeFile(file(".exit"), QByteArray::number(code)) && m_valid;
}

void FakeProgram::setRemovesFileNamedBy(const QByteArray& variable)
{
    m_valid = writeFile(file(".unlink"), variable) && m_valid;
}

void FakeProgram::setHoldsUntilEnded()
{
    // The helper only asks whether this file exists, so it can stay empty.
    m_valid = writeFile(file(".hold"), QByteArray()) && m_valid;
}

QList<FakeProgram::Call> FakeProgram::calls() const
{
    QFile log(file(".calls"));
    QList<Call> calls;
    if (!log.open(QIODevice::ReadOnly))
        return calls;
    const QByteArray data = log.readAll();
    qsizetype pos = 0;
    QByteArray field;
    while (pos < data.size() && readField(data, pos, field)) {
        Call call;
        // A record starts with its argument count; that many argument fields follow, then the
        // working folder.
        const int count = field.toInt();
        for (int i = 0; i < count && readField(data, pos, field); ++i)
            call.arguments.append(QFile::decodeName(field));
        // A record cut off anywhere ends the parse here and is not added, so a run counts only
        // once its last field is there.
        if (!readField(data, pos, field))
            break;
        call.workingDir = QFile::decodeName(field);
        calls.append(call);
    }
    return calls;
}

bool FakeProgram::waitForCalls(int count, int timeoutMs) const
{
    // A box that blocks this wait is closed and fails the test at once; a
    // test that failed meanwhile waits no longer for runs that may never come.
    const ModalWatchdog::Waiting waiting;
    const bool settled =
        QTest::qWaitFor([&] { return calls().size() >= count || QTest::currentTestFailed(); }, timeoutMs);
    // The wait also ends when the test has failed, so the count is asked again.
    return settled && calls().size() >= count;
}

QString FakeProgram::folder()
{
    return privateDir() + QStringLiteral("/fake-programs");
}

void FakeProgram::prepareFolder()
{
    QDir().mkpath(folder());
    qputenv("OB_FAKE_PROGRAM_DIR", QFile::encodeName(folder()));
    qputenv("PATH", QFile::encodeName(folder()) + ':' + qgetenv("PATH"));
}

QString FakeProgram::file(const char* suffix) const
{
    return folder() + QLatin1Char('/') + m_name + QLatin1String(suffix);
}

}
