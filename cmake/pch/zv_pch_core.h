// Precompiled for every library and test program that links QtCore (see ZvHelpers.cmake).
// Only headers most files include anyway: each one here costs every file of the build a
// little, whether the file uses it or not. Nothing from QtTest: its headers read
// QT_TESTCASE_BUILDDIR, which differs per test folder and would make the header unusable.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
