#pragma once

#include "guitest.h"

#include <QApplication>
#include <QTest>

#include <type_traits>

// The main function of a GUI test program: private environment, the
// application object with pinned fonts and style, then the test class, which
// derives from OB::Test::GuiTest.
#define OB_GUI_TEST_MAIN_IMPL(TestClass, needsDisplay)                                             \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        static_assert(std::is_base_of_v<OB::Test::GuiTest, TestClass>,                             \
                      "a GUI test class derives from OB::Test::GuiTest");                          \
        OB::Test::prepareGuiEnvironment();                                                         \
        QApplication app(argc, argv);                                                              \
        if (needsDisplay && !OB::Test::checkDisplay())                                             \
            return 1;                                                                              \
        OB::Test::prepareGuiApplication();                                                         \
        TestClass tc;                                                                              \
        OB::Test::checkGuiTest(tc);                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// Runs on the offscreen platform.
#define OB_GUI_TEST_MAIN(TestClass) OB_GUI_TEST_MAIN_IMPL(TestClass, false)

// Needs a window system: the build labels the program "display" and CTest
// runs it under Xvfb in a pass of its own.
#define OB_GUI_DISPLAY_TEST_MAIN(TestClass) OB_GUI_TEST_MAIN_IMPL(TestClass, true)
