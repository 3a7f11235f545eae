// Added for targets that link GoogleTest (the test programs and their support libraries).
#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
