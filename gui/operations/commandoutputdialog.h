#pragma once

#include "gui/foundation/dialog.h"

#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringDecoder>

class QPlainTextEdit;

namespace OB {

class DetachableProcess;
class MultilineLabel;

// Runs one command line as a child process and shows its output and errors
// as they arrive. Non-modal; each run has a window of its own.
class CommandOutputDialog : public Dialog
{
    Q_OBJECT

public:
    explicit CommandOutputDialog(QWidget* parent);
    ~CommandOutputDialog() override;

    // Once per dialog. An empty environment leaves the program this one's.
    void runCommand(const QString& title, const QString& commandLine, const QProcessEnvironment& environment,
                    const QString& workingDirectory);

    void reject() override;

private:
    void onStarted();
    void onReadyReadStdOut();
    void onReadyReadStdErr();
    void onFinished();
    void onErrorOccurred();
    void updateWindowTitle();
    void appendOutput(QStringDecoder& decoder, const QByteArray& output);

    QPointer<DetachableProcess> m_process;
    QString m_title;
    MultilineLabel* m_statusLabel;
    QPlainTextEdit* m_outputEdit;
    // One per channel, each keeping what it has of a character split between reads.
    QStringDecoder m_outputDecoder{QStringDecoder::Utf8};
    QStringDecoder m_errorDecoder{QStringDecoder::Utf8};
};

}
