#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace OB::Test {

// A program of the given name that stands first on PATH while the object
// lives: each run prints the canned output, exits with the chosen code and
// records its arguments and working folder for the test. Child processes find
// it by name as they would find the real one.
class FakeProgram
{
public:
    struct Call
    {
        QStringList arguments;
        QString workingDir;
    };

    explicit FakeProgram(const QString& name, const QByteArray& output = QByteArray(), int exitCode = 0);
    ~FakeProgram();

    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;

    bool isValid() const { return m_valid; }
    QString name() const { return m_name; }
    // The absolute path of the fake.
    QString path() const;

    void setOutput(const QByteArray& output);
    void setErrorOutput(const QByteArray& output);
    void setExitCode(int code);
    // Each run removes the file that the environment variable names, as a
    // program that answers its starter does.
    void setRemovesFileNamedBy(const QByteArray& variable);
    // Each run, once recorded, waits until it is ended (a signal).
    void setHoldsUntilEnded();

    // The runs so far, oldest first.
    QList<Call> calls() const;
    // Waits, handling events, until the fake has run `count` times (for
    // programs started detached).
    bool waitForCalls(int count, int timeoutMs = 20000) const;

    // The folder of the fakes; prepareGuiEnvironment() puts it first on PATH.
    static QString folder();
    static void prepareFolder();

private:
    QString file(const char* suffix) const;

    QString m_name;
    bool m_valid = false;
};

}
