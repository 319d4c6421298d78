#pragma once

#include "testenvironment.h"

#include <QGuiApplication>
#include <QTest>

// The main function of a test program: private environment first, then the
// application object, then the test class.
#define OB_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        OB::Test::prepareEnvironment();                                                            \
        QGuiApplication app(argc, argv);                                                           \
        OB::Test::prepareApplication();                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
