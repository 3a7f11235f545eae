/*
 * Runs the tests, or the helper the arguments ask for instead, once a QCoreApplication exists.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "support/TestHelpers.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    if (const zvtest::THelper helper = zvtest::HelperAsked(argc, argv))
        return helper();
    return RUN_ALL_TESTS();
}
