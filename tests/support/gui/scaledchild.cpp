/*
 * Hands the scale factor to the child through an environment variable, whose mere presence also
 * marks the process as the child.
 */
#include "scaledchild.h"

#include "testprogram.h"

#include <QString>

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
    return runCurrentTestInChild({{QString::fromLatin1(scaleVariable), QString::number(scaleFactor)}});
}

void ScaledChild::applyToEnvironment()
{
    // Has to run before the application object is made.
    if (isChild())
        qputenv("QT_SCALE_FACTOR", qgetenv(scaleVariable));
}

}
