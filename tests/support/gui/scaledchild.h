#pragma once

#include "testprogram.h"

#include <QTest>

namespace OB::Test {

// Runs one test function of this test program again in a child process whose
// screen has a device pixel ratio (QT_SCALE_FACTOR), since the ratio is fixed
// when the application object is made.
class ScaledChild
{
public:
    using Outcome = ChildRun;

    // True inside such a child.
    static bool isChild();
    // The function and data row now running, in a child at the scale factor.
    static Outcome runCurrentTest(double scaleFactor);

    // For the test environment: the scale a child was started with, taken over
    // after the caller's own scale variables were dropped.
    static void applyToEnvironment();
};

}

// In the parent: runs the rest of the current test function (and row) in a
// child at the scale factor, reports its result and returns. In the child it
// does nothing, so the rest of the function runs there.
#define OB_RUN_SCALED(scaleFactor)                                                                 \
    do {                                                                                           \
        if (!OB::Test::ScaledChild::isChild()) {                                                   \
            const OB::Test::ScaledChild::Outcome outcome__ =                                       \
                OB::Test::ScaledChild::runCurrentTest(scaleFactor);                                \
            QVERIFY2(outcome__.passed, outcome__.output.constData());                              \
            return;                                                                                \
        }                                                                                          \
    } while (false)
