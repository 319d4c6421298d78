// Runs one case of the core for the benchmark and exits: a program of the
// core alone, so that its start-up is what a program of the core pays.

#include "../benchrunner.h"
#include "../corecases.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ombrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Ombrix"));
    return OB::Bench::BenchRunner::runChild(QCoreApplication::arguments(), OB::Bench::CoreCases::run);
}
