/*
 * Answers an archiver's password questions with a dialog that runs on the GUI thread.
 * getPassword() picks the thread, askPassword() shows the prompt and returns the masked answer,
 * and passwordRefused() tells the archiver whether to ask again. A cancel sets m_aborted, which
 * stays set, so one object serves one operation.
 */
#include "gui/foundation/mainarchivercallback.h"

#include "core/paths/passwordmasking.h"
#include "gui/foundation/commondialogs.h"
#include "gui/foundation/scopedcursoroverride.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMetaObject>
#include <QThread>

#include <memory>
#include <utility>

namespace OB {

MainArchiverCallback::MainArchiverCallback(QWidget* parent, const QString& title)
    : m_parent(parent)
    , m_title(title)
{
}

bool MainArchiverCallback::isAborted() const
{
    return m_aborted;
}

QByteArray MainArchiverCallback::getPassword(const Path& archive)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return askPassword(archive);
    QByteArray answer;
    // A blocking queued call to the own thread would deadlock, hence the check above; the caller's
    // wait also keeps the captured references valid.
    QMetaObject::invokeMethod(
        application, [this, &archive, &answer] { answer = askPassword(archive); }, Qt::BlockingQueuedConnection);
    return answer;
}

bool MainArchiverCallback::passwordRefused(const Path&)
{
    m_passwordRefused = !m_aborted;
    return m_passwordRefused;
}

QByteArray MainArchiverCallback::askPassword(const Path& archive)
{
    // One refusal answers every later question of the same operation.
    if (m_aborted)
        return QByteArray();
    // A busy cursor set by the caller must not stand over the prompt.
    ScopedCursorOverride cursor(Qt::ArrowCursor);
    // The exchange clears the flag, so only the prompt right after a refusal says that the
    // password was wrong.
    std::unique_ptr<QInputDialog> dialog(
        CommonDialogs::createArchivePasswordDialog(archive, m_parent, std::exchange(m_passwordRefused, false)));
    if (!m_title.isEmpty())
        dialog->setWindowTitle(m_title);
    dialog->setWindowModality(Qt::WindowModal);
    if (dialog->exec() != QDialog::Accepted) {
        m_aborted = true;
        return QByteArray();
    }
    QByteArray clear = dialog->textValue().toUtf8();
    dialog->setTextValue(QString());
    const QByteArray masked = PasswordMasking::obfuscatePassword(clear);
    clear.fill('\0');
    return masked;
}

}
