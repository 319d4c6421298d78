#include "servicestandin.h"

#include "core/paths/serviceaddresses.h"

#include <QByteArray>

namespace OB::Test {

bool serviceStandInAllowed()
{
    // Asked of the build itself: a support address named by the environment
    // is taken only where the stand-in is allowed.
    static const bool allowed = [] {
        const char* name = "OMBRIX_TEST_SUPPORT_EMAIL";
        const bool wasSet = qEnvironmentVariableIsSet(name);
        const QByteArray before = qgetenv(name);
        const QString probe = QStringLiteral("stand-in-probe@example.invalid");
        qputenv(name, probe.toUtf8());
        const bool taken = ServiceAddresses::supportEmail() == probe;
        if (wasSet)
            qputenv(name, before);
        else
            qunsetenv(name);
        return taken;
    }();
    return allowed;
}

}
