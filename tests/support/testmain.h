#pragma once

#include "testenvironment.h"
#include "unprivileged.h"
#include "waittimeout.h"

#include <QGuiApplication>
#include <QTest>

// The main function of a test program: private environment first, then the
// application object, then the test class. Started again to run a piece of a
// test as an ordinary user, it runs only that piece.
#define OB_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        if (OB::Test::isUnprivilegedPieceRun(argc, argv))                                          \
            return OB::Test::runRequestedPiece(argc, argv);                                        \
        OB::Test::prepareEnvironment();                                                            \
        QGuiApplication app(argc, argv);                                                           \
        OB::Test::prepareApplication();                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
