#include "scaledchild.h"

#include "testprogram.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace OB::Test {

namespace {

const char scaleVariable[] = "OB_TEST_CHILD_SCALE_FACTOR";

}

bool ScaledChild::isChild()
{
    return qEnvironmentVariableIsSet(scaleVariable);
}

ScaledChild::Outcome ScaledChild::runCurrentTest(double scaleFactor)
{
    const QString name = QString::fromLatin1(QTest::currentTestFunction());
    QString function = name;
    // The test library prints "name()" for a function without data rows.
    QString passed = QStringLiteral("::") + name;
    if (const char* tag = QTest::currentDataTag()) {
        function += QLatin1Char(':') + QString::fromUtf8(tag);
        passed += QLatin1Char('(') + QString::fromUtf8(tag) + QLatin1Char(')');
    } else {
        passed += QStringLiteral("()");
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(scaleVariable), QString::number(scaleFactor));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), testClassArguments({function}));
    Outcome outcome;
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
        outcome.output = "the child did not finish: " + child.readAll();
        return outcome;
    }
    outcome.output = child.readAll();
    // A skipped or missing function must not count as passed.
    bool ran = false;
    for (const QByteArray& line : outcome.output.split('\n'))
        ran = ran || (line.startsWith("PASS   : ") && line.endsWith(passed.toUtf8()));
    outcome.passed = ran && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return outcome;
}

void ScaledChild::applyToEnvironment()
{
    if (isChild())
        qputenv("QT_SCALE_FACTOR", qgetenv(scaleVariable));
}

}
