#pragma once

#include "guitest.h"
#include "testprogram.h"
#include "unprivileged.h"
#include "waittimeout.h"

#include <QApplication>
#include <QTest>

#include <type_traits>

// Registers a GUI test class with its folder's test program: private
// environment, the application object with pinned fonts and style, then the
// test class, which derives from OB::Test::GuiTest. The program's widget style
// is built into the program (see testprogrammain.cpp), unless its test is
// about the style's absence.
#define OB_GUI_TEST_MAIN_WITH_APPLICATION_IMPL(TestClass, ApplicationClass, needsDisplay)          \
    namespace {                                                                                    \
    int run##TestClass(int argc, char** argv)                                                      \
    {                                                                                              \
        static_assert(std::is_base_of_v<OB::Test::GuiTest, TestClass>,                             \
                      "a GUI test class derives from OB::Test::GuiTest");                          \
        OB::Test::prepareGuiEnvironment();                                                         \
        ApplicationClass app(argc, argv);                                                          \
        if (needsDisplay && !OB::Test::checkDisplay())                                             \
            return 1;                                                                              \
        OB::Test::prepareGuiApplication();                                                         \
        TestClass tc;                                                                              \
        OB::Test::checkGuiTest(tc);                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    [[maybe_unused]] const bool registered##TestClass =                                            \
        OB::Test::registerTestClass(__FILE__, &run##TestClass, &OB::Test::runRequestedGuiPiece);      \
    }

// Runs on the offscreen platform.
#define OB_GUI_TEST_MAIN(TestClass) OB_GUI_TEST_MAIN_WITH_APPLICATION_IMPL(TestClass, QApplication, false)

// Needs a window system: the build labels the test "display" and CTest runs it
// under Xvfb in a pass of its own.
#define OB_GUI_DISPLAY_TEST_MAIN(TestClass) OB_GUI_TEST_MAIN_WITH_APPLICATION_IMPL(TestClass, QApplication, true)

// Offscreen, and the toolkit cannot make the program's widget style: the
// build gives the test a program of its own without the style.
#define OB_GUI_TEST_MAIN_WITHOUT_STYLE(TestClass) OB_GUI_TEST_MAIN(TestClass)

// With the program's own application object instead of a plain one (its
// services stay unmade: the session provides them).
#define OB_GUI_TEST_MAIN_WITH_APPLICATION(TestClass, ApplicationClass)                             \
    OB_GUI_TEST_MAIN_WITH_APPLICATION_IMPL(TestClass, ApplicationClass, false)
