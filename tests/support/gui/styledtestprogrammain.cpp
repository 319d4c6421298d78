#include "testprogram.h"

#include <QtPlugin>

// The program's widget style is built in, as in the program.
Q_IMPORT_PLUGIN(PhantomStylePlugin)

int main(int argc, char** argv)
{
    return OB::Test::runTestProgram(argc, argv);
}
