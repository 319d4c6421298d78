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
