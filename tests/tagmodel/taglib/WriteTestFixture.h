#pragma once

// What the write tests of this folder stand on: the tag model with the settings'
// defaults, side files under a scratch home, its questions answered by script, the
// decoder quiet while it reads damaged files, and a folder of their own for the files.

#include "DecodedAudio.h"
#include "support/TestEnv.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class TagWriteTest : public ::testing::Test {
protected:
    QString put(const QByteArray &bytes, const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    decodedaudio::TQuietDecoderLog quiet;
    zvtest::ScopedHome home; // settings and side files
    mp3fixture::ScriptedUi ui;
    mp3fixture::DefaultSettings settings;
    TagModelServices::ScopedServices services{&settings, &ui};
    QTemporaryDir dir;
};
