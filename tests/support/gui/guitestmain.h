#pragma once

#include "guitest.h"
#include "unprivileged.h"
#include "waittimeout.h"

#include <QApplication>
#include <QTest>
#include <QtPlugin>

#include <type_traits>

// The main function of a GUI test program: private environment, the
// application object with pinned fonts and style, then the test class, which
// derives from OB::Test::GuiTest. The program's widget style is built in, as
// in the program, unless the test is about its absence.
#define OB_GUI_TEST_MAIN_IMPL(TestClass, needsDisplay)                                             \
    Q_IMPORT_PLUGIN(PhantomStylePlugin)                                                            \
    OB_GUI_TEST_MAIN_WITHOUT_STYLE_IMPL(TestClass, needsDisplay)

#define OB_GUI_TEST_MAIN_WITHOUT_STYLE_IMPL(TestClass, needsDisplay)                               \
    OB_GUI_TEST_MAIN_WITH_APPLICATION_IMPL(TestClass, QApplication, needsDisplay)

#define OB_GUI_TEST_MAIN_WITH_APPLICATION_IMPL(TestClass, ApplicationClass, needsDisplay)          \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        static_assert(std::is_base_of_v<OB::Test::GuiTest, TestClass>,                             \
                      "a GUI test class derives from OB::Test::GuiTest");                          \
        if (OB::Test::isUnprivilegedPieceRun(argc, argv))                                          \
            return OB::Test::runRequestedGuiPiece(argc, argv);                                     \
        OB::Test::prepareGuiEnvironment();                                                         \
        ApplicationClass app(argc, argv);                                                          \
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

// Offscreen, and the toolkit cannot make the program's widget style.
#define OB_GUI_TEST_MAIN_WITHOUT_STYLE(TestClass) OB_GUI_TEST_MAIN_WITHOUT_STYLE_IMPL(TestClass, false)

// With the program's own application object instead of a plain one (its
// services stay unmade: the session provides them).
#define OB_GUI_TEST_MAIN_WITH_APPLICATION(TestClass, ApplicationClass)                             \
    Q_IMPORT_PLUGIN(PhantomStylePlugin)                                                            \
    OB_GUI_TEST_MAIN_WITH_APPLICATION_IMPL(TestClass, ApplicationClass, false)
