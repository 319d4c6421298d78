#include "preferencestesting.h"

#include "core/services/coreobjects.h"

#include "fakeprogram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace OB::Test {

namespace {

MessageLog* currentLog = nullptr;

}

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const QString& value)
    : m_name(name)
    , m_saved(qgetenv(name))
    , m_wasSet(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, QFile::encodeName(value));
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (m_wasSet)
        qputenv(m_name.constData(), m_saved);
    else
        qunsetenv(m_name.constData());
}

RestrictedPath::RestrictedPath()
{
    const QString which = QStandardPaths::findExecutable(QStringLiteral("which"));
    m_valid = m_dir.isValid() && !which.isEmpty()
              && QFile::link(which, m_dir.path() + QStringLiteral("/which"));
    m_path = std::make_unique<ScopedEnvironmentVariable>(
        "PATH", FakeProgram::folder() + QLatin1Char(':') + m_dir.path());
}

MessageLog::MessageLog()
{
    Q_ASSERT(!currentLog);
    currentLog = this;
    m_previous = qInstallMessageHandler(handler);
}

MessageLog::~MessageLog()
{
    qInstallMessageHandler(m_previous);
    currentLog = nullptr;
}

QStringList MessageLog::messages(QtMsgType type) const
{
    QStringList result;
    for (const auto& message : m_messages) {
        if (message.first == type)
            result.append(message.second);
    }
    return result;
}

void MessageLog::handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    currentLog->m_messages.append({type, text});
}

void PreferencesTest::initFunction()
{
    m_path = std::make_unique<RestrictedPath>();
    QVERIFY(m_path->isValid());
    m_hookCalls.clear();
    Preferences::setHooks({[this] { m_hookCalls.append(QStringLiteral("applyStyle")); },
                           [this] { m_hookCalls.append(QStringLiteral("updateButtonStyle")); },
                           [this] { m_hookCalls.append(QStringLiteral("clearIconCaches")); }});
}

void PreferencesTest::cleanupFunction()
{
    dropPreferences();
    Preferences::setHooks({});
    QApplication::setFont(QFont(sansFamily(), sansPointSize()));
    QIcon::setThemeName(QString());
    m_path.reset();
}

void PreferencesTest::startWith(const QByteArray& ini)
{
    dropPreferences();
    QSettings* settings = CoreObjects::settings();
    settings->clear();
    settings->sync();
    QFile file(settings->fileName());
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(ini), ini.size());
    file.close();
    session().restart();
}

void PreferencesTest::loadPreferences()
{
    dropPreferences();
    m_preferences = std::make_unique<Preferences>(nullptr);
    Preferences::load();
}

void PreferencesTest::dropPreferences()
{
    m_preferences.reset();
}

}
