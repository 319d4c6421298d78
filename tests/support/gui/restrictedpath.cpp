/*
 * Builds a PATH from the fake programs' folder and a temporary folder with a link to "which".
 */
#include "restrictedpath.h"

#include "fakeprogram.h"

#include <QFile>
#include <QStandardPaths>

namespace OB::Test {

RestrictedPath::RestrictedPath()
{
    // Looked up before PATH is replaced below.
    const QString which = QStandardPaths::findExecutable(QStringLiteral("which"));
    m_valid = m_dir.isValid() && !which.isEmpty()
              && QFile::link(which, m_dir.path() + QStringLiteral("/which"));
    m_path = std::make_unique<ScopedEnvironmentVariable>(
        "PATH", FakeProgram::folder() + QLatin1Char(':') + m_dir.path());
}

}
