#pragma once

#include <QTest>

namespace OB::Test {

// The one deadline of every wait in the tests: long enough for a loaded
// two-core machine, short enough that a failing row ends well within the
// program's CTest timeout.
inline constexpr int waitTimeoutMs = 20000;

}

// The toolkit's QTRY_* macros wait 5 s by default; the tests wait as long as
// their other waits.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, OB::Test::waitTimeoutMs)
#define QTRY_VERIFY2(expr, messageExpression)                                                      \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, OB::Test::waitTimeoutMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, OB::Test::waitTimeoutMs)
