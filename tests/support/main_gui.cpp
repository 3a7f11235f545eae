/*
 * Runs the tests, or a requested helper instead, under a QApplication; the platform variable must
 * be set before that object reads it.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "support/TestHelpers.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Widget tests never need a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const zvtest::THelper helper = zvtest::HelperAsked(argc, argv))
        return helper();
    return RUN_ALL_TESTS();
}
