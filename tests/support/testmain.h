#pragma once

#include "testenvironment.h"
#include "testprogram.h"
#include "unprivileged.h"
#include "waittimeout.h"

#include <QGuiApplication>
#include <QTest>

// Registers a test class with its folder's test program: private environment
// first, then the application object, then the test class. A process started
// to run a piece of a test as an ordinary user runs only that piece.
#define OB_TEST_MAIN(TestClass)                                                                    \
    namespace {                                                                                    \
    int run##TestClass(int argc, char** argv)                                                      \
    {                                                                                              \
        OB::Test::prepareEnvironment();                                                            \
        QGuiApplication app(argc, argv);                                                           \
        OB::Test::prepareApplication();                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    [[maybe_unused]] const bool registered##TestClass =                                            \
        OB::Test::registerTestClass(__FILE__, &run##TestClass, &OB::Test::runRequestedCorePiece);     \
    }

// The same for a test that drives the program on a window system: the build
// labels it "display" and CTest runs it under Xvfb in a pass of its own.
#define OB_PROGRAM_DISPLAY_TEST_MAIN(TestClass) OB_TEST_MAIN(TestClass)
