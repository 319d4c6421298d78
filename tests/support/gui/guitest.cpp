/*
 * Pins the surroundings of a GUI test and gives each test function its own session.
 * prepareGuiEnvironment() comes before the application object, because the toolkit reads the
 * scaling and theme variables as it starts; prepareGuiApplication() comes after it, because fonts
 * and style need it. init() and cleanup() then make and drop the session around the initFunction()
 * and cleanupFunction() hooks, and checkGuiTest() stops a class that would hide those two slots.
 */
#include "guitest.h"

#include "fakeprogram.h"
#include "modalwatchdog.h"
#include "scaledchild.h"
#include "testenvironment.h"
#include "unprivileged.h"

#include "core/tasks/core.h"
#include "gui/app/gui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace OB::Test {

void GuiTest::init()
{
    // A function whose set-up skipped has no clean-up call: its session goes
    // here, before the next one is made.
    m_session.reset();
    m_session = std::make_unique<GuiSession>(sessionHasPreferences());
    // QVERIFY returns from init() on failure, so initFunction() runs only with a valid session.
    QVERIFY(m_session->isValid());
    initFunction();
}

void GuiTest::cleanup()
{
    // Goes first, while the session's objects still stand for the hook to use.
    cleanupFunction();
    // Windows closed with delete-on-close go before the services they use.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_session.reset();
}

QString sansFamily()
{
    return QStringLiteral("DejaVu Sans");
}

int sansPointSize()
{
    return 10;
}

QString fixedPitchFamily()
{
    return QStringLiteral("DejaVu Sans Mono");
}

void prepareGuiEnvironment()
{
    prepareEnvironment();
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_QPA_PLATFORMTHEME",
                             "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        unsetenv(name);
    // Follows the loop, which would otherwise unset scaling variables that this call puts in
    // place.
    ScaledChild::applyToEnvironment();
    FakeProgram::prepareFolder();
}

void prepareGuiApplication()
{
    prepareApplication();
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The faces the tests choose by name or by bold and italic; without one
    // the toolkit would quietly take another and a test would fail far from
    // the cause.
    const struct
    {
        QString family;
        QStringList faces;
    } needed[] = {
        {sansFamily(), {"Book", "Bold", "Oblique", "Condensed Oblique"}},
        {fixedPitchFamily(), {"Book", "Bold"}},
    };
    for (const auto& [family, faces] : needed) {
        const QStringList present = QFontDatabase::styles(family);
        for (const QString& face : faces) {
            if (!present.contains(face))
                qFatal("The font face \"%s %s\" is missing: scripts/install-deps.sh installs it "
                       "(fonts-dejavu-core and fonts-dejavu-extra)",
                       qPrintable(family), qPrintable(face));
        }
    }
    const QFont font(sansFamily(), sansPointSize());
    // QFontInfo tells the font that was matched, not the one asked for, so another family here
    // means a substitute was taken.
    if (QFontInfo(font).family() != sansFamily())
        qFatal("The font \"%s\" is missing (scripts/install-deps.sh installs it)", qPrintable(sansFamily()));
    QFont fixed(fixedPitchFamily(), sansPointSize());
    if (QFontInfo(fixed).family() != fixedPitchFamily() || !QFontInfo(fixed).fixedPitch())
        qFatal("The font \"%s\" is missing (scripts/install-deps.sh installs it)", qPrintable(fixedPitchFamily()));
    QApplication::setFont(font);
    Core::registerMetaTypes();
    Gui::registerMetaTypes();
    ModalWatchdog::install();
}

int runRequestedGuiPiece(int argc, char** argv)
{
    return runRequestedPiece(argc, argv, [](int& appArgc, char** appArgv) {
        // Kept as a QApplication until it is prepared, then handed over as the base type that the
        // piece runner takes.
        auto app = std::make_unique<QApplication>(appArgc, appArgv);
        prepareGuiApplication();
        return std::unique_ptr<QCoreApplication>(std::move(app));
    });
}

void checkGuiTest(const GuiTest& test)
{
    const QMetaObject* meta = test.metaObject();
    for (const char* slot : {"init()", "cleanup()"}) {
        // Method indexes count inherited methods first, so an index at or past GuiTest's own count
        // belongs to a subclass. With a count of 9, indexes 0 to 8 would be GuiTest's and
        // QObject's. The search starts at the most derived class, so a redeclared slot is found
        // there before the one in GuiTest.
        if (meta->indexOfMethod(slot) >= GuiTest::staticMetaObject.methodCount())
            qFatal("%s declares %s: override initFunction() or cleanupFunction() instead, so that each test "
                   "function keeps its own session",
                   meta->className(), slot);
    }
}

bool checkDisplay()
{
    // The platform name is known only once the application object exists, so this is asked after
    // that is made.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qCritical("This test needs a display; CTest runs it under Xvfb (label \"display\")");
        return false;
    }
    return true;
}

}
