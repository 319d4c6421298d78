// The program's entry point: start-up, the event loop and the orderly end.

#include "core/paths/filesystem.h"
#include "core/paths/pathutils.h"
#include "core/paths/serviceaddresses.h"
#include "core/tasks/core.h"
#include "gui/app/application.h"
#include "gui/app/crashreporting.h"
#include "gui/app/gui.h"
#include "gui/app/mainwindow.h"
#include "gui/foundation/preferences.h"

#include <QCommandLineParser>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <QtPlugin>

#include <cstdio>

Q_IMPORT_PLUGIN(PhantomStylePlugin)

namespace {

// Bare lines, no prefix: what the user reads is what was logged.
void messageHandler(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message)
{
    const bool toStandardOutput = type == QtDebugMsg || type == QtInfoMsg;
    QTextStream stream(toStandardOutput ? stdout : stderr);
    stream << message << '\n';
    stream.flush();
}

int doMain(int argc, char** argv)
{
    OB::Core::registerMetaTypes();
    OB::Gui::registerMetaTypes();
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus);

    // These select the settings store read next.
    QCoreApplication::setOrganizationName(QStringLiteral("Ombrix"));
    QCoreApplication::setOrganizationDomain(OB::ServiceAddresses::organizationDomain());
    QCoreApplication::setApplicationVersion(QStringLiteral("0.9.9.15"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrix"));

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        OB::Application::highDpiRoundingPolicy(OB::Preferences::highDpiScaleFactorRounding()));

    OB::Application application(argc, argv);
    QApplication::setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icons/Ombrix.png")));

    QCommandLineParser parser;
    const QCommandLineOption reset(QStringLiteral("reset"), QObject::tr("Reset all settings in Ombrix."));
    const QCommandLineOption noGui(QStringLiteral("no-gui"), QObject::tr("Do not open graphical user interface."));
    parser.addOption(reset);
    parser.addOption(noGui);
    parser.process(application);

    if (parser.isSet(reset)) {
        OB::FileSystem::forceDeleteDir(OB::PathUtils::configDir());
        QSettings().clear();
        qInfo() << "All settings have been reset.";
    }
    if (parser.isSet(noGui))
        return 0;

    application.initialize();
    OB::Application::setCharacterTypeLocale();
    QTimer::singleShot(0, &OB::CrashReporting::createCrashLogFile);

    OB::MainWindow mainWindow;
    mainWindow.show();
    // Runs the crash check while the window is visible; what it finds is told
    // after the start, with what the clean-up found.
    QCoreApplication::processEvents();
    QTimer::singleShot(0, &mainWindow, &OB::MainWindow::start);
    return QApplication::exec();
}

}

int main(int argc, char** argv)
{
    qInstallMessageHandler(messageHandler);
    OB::CrashReporting::installTerminationHandler();
    const int status = doMain(argc, argv);
    OB::CrashReporting::removeCrashLogFile();
    return status;
}
