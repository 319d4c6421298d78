// Runs one case of the search and duplicates tools for the benchmark and
// exits: a core application, as a program of those workers needs no more.

#include "../benchrunner.h"
#include "../toolcases.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ombrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrix"));
    return OB::Bench::BenchRunner::runChild(QCoreApplication::arguments(), OB::Bench::ToolCases::run);
}
