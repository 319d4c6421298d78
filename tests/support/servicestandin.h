#pragma once

#include <QTest>

namespace OB::Test {

// Whether this build lets the environment name a stand-in of the maker's
// service (OMBRIX_TEST_HOME_PAGE_URL and the others): the debug and sanitizer
// builds do, the release build and a plain configure do not.
bool serviceStandInAllowed();

}

// Skips the current test in a build that cannot talk to a stand-in of the
// service: such a build has none by design, so the skip is no lost case.
#define OB_SKIP_WITHOUT_SERVICE_STAND_IN()                                                         \
    do {                                                                                           \
        if (!OB::Test::serviceStandInAllowed())                                                    \
            QSKIP("this build cannot name a stand-in of the maker's service "                      \
                  "(OB_SERVICE_TEST_OVERRIDE is off)");                                            \
    } while (false)
