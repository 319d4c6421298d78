#include "fakemainarchivercallback.h"

#include "fakelog.h"

#include "core/paths/coreutils.h"
#include "gui/operations/mainarchivercallback.h"

namespace OB::Test {

namespace {

const QString getPasswordFunction = QStringLiteral("MainArchiverCallback::getPassword");

}

void FakeArchiverCallback::setPassword(const QByteArray& password)
{
    FakeLog::setResult(getPasswordFunction, password);
}

void FakeArchiverCallback::cancelPassword()
{
    FakeLog::setResult(getPasswordFunction, QVariant());
}

}

namespace OB {

MainArchiverCallback::MainArchiverCallback(QWidget* parent, const QString& title) : m_parent(parent), m_title(title)
{
}

bool MainArchiverCallback::isAborted() const
{
    return m_aborted;
}

QByteArray MainArchiverCallback::getPassword(const Path& archive)
{
    Test::FakeLog::record(Test::getPasswordFunction, {QVariant::fromValue(archive), m_title}, m_parent);
    const QVariant password = Test::FakeLog::result(Test::getPasswordFunction);
    // Validity decides, not emptiness: an empty password that was set counts as typed. Nothing
    // here clears m_aborted again, so one canceled prompt leaves isAborted() true.
    if (!password.isValid()) {
        m_aborted = true;
        return QByteArray();
    }
    return CoreUtils::obfuscatePassword(password.toByteArray());
}

}
