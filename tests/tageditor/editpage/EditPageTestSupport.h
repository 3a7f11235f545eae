#pragma once

// The tag editor's edit page without its wizard: a fake owner that plays the
// dialog, the global object with the English texts, a fresh standard database,
// the built-in template, and MP3 copies made from bytes in a fresh home.

#include "tageditor/gui/TagEditorEditWizardPageFrameUnit.h"

#include "tageditor/core/DTETemplateContent.h"
#include "tageditor/core/DTETemplateHandlerUnit.h"
#include "tageditor/core/DTETemplateManagerUnit.h"
#include "tageditor/core/ITagEditorUnit.h"
#include "tageditor/core/TEFieldNameTranslatorUnit.h"

#include "tageditor/TagEditorTestSupport.h"

#include "database/DatabaseTestSupport.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/mp3object/Mp3ObjectFixtures.h"

#include "support/FakeCapitalizer.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace edittest {

// What the tag editor dialog tells its pages.
class TFakeTagEditor : public QWidget, public ITagEditor {
public:
    TToolFileList *GetFileList() override { return &Files; }
    bool GetUseCapitalizer() override { return UseCapitalizer; }
    bool GetSaveID31() override { return SaveID31; }
    bool GetSaveLyrics3() override { return SaveLyrics3; }
    QString GetNextFileName() override { return NextFileName; }
    int GetFilePosition() override { return FilePosition; }
    void RefreshPictureNames() override {}

    TToolFileList Files;
    bool UseCapitalizer = false;
    bool SaveID31 = true;
    bool SaveLyrics3 = false;
    QString NextFileName = QStringLiteral("next.mp3");
    int FilePosition = 1;
};

// The standard module handed to the global object; the other two are not needed.
class TStandardOnly : public IZvDataModules {
public:
    explicit TStandardOnly(TStandardDatabaseDataModule *standard) : m_standard(standard) {}
    TStandardDatabaseDataModule *Standard() override { return m_standard; }
    TManagementDataModule *Management() override { return nullptr; }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return nullptr; }

private:
    TStandardDatabaseDataModule *m_standard;
};

// The options the dialog hands to LoadFields.
struct TLoadOptions {
    int Direction = 1;
    bool AutoOriginalFileName = false;
    bool AutoTrackNumbering = false;
    bool AutoSortOrder = false;
    bool AutoTotalTracks = false;
};

// An ID3v2.4 tag (sync-safe frame sizes) of text frames, for what v2.3 cannot hold.
inline QByteArray id3v24(const QList<QPair<QByteArray, QByteArray>> &textFrames)
{
    QByteArray frames;
    for (const auto &[id, text] : textFrames) {
        const QByteArray body = QByteArray(1, '\3') + text;
        frames += id + mp3fixture::syncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
    }
    return QByteArray("ID3\x04\x00\x00", 6) + mp3fixture::syncSafe(quint32(frames.size())) + frames;
}

// A comment frame of the given language (ID3v2.3).
inline QByteArray comment23(const QByteArray &language, const QByteArray &description, const QByteArray &text)
{
    return mp3fixture::frame23("COMM",
                               QByteArray(1, '\0') + language + description + QByteArray(1, '\0') + text);
}

inline QByteArray lyrics23(const QByteArray &language, const QByteArray &text)
{
    return mp3fixture::frame23("USLT", QByteArray(1, '\0') + language + QByteArray(1, '\0') + text);
}

class EditPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<zvtest::ScopedHome>();
        m_global.Start(m_home->file(QStringLiteral("standard")), m_recorder);
        ASSERT_FALSE(HasFatalFailure());
        m_engine = m_global.Engine;
        m_standard = m_global.Standard.get();
        TZvGlobal *global = ZvGlobal();
        global->SetDataModuleFactory([this]() -> std::unique_ptr<IZvDataModules> {
            return std::make_unique<TStandardOnly>(m_standard);
        });
        global->CreateDataModules();
        global->SetCapitalizer(zvtest::fakeCapitalizer([](const QString &text) { return text.toUpper(); }));

        m_files = std::make_unique<QTemporaryDir>();
        m_owner = std::make_unique<TFakeTagEditor>();
        m_owner->resize(700, 600);
    }

    void TearDown() override
    {
        m_page.reset();
        m_owner.reset();
        m_engine.reset();
        m_global.Stop();
        m_home.reset();
    }

    TRegZelvar &settings() { return ZvGlobal()->Settings(); }
    // The dialog's window shown and active, so that keys and focus reach the page.
    bool showOwner()
    {
        m_owner->show();
        QApplication::setActiveWindow(m_owner.get());
        return QTest::qWaitForWindowActive(m_owner.get());
    }

    // The built-in template, as the dialog writes it out.
    QString defaultTemplate()
    {
        const QString path = m_home->file(QStringLiteral("dtegenerated.xml"));
        EXPECT_TRUE(zvtest::writeAll(path, BuiltInDTETemplate()));
        return path;
    }

    // The default template with every field of the catalogue in use on the last tab,
    // each of its own type.
    TDTETemplateContent allFieldsTemplate();

    TDTETemplateContent loadTemplate(const QString &path)
    {
        return TDTETemplateContent::Load(path, TTEFieldNameTranslator());
    }

    TTagEditorEditWizardPageFrame &buildPage(const TDTETemplateContent &content)
    {
        m_page = std::make_unique<TTagEditorEditWizardPageFrame>(m_owner.get());
        m_page->resize(656, 500);
        m_page->SetFieldWidth(m_page->width() - 18);
        m_page->BuildFields(content);
        return *m_page;
    }

    TTagEditorEditWizardPageFrame &buildDefaultPage() { return buildPage(loadTemplate(defaultTemplate())); }

    // An audio file in the test's folder, listed in the owner's file list.
    QString addFile(const QString &name, const QByteArray &bytes, int id = 0)
    {
        const QString path = QDir(m_files->path()).filePath(name);
        EXPECT_TRUE(zvtest::writeAll(path, bytes));
        m_owner->Files.AddFile(path, id);
        return path;
    }

    static QByteArray mp3(const QByteArray &id3v2, const QByteArray &id3v1 = QByteArray())
    {
        return id3v2 + mp3fixture::mpegFrames(8) + id3v1;
    }

    void clearAndLoad(int index, const TLoadOptions &options = TLoadOptions())
    {
        TToolFileList &files = m_owner->Files;
        m_page->ClearFields(options.AutoTrackNumbering);
        m_page->LoadFields(files.GetFileName(index), files.GetCacheGuid(index), options.Direction,
                           options.AutoOriginalFileName, options.AutoTrackNumbering, options.AutoSortOrder,
                           index == 0, files.GetId(index), !files.GetExisted(index), options.AutoTotalTracks,
                           files.Count(), index);
    }

    void store(int index, bool saveID31 = true, bool saveLyrics3 = false)
    {
        m_owner->FilePosition = index + 1;
        m_page->StoreCurrentFile(saveID31, saveLyrics3);
    }

    // The ID3v2 side file of a listed file, read back.
    std::unique_ptr<TMP3Object> sideTag(int index)
    {
        auto tag = std::make_unique<TMP3Object>();
        EXPECT_TRUE(tag->LoadTags(m_owner->Files.GetID32CacheName(index), false, true, false, false));
        return tag;
    }
    std::unique_ptr<TMP3Object> sideID31(int index)
    {
        auto tag = std::make_unique<TMP3Object>();
        EXPECT_TRUE(tag->LoadTags(m_owner->Files.GetID31CacheName(index), true, false, false, false));
        return tag;
    }

    template <class TContainer> TContainer &field(const QString &code)
    {
        auto *container = dynamic_cast<TContainer *>(m_page->FindContainer(code));
        EXPECT_NE(container, nullptr) << code.toStdString();
        return *container;
    }

    std::unique_ptr<zvtest::ScopedHome> m_home;
    std::shared_ptr<TTranslationEngine> m_engine;
    dbtest::Recorder m_recorder;
    tagedittest::TGlobalFixture m_global;
    TStandardDatabaseDataModule *m_standard = nullptr;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<TFakeTagEditor> m_owner;
    std::unique_ptr<TTagEditorEditWizardPageFrame> m_page;
};

inline TDTETemplateContent EditPageTest::allFieldsTemplate()
{
    const QString path = defaultTemplate();
    TDTETemplateManager::UpgradeFile(path);
    TDTETemplateContent content = loadTemplate(path);
    for (TAdjustFieldData field : content.UnusedFields) {
        field.TabId = 3;
        content.ActiveFields.append(field);
    }
    content.UnusedFields.clear();
    return content;
}

} // namespace edittest
