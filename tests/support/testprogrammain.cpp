/*
 * Hands control to the shared runner, whose result becomes the exit code.
 */
#include "testprogram.h"

int main(int argc, char** argv)
{
    return OB::Test::runTestProgram(argc, argv);
}
