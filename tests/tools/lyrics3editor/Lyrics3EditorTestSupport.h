/*
 * Gives a test a ready Lyrics3 editor: it writes files with addMp3, hands their paths to open, and
 * then drives the returned form. SetUp builds the process-wide state first and hooks the tag
 * editor tools and the message handler in afterwards; TearDown starts by destroying the form that
 * uses them. The hooks capture the fixture and read Plugins, Connected and Answer when they are
 * called, so a test can change the answers while the editor is open. What the editor asks for or
 * reports collects in Queries, Opened and Messages.
 */
#pragma once

// The Lyrics3 editor over MP3 copies in a fresh home: the global object with
// the English texts, a main window whose player stands at a given second, the
// plug-ins and their answers given by the test, and every message noted.

#include "mainwindow/FakeMainForm.h"
#include "tageditor/TagEditorWriteFixtures.h"

#include "tools/gui/LinkedImageToolBaseFormUnit.h"
#include "tools/gui/Lyrics3ToolBaseFormUnit.h"

#include "controls/CLVEdit.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "support/SecondsPlayer.h"
#include "support/TestEnv.h"
#include "tageditor/gui/TagEditorTools.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "foundation/gui/TitlePanel.h"
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lyrics3test {

// Answers GetTimeAsCardinal with Seconds; nothing else is asked of it.
using TStampPlayer = zvtest::TSecondsPlayer;

inline QByteArray usltFrame(const QByteArray &text)
{
    // The body starts with encoding byte 0 (Latin-1), the language, and an empty description that
    // is just its closing zero; the lyrics follow without a terminator. For "Hi" that is 1 + 3 + 1
    // + 2 = 7 bytes.
    return mp3fixture::frame23("USLT", QByteArray(1, '\0') + "eng" + QByteArray(1, '\0') + text);
}

// The audio bytes of an MP3 file as built here: everything after the ID3v2 tag
// and before the trailing tags.
inline QByteArray audioOf(const QString &path)
{
    const QByteArray bytes = zvtest::readAll(path);
    TMP3Object probe;
    const qint64 start = TID32Object().ReadTagSizeOfFile(path);
    const QByteArray frames = mp3fixture::mpegFrames(60);
    // Looks for the fixture's own run of 60 frames, so only files that carry that run unbroken
    // give a result. The clamp keeps a negative tag size from becoming the search position.
    const qsizetype at = bytes.indexOf(frames, qMax<qint64>(0, start));
    return at < 0 ? QByteArray() : bytes.mid(at, frames.size());
}

class Lyrics3EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        TZvGlobal::Create();
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        // A failed assertion leaves SetUp here and skips the test body, but TearDown still runs.
        // It therefore has to cope with a null main window and with hooks that were not yet set.
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";
        m_main = std::make_unique<mainformtest::FakeMainForm>();
        m_main->Player = &Player;
        ZvGlobal()->SetMainForm(m_main.get());
        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        TTagEditorTools &tools = TagEditorTools();
        tools.Reset();
        tools.Plugins = [this] { return Plugins; };
        tools.CheckConnection = [this] { return Connected; };
        tools.PluginQuery = [this](quint32 mask, const QString &artist, const QString &, const QString &title,
                                   int index) {
            // The mask is noted in hexadecimal and the third argument is left out: mask 16, "The
            // Band", "Morning Song" and index 0 give "10|The Band|Morning Song|0".
            Queries << QStringLiteral("%1|%2|%3|%4").arg(mask, 0, 16).arg(artist, title).arg(index);
            return Answer;
        };
        tools.PluginsAddress = [] { return QStringLiteral("https://example.org/eng/plugins.php"); };
        tools.OpenUrl = [this](const QUrl &url) {
            Opened << url.toString();
            return true;
        };
        Cache = ZvGlobal()->Settings().GetCachePath();
        ASSERT_TRUE(QDir().mkpath(m_home->file(QStringLiteral("music"))));
    }

    void TearDown() override
    {
        // The form goes while the tools, main window and global object still exist. The hooks that
        // point into this fixture are dropped next, before the fixture itself ends.
        m_form.reset();
        TagEditorTools().Reset();
        MessageService::setHandler({});
        if (ZvGlobal())
            ZvGlobal()->SetMainForm(nullptr);
        m_main.reset();
        m_engine.reset();
        TZvGlobal::Destroy();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
        m_home.reset();
    }

    QString addMp3(const QString &name, const QByteArray &bytes = editfixtures::richMp3())
    {
        const QString path = m_home->file(QStringLiteral("music/") + name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        return path;
    }

    // The editor over the files, prepared and shown as the command does.
    TLyrics3ToolBaseForm &open(const QStringList &files)
    {
        // A second call replaces the form, so a reference returned by the first call must no
        // longer be used.
        m_form = std::make_unique<TLyrics3ToolBaseForm>();
        for (const QString &file : files)
            EXPECT_TRUE(m_form->AddFile(file, 0));
        m_form->Prepare([](const QString &text) { return text.toUpper(); });
        m_form->show();
        return *m_form;
    }

    // Answers the next message box with the button; its text goes into the string.
    void answerBox(QMessageBox::StandardButton button, QString *text = nullptr)
    {
        // Must be called before the action that opens the box: the timer fires inside the box's
        // own event loop. The string behind text has to live until then.
        QTimer::singleShot(0, [button, text] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no message box";
            if (text)
                *text = box->text();
            box->button(button)->click();
        });
    }

    // Puts the caret at the column of the line of the lyrics.
    void caretAt(int line, int column)
    {
        QTextCursor cursor(m_form->LyricsMemo->document()->findBlockByNumber(line));
        cursor.setPosition(cursor.block().position() + column);
        m_form->LyricsMemo->setTextCursor(cursor);
        m_form->UpdateStampCommands();
    }

    QStringList sideFiles() const
    {
        // Without the Hidden flag, entryList would leave hidden files out of the result.
        return QDir(Cache).entryList({QStringLiteral("*.L3")}, QDir::Files | QDir::Hidden);
    }

    TStampPlayer Player;
    QList<TTagEditorPlugin> Plugins;
    bool Connected = true;
    TPluginQueryResult Answer;
    QStringList Queries;
    QStringList Opened;
    QStringList Messages;
    QString Cache;
    std::unique_ptr<TLyrics3ToolBaseForm> m_form;
    std::unique_ptr<zvtest::ScopedHome> m_home;
    mp3fixture::ScriptedUi m_ui;
    // Receives a pointer to m_ui, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    TagModelServices::ScopedServices m_services{nullptr, &m_ui};

private:
    std::shared_ptr<TTranslationEngine> m_engine;
    std::unique_ptr<mainformtest::FakeMainForm> m_main;
};

} // namespace lyrics3test
