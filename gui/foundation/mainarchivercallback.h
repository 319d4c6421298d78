#pragma once

#include "core/tasks/archives/sevenziparchiver.h"

#include <QString>

class QWidget;

namespace OB {

// The archiver callback of archive access for the GUI: asks for a password in
// a modal dialog over the parent and remembers a refusal. Asked on another
// thread (a step of the GUI's run there, OffThreadWait), it puts the question
// on the GUI thread and waits for the answer.
class MainArchiverCallback : public ArchiverCallback
{
public:
    MainArchiverCallback(QWidget* parent, const QString& title);

    bool isAborted() const override;
    // Masked for memory; empty when the user canceled.
    QByteArray getPassword(const Path& archive) override;
    // Asks again, saying that the password was wrong, unless the user refused.
    bool passwordRefused(const Path& archive) override;

private:
    QByteArray askPassword(const Path& archive);

    QWidget* m_parent;
    // Replaces the password dialog's own title when not empty.
    QString m_title;
    bool m_aborted = false;
    bool m_passwordRefused = false;
};

}
