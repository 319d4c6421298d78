/*
 * Gives the preferences tests a settings file with known contents, control over when the
 * preferences object lives, and probes for what loading it changes in the application. A test
 * writes its file with startWith() and then calls loadPreferences(). The probes work in pairs:
 * cacheActionIcon() or spoilButtonStyle() prepares a state, and the matching check tells whether
 * it was replaced.
 */
#include "preferencestesting.h"

#include "core/tasks/coreobjects.h"
#include "gui/foundation/iconprovider.h"
#include "gui/foundation/phantomstyle.h"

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
}

void PreferencesTest::cleanupFunction()
{
    dropPreferences();
    QApplication::setFont(QFont(sansFamily(), sansPointSize()));
    QIcon::setThemeName(QString());
    m_path.reset();
}

void PreferencesTest::startWith(const QByteArray& ini)
{
    // The old object must go first, as it writes on destruction and would otherwise alter the new
    // file. The emptied settings are then synced, so that no pending change is written over the
    // lines put in below.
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

void PreferencesTest::cacheActionIcon()
{
    m_cachedIconKey = IconProvider::getActionIcon(QStringLiteral("help.svg"), 16).cacheKey();
}

bool PreferencesTest::iconCachesCleared() const
{
    // A cached icon comes back with the same key, so a different key means it was built anew.
    return IconProvider::getActionIcon(QStringLiteral("help.svg"), 16).cacheKey() != m_cachedIconKey;
}

void PreferencesTest::spoilButtonStyle()
{
    qApp->setProperty(PhantomStyle::buttonRoundingProperty(), -1.0);
    qApp->setProperty(PhantomStyle::buttonGradientProperty(), -1.0);
    qApp->setProperty(PhantomStyle::angledDisplacementProperty(), -1.0);
}

bool PreferencesTest::buttonStyleFollowsValues()
{
    // Rounding and displacement are scaled by the widget height, the gradient is not.
    const double height = Preferences::baseWidgetHeight();
    return qApp->property(PhantomStyle::buttonRoundingProperty()).toDouble()
               == height * Preferences::roundedButtons.value()
        && qApp->property(PhantomStyle::buttonGradientProperty()).toDouble() == Preferences::buttonGradient.value()
        && qApp->property(PhantomStyle::angledDisplacementProperty()).toDouble()
               == height * Preferences::angledButtonDisplacement.value();
}

bool PreferencesTest::hasProgramStyle()
{
    return qobject_cast<PhantomStyle*>(QApplication::style()) != nullptr;
}

}
