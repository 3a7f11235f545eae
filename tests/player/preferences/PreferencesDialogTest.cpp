/*
 * Tests the preferences dialog by opening it on a data module's settings, working its controls and
 * comparing the settings after StoreSettings. Two routes are used: a dialog shown directly, which
 * leaves the test in control, and a modal one, where whenModal is given the steps before the
 * blocking call that opens it. The fixture supplies a temporary world, the English texts and a
 * data module built on first use. The audio engine, the main form's creators and the stored
 * language path are reached without a fixture object, so a test that changes them has to think of
 * what the next one finds.
 */
#include "DialogTestSupport.h"

#include "player/gui/PreferencesDialogForm.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/OrsenHelpers.h"
#include "player/core/OrsenSettings.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/LanguageManager.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/core/TranslationManager.h"
#include "platform/audio/AudioEngine.h"
#include "tagmodel/ID32Frames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using dialogtest::whenModal;

namespace {

// Devices as a machine with two outputs lists them; nothing is played.
class TwoDevices : public IAudioDeviceOutput {
public:
    // The order matters to the device test: index 0 is the speakers and index 1 the headset, and
    // DriverIndex is compared with these positions.
    QStringList deviceNames() const override
    {
        return {QStringLiteral("Speakers"), QStringLiteral("Headset")};
    }
    std::unique_ptr<IAudioSink> createSink(int) const override { return nullptr; }
};

// Shared setup for the dialog tests. Members are destroyed in reverse order of declaration, so the
// data module goes first, then the translation engine, and the world with its files last.
class PreferencesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_world.SetStorePath(QStringLiteral("store.ops"));
        m_engine = TTranslationEngine::Create();
        // Several tests compare captions with English texts, so the language is loaded before a
        // dialog is made.
        m_engine->LoadLanguageFile(m_world.Resources() + QStringLiteral("/languages/english.etf"));
    }
    void TearDown() override
    {
        // The creators are reached through the class and outlive the fixture. A lambda left here
        // could hold the `this` of a finished test, as the one in the cancel test does, and would
        // be called on a destroyed object.
        TOrsenMainForm::Creators().Preferences = {};
        m_engine->LoadLanguageFile(QString());
    }

    // Builds the data module on the first call and returns the same one afterwards. A test can
    // therefore prepare files or folders before the module exists, and references to its settings
    // stay valid until the fixture is destroyed.
    TOrsenDataModule &module()
    {
        if (!m_module)
            m_module = std::make_unique<TOrsenDataModule>(nullptr, TOrsenHost{});
        return *m_module;
    }
    TOrsenSettings &settings() { return module().Settings(); }
    // The dialog on the module's settings, shown as the window shows it.
    std::unique_ptr<TPreferencesDialogBaseForm> shownDialog(bool hotKeys = true)
    {
        // show() returns at once, unlike Execute(), so the test works the controls itself and
        // calls StoreSettings in place of the OK button. The dialog refers to the fixture's module
        // and must not outlive it.
        auto dialog = std::make_unique<TPreferencesDialogBaseForm>(nullptr, module(), hotKeys);
        dialog->show();
        return dialog;
    }
    // Replaces the number in a spin box as a user would. Selecting first makes the typed digits
    // overwrite the old ones; without it "350" would be added to the digits already there.
    // interpretText then turns the typed text into the box's value at once, without waiting for
    // Return or a loss of focus.
    static void typeInto(QSpinBox *spin, const QString &text)
    {
        spin->selectAll();
        QTest::keyClicks(spin, text);
        spin->interpretText();
    }
    QString mimeAppsList() const { return m_world.File(QStringLiteral("config/mimeapps.list")); }

    // A second language: its index, its strings file beside it in the languages folder.
    void writeSecondLanguage()
    {
        // Just one action is translated, to a caption that no English text would give, so seeing
        // it on the main form proves that this file was applied. A failed ASSERT in this helper
        // leaves the helper but not the test that called it.
        TTranslationManager manager;
        manager.Language = QStringLiteral("Testish");
        TFormItem form;
        form.FormName = QStringLiteral("OrsenMainForm");
        TControlItem preferences;
        preferences.ControlName = QStringLiteral("actPreferences");
        preferences.ControlType = TDefinedType::dtAction;
        preferences.Caption = QStringLiteral("Xettings...");
        form.ControlsCollection.push_back(preferences);
        manager.FormsCollection.push_back(form);
        const QString languages = m_world.Resources() + QStringLiteral("/languages/");
        manager.SaveToFile(languages + QStringLiteral("xx.etf"));
        ASSERT_TRUE(zvtest::writeAll(languages + QStringLiteral("xx_trindex.xml"),
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<languageindex name=\"Testish\" id=\"#Zelvar2_translation_file\">"
                                     "<strings filename=\"xx.etf\"/></languageindex>\n"));
        // Not a language index: not listed.
        ASSERT_TRUE(zvtest::writeAll(languages + QStringLiteral("notes.xml"), "<notes name=\"Notes\"/>"));
    }

    mainformtest::SkinnedWorld m_world;
    std::shared_ptr<TTranslationEngine> m_engine;
    std::unique_ptr<TOrsenDataModule> m_module;
};

TEST_F(PreferencesDialogTest, OpacityPositionsAndStoredValuesRoundHalvesToEven)
{
    // Positions count tenths of 255: 128 * 10 / 255 is about 5.02 and gives 5.
    EXPECT_EQ(TPreferencesDialogBaseForm::OpacityPosition(255), 10);
    EXPECT_EQ(TPreferencesDialogBaseForm::OpacityPosition(128), 5);
    // Going back, a position is worth 25.5. Position 5 gives 127.5 and is stored as 128, 7 gives
    // 178.5 and is stored as 178, and 9 gives 229.5 and is stored as 230. Rounding halves up would
    // fail at position 7 with 179.
    const int expected[] = {102, 128, 153, 178, 204, 230, 255};
    for (int position = 4; position <= 10; ++position)
        EXPECT_EQ(TPreferencesDialogBaseForm::StoredOpacity(position), expected[position - 4]) << position;

    // Both values are set before the dialog is made, since it takes its starting state from them.
    // With transparency off the slider still shows its position but cannot be moved.
    settings().OpacityValue = 255;
    settings().UseTransparency = false;
    auto dialog = shownDialog();
    EXPECT_EQ(dialog->OpacityTrackBar->value(), 10);
    EXPECT_FALSE(dialog->OpacityTrackBar->isEnabled());
    // The page has to be in front before the mouse click, so that the box is laid out and visible.
    dialog->PageControl1->setCurrentWidget(dialog->GeneralTabSheet);
    // On the box itself: the row may be wider than the box and its caption.
    QTest::mouseClick(dialog->UseTransparencyCheckBox, Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, dialog->UseTransparencyCheckBox->height() / 2));
    EXPECT_TRUE(dialog->OpacityTrackBar->isEnabled());
    dialog->OpacityTrackBar->setFocus();
    // Three single steps lead from 10 to 7, which the table above stores as 178.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(dialog->OpacityTrackBar, Qt::Key_Left);
    EXPECT_EQ(dialog->OpacityTrackBar->value(), 7);
    dialog->StoreSettings();
    EXPECT_TRUE(settings().UseTransparency);
    EXPECT_EQ(settings().OpacityValue, 178);
}

TEST_F(PreferencesDialogTest, OutputTypesOfferADeviceOrNoSound)
{
    // Several stored types share one list entry: 1, 2, 6 and 11 all show the sound device, and
    // both 0 and 12 show no sound. 13 has no entry, so the box stays without a selection.
    const struct {
        int stored;
        int item;
    } cases[] = {{0, TPreferencesDialogBaseForm::kNoSoundItem},
                 {1, TPreferencesDialogBaseForm::kSoundDeviceItem},
                 {2, TPreferencesDialogBaseForm::kSoundDeviceItem},
                 {6, TPreferencesDialogBaseForm::kSoundDeviceItem},
                 {11, TPreferencesDialogBaseForm::kSoundDeviceItem},
                 {12, TPreferencesDialogBaseForm::kNoSoundItem},
                 {13, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        // One settings object serves all the cases, so the type is set again before each dialog;
        // what the previous case stored has no effect.
        settings().OutputType = quint8(c.stored);
        auto dialog = shownDialog();
        EXPECT_EQ(dialog->OutputTypeComboBox->currentIndex(), c.item);
        dialog->StoreSettings();
        // A type the list cannot show is kept; the others are stored as the list's value.
        const int stored = c.item < 0 ? c.stored : TPreferencesDialogBaseForm::OutputTypeValue(c.item);
        // For example, 2 is replaced by the value of the sound device entry, while 13 comes back
        // as 13. An index of -1 is never passed to OutputTypeValue.
        EXPECT_EQ(settings().OutputType, stored);
    }
}

TEST_F(PreferencesDialogTest, OnlyAChangedSoundSettingCountsAsAChange)
{
    module().ReinitSound(); // the engine runs at the stored rate
    {
        auto dialog = shownDialog();
        EXPECT_FALSE(dialog->SoundSettingsChanged());
        typeInto(dialog->BufferSizeSpinEdit, QStringLiteral("350"));
        EXPECT_TRUE(dialog->SoundSettingsChanged());
        dialog->StoreSettings();
        EXPECT_EQ(settings().BufferSize, 350);
    }
    {
        // A new dialog opens on the settings stored by the block above, with a buffer of 350, so
        // the rate is the one control changed here. Entry 2 of the rate list stands for 22050.
        auto dialog = shownDialog();
        dialog->OutputRateComboBox->setCurrentIndex(2);
        EXPECT_TRUE(dialog->SoundSettingsChanged());
        dialog->StoreSettings();
        EXPECT_EQ(settings().OutputRate, 22050);
    }
}

TEST_F(PreferencesDialogTest, ARateOutsideTheListSelectsNothingAndIsKept)
{
    // A rate the list does not offer. The resulting index of -1 must neither count as a change nor
    // be written over the stored rate.
    settings().OutputRate = 32000;
    module().ReinitSound();
    // Makes sure that the engine really runs at this rate. If it had fallen back to another one,
    // the check for "no change" below would be comparing different rates.
    ASSERT_EQ(TAudioEngine::instance().outputRate(), 32000);
    auto dialog = shownDialog();
    EXPECT_EQ(dialog->OutputRateComboBox->currentIndex(), -1);
    EXPECT_FALSE(dialog->SoundSettingsChanged());
    dialog->StoreSettings();
    EXPECT_EQ(settings().OutputRate, 32000);
}

// Without a device the list says there is none, beside the output type the user chose
// (not "No sound", which reads as the other type); the stored device stays.
TEST_F(PreferencesDialogTest, WithoutADeviceTheListSaysSoAndOkStays)
{
    // The test has a meaning only where the engine reports no outputs, so it stops here if there
    // are some.
    ASSERT_TRUE(TAudioEngine::instance().driverNames().isEmpty());
    // The list will hold a single row with a message, and the position of that row is no device
    // number. Storing it would replace the user's choice of 2.
    settings().DriverIndex = 2;
    auto dialog = shownDialog();
    EXPECT_EQ(dialog->OutputTypeComboBox->currentText(), QStringLiteral("Sound device"));
    ASSERT_EQ(dialog->OutputDeviceComboBox->count(), 1);
    EXPECT_EQ(dialog->OutputDeviceComboBox->currentText(), QStringLiteral("No sound device found"));
    EXPECT_FALSE(dialog->OutputDeviceComboBox->isEnabled());
    EXPECT_TRUE(dialog->OKButton->isEnabled());
    EXPECT_FALSE(dialog->SoundSettingsChanged());
    dialog->StoreSettings();
    EXPECT_EQ(settings().DriverIndex, 2);
}

TEST_F(PreferencesDialogTest, TheDevicesAreTheEnginesOutputs)
{
    // The variable and the device output apply to the whole process. They are changed for this
    // test and set again at its end, so that later tests do not meet these two devices.
    qunsetenv("ZV_AUDIO_OUTPUT");
    TAudioEngine::setDeviceOutput(std::make_shared<TwoDevices>());
    settings().DriverIndex = 1;
    {
        // The inner block destroys the dialog before the device output is taken away from the
        // engine.
        auto dialog = shownDialog();
        ASSERT_EQ(dialog->OutputDeviceComboBox->count(), 2);
        EXPECT_EQ(dialog->OutputDeviceComboBox->itemText(1), QStringLiteral("Headset"));
        EXPECT_EQ(dialog->OutputDeviceComboBox->currentIndex(), 1);
        dialog->OutputDeviceComboBox->setCurrentIndex(0);
        EXPECT_TRUE(dialog->SoundSettingsChanged());
        dialog->StoreSettings();
    }
    TAudioEngine::setDeviceOutput(nullptr);
    qputenv("ZV_AUDIO_OUTPUT", "null");
    // Checked after the devices are gone: the choice is held in the settings, not in the list or
    // the engine.
    EXPECT_EQ(settings().DriverIndex, 0);
}

// Runs a table of single changes through the modal dialog and its OK button. Each row names the
// case, changes one control or a small group of them, and tells how to see the result in the
// settings.
TEST_F(PreferencesDialogTest, EachControlChangesItsSettingOnOk)
{
    TOrsenSettings &s = settings();
    const QString picture = m_world.File(QStringLiteral("cover.png"));
    // The case compares the path alone, so the file's content does not have to be a picture.
    ASSERT_TRUE(zvtest::writeAll(picture, "png"));
    struct Case {
        const char *what;
        std::function<void(TPreferencesDialogBaseForm &)> change;
        std::function<bool()> stored;
    };
    // A value used in a row must differ from the one set up before the dialog opens; otherwise the
    // row would pass although nothing was stored. Switches are set to true beforehand and expected
    // to be false.
    const std::vector<Case> cases = {
        {"fade", [](auto &d) { d.FadeWhenClosingCheckBox->click(); }, [&] { return !s.FadeWhenClosing; }},
        {"snap", [](auto &d) { d.ScreenSnapCheckBox->click(); }, [&] { return !s.ScreenSnap; }},
        {"track number", [](auto &d) { d.ShowTrackNumberCheckBox->click(); },
         [&] { return !s.ShowTrackNumber; }},
        {"repeat", [](auto &d) { d.RepeatPlaylistCheckBox->click(); }, [&] { return !s.RepeatPlaylist; }},
        {"picture type", [](auto &d) { d.PictureTypeComboBox->setCurrentIndex(4); },
         [&] { return s.PictureType == 4; }},
        {"own picture",
         [&](auto &d) {
             // The radio button comes first because the edit box can be disabled until it is
             // chosen, and a disabled widget ignores typed keys. The old path is cleared so that
             // the new one is not added to it.
             d.OwnPictureRadioButton->click();
             d.OwnPictureEdit->clear();
             QTest::keyClicks(d.OwnPictureEdit, picture);
         },
         [&] { return s.UseOwnImage && s.OwnImagePath == picture; }},
        {"format",
         [](auto &d) {
             d.NowPlayingMemo->clear();
             QTest::keyClicks(d.NowPlayingMemo, QStringLiteral("%artist%"));
         },
         [&] { return s.NowPlayingFormat == QLatin1String("%artist%"); }},
        {"format lines",
         [](auto &d) {
             // The memo separates its lines with "\n", while the setting is expected with "\r\n".
             // Typing two lines shows that the conversion takes place when the format is stored.
             d.NowPlayingMemo->clear();
             QTest::keyClicks(d.NowPlayingMemo, QStringLiteral("%artist%"));
             QTest::keyClick(d.NowPlayingMemo, Qt::Key_Return);
             QTest::keyClicks(d.NowPlayingMemo, QStringLiteral("%title%"));
         },
         [&] { return s.NowPlayingFormat == QLatin1String("%artist%\r\n%title%"); }},
        {"hints", [](auto &d) { d.PopupHintsCheckBox->click(); }, [&] { return !s.PopupHints; }},
        {"no sound", [](auto &d) { d.OutputTypeComboBox->setCurrentIndex(1); },
         [&] { return s.OutputType == 0; }},
        {"rate", [](auto &d) { d.OutputRateComboBox->setCurrentIndex(0); },
         [&] { return s.OutputRate == 48000; }},
        {"buffer", [](auto &d) { typeInto(d.BufferSizeSpinEdit, QStringLiteral("500")); },
         [&] { return s.BufferSize == 500; }},
        {"file names", [](auto &d) { d.UseFilenameToTagCheckBox->click(); },
         [&] { return !s.UseFilenameToTag; }},
        {"lines", [](auto &d) { d.ShowLinesCheckBox->click(); }, [&] { return !s.ShowLines; }},
        {"pictures in manager", [](auto &d) { d.PicturesInPLMCheckBox->click(); },
         [&] { return !s.PicturesInPLM; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are shared by all the rows, so each starts again from the defaults and
        // cannot pass on what an earlier one stored. The switches used in the table are then set
        // to true, whatever their defaults are.
        s.SetDefaults();
        s.FadeWhenClosing = s.ScreenSnap = s.ShowTrackNumber = s.RepeatPlaylist = s.PopupHints = true;
        s.UseFilenameToTag = s.ShowLines = s.PicturesInPLM = true;
        // The serialised form covers the settings that the stream writes, so one comparison
        // notices a change in any of them, not just in the one under test.
        const QByteArray before = OrsenSettingsStream::WriteBytes(s);
        auto dialog = std::make_unique<TPreferencesDialogBaseForm>(nullptr, module(), true);
        bool changed = false;
        // The steps are registered before Execute, which does not return until the dialog is
        // closed; they run while it is open. A click on OK as the last step ends it.
        whenModal<TPreferencesDialogBaseForm>([&](TPreferencesDialogBaseForm &d) {
            c.change(d);
            changed = true;
            QTest::mouseClick(d.OKButton, Qt::LeftButton);
        });
        ASSERT_TRUE(dialog->Execute());
        // Without this check a callback that never ran could go unnoticed.
        ASSERT_TRUE(changed);
        // Nothing is written before the window asks for it.
        EXPECT_EQ(OrsenSettingsStream::WriteBytes(s), before);
        // Execute reports the answer and leaves the settings alone. Writing them is a second step
        // for the caller, and here the test takes the window's part.
        dialog->StoreSettings();
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(PreferencesDialogTest, CancelLeavesTheSettingsFileAsItWas)
{
    module();
    // Gives the comparison a real file to start from, written from the same settings that the
    // dialog will show.
    WriteStore(m_world.SettingsFile(), settings());
    const QByteArray file = zvtest::readAll(m_world.SettingsFile());
    const QByteArray held = OrsenSettingsStream::WriteBytes(settings());
    // The language path is stored apart from the settings stream, so it needs a comparison of its
    // own.
    const QString language = OrsenRegistry::ReadOrsenLanguageFile();

    auto form = std::make_unique<mainformtest::FakeEngineForm>();
    form->show();
    // The dialog is built on the fixture's module and not on the form's, because the settings
    // compared below are the fixture's.
    TOrsenMainForm::Creators().Preferences = [this](TOrsenMainForm &owner) {
        return std::make_unique<TPreferencesDialogBaseForm>(&owner, module(), true);
    };
    // Touches a switch, a number, a list and the language, each of which could be written too
    // early, and then gives all of it up.
    whenModal<TPreferencesDialogBaseForm>([](TPreferencesDialogBaseForm &d) {
        d.FadeWhenClosingCheckBox->click();
        typeInto(d.BufferSizeSpinEdit, QStringLiteral("900"));
        d.OutputRateComboBox->setCurrentIndex(4);
        d.LanguageComboBox->setCurrentIndex(-1);
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    });
    // Runs the dialog through the window's own action and returns once it is closed.
    form->actPreferences->trigger();
    EXPECT_EQ(OrsenSettingsStream::WriteBytes(settings()), held);
    EXPECT_EQ(zvtest::readAll(m_world.SettingsFile()), file);
    EXPECT_EQ(OrsenRegistry::ReadOrsenLanguageFile(), language);
}

TEST_F(PreferencesDialogTest, ABufferChangeReinitialisesTheEngineAndSkipsTheNextTrackEnd)
{
    auto form = std::make_unique<mainformtest::FakeEngineForm>();
    form->show();
    TOrsenMainForm::Creators().Preferences = [](TOrsenMainForm &owner) {
        return std::make_unique<TPreferencesDialogBaseForm>(&owner, *owner.DataModule(),
                                                            owner.GlobalHotKeysAvailable());
    };
    // The engine is closed first, so finding it initialised afterwards shows that the action did
    // it. The skip flag is checked for the same reason: it must be false before it can prove
    // anything.
    TAudioEngine::instance().close();
    ASSERT_FALSE(TAudioEngine::instance().isInitialised());
    ASSERT_FALSE(form->DataModule()->SkipNextTrackFinished());
    whenModal<TPreferencesDialogBaseForm>([](TPreferencesDialogBaseForm &d) {
        // Adding to the current value makes a change whatever the default is. The sum has to stay
        // inside the spin box's range, or it would be cut to the maximum and the comparison with
        // buffer + 100 would fail.
        typeInto(d.BufferSizeSpinEdit, QString::number(d.BufferSizeSpinEdit->value() + 100));
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
    });
    // Still the old size: the steps above have been registered but run only when the action opens
    // the dialog.
    const int buffer = form->DataModule()->Settings().BufferSize;
    form->actPreferences->trigger();
    EXPECT_EQ(form->DataModule()->Settings().BufferSize, buffer + 100);
    EXPECT_TRUE(TAudioEngine::instance().isInitialised());
    EXPECT_TRUE(form->DataModule()->SkipNextTrackFinished());
}

TEST_F(PreferencesDialogTest, TheLanguageNamedLikeTheCurrentOneIsChosenAndEveryWindowTranslated)
{
    writeSecondLanguage();
    // The current index lies elsewhere but is named like one of the folder's.
    OrsenRegistry::WriteOrsenLanguageFile(m_world.File(QStringLiteral("elsewhere/xx_trindex.xml")));
    auto form = std::make_unique<mainformtest::FakeEngineForm>();
    form->show();
    // These labels show track texts. Translating the window must not put captions over them, which
    // is checked at the end.
    form->ArtistLabel->setText(QStringLiteral("An artist"));
    form->TitleLabel->setText(QStringLiteral("A title"));
    form->RemixLabel->setText(QStringLiteral("A remix"));
    // A second open window that counts its translations. Exactly one is expected, so neither
    // showing it nor opening the dialog may add another.
    dialogtest::TranslatableProbe probe;
    probe.show();
    TOrsenMainForm::Creators().Preferences = [](TOrsenMainForm &owner) {
        return std::make_unique<TPreferencesDialogBaseForm>(&owner, *owner.DataModule(), true);
    };
    // Copies taken while the dialog is open; it no longer exists when the action returns.
    QStringList listed;
    QString selected;
    whenModal<TPreferencesDialogBaseForm>([&](TPreferencesDialogBaseForm &d) {
        for (int i = 0; i < d.LanguageComboBox->count(); ++i)
            listed << d.LanguageComboBox->itemText(i);
        selected = d.LanguageComboBox->currentText();
        QTest::mouseClick(d.OKButton, Qt::LeftButton);
    });
    form->actPreferences->trigger();
    // Two entries although the folder holds a third XML file, since notes.xml is not a language
    // index.
    EXPECT_EQ(listed, QStringList({QStringLiteral("English"), QStringLiteral("Testish")}));
    EXPECT_EQ(selected, QStringLiteral("Testish"));
    // OK stores the path inside the language folder, even though the user left the selection
    // alone. The path outside it is replaced.
    EXPECT_EQ(OrsenRegistry::ReadOrsenLanguageFile(),
              TLanguageManager::LanguageFolder() + QStringLiteral("/xx_trindex.xml"));
    EXPECT_EQ(form->actPreferences->text(), QStringLiteral("Xettings..."));
    EXPECT_EQ(probe.Translations, 1);
    EXPECT_EQ(form->ArtistLabel->text(), QStringLiteral("An artist"));
    EXPECT_EQ(form->TitleLabel->text(), QStringLiteral("A title"));
    EXPECT_EQ(form->RemixLabel->text(), QStringLiteral("A remix"));
}

TEST_F(PreferencesDialogTest, OnlyAPluginWithSettingsCanBeConfigured)
{
    const QString folder = TOrsenDataModule::PluginFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Sets fixed rights in place of those the process mask gave. The owner can write, which the
    // copying below needs; the group and others can read and enter the folder but not write to it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const QString &library :
         {QStringLiteral(ORSEN_TEST_PLUGIN_DBQUERY), QStringLiteral(ORSEN_TEST_PLUGIN_LYRICS)})
        ASSERT_TRUE(QFile::copy(library, folder + QLatin1Char('/') + QFileInfo(library).fileName()));
    // The plug-ins have to be in the folder before this call, and the dialog is opened after it so
    // that its list finds them loaded.
    module().LoadPlugins();
    // Opens the copy in the plug-in folder rather than the file it was copied from. The same path
    // gives the image already loaded by the module and so the same call counter; another file
    // would be loaded separately with a counter of its own.
    QLibrary library(folder + QLatin1Char('/') +
                     QFileInfo(QStringLiteral(ORSEN_TEST_PLUGIN_DBQUERY)).fileName());
    auto calls = reinterpret_cast<int (*)()>(library.resolve("OrsenTestPluginCalls"));
    ASSERT_NE(calls, nullptr);

    auto dialog = shownDialog();
    // Brings the list's page to the front, so that its rows have positions on the screen to click
    // on.
    dialog->PageControl1->setCurrentWidget(dialog->LanguageTabSheet);
    ASSERT_EQ(dialog->PluginListView->topLevelItemCount(), 2);
    QTreeWidgetItem *query = dialog->PluginListView->topLevelItem(0);
    QTreeWidgetItem *lyrics = dialog->PluginListView->topLevelItem(1);
    EXPECT_EQ(query->text(0), QStringLiteral("DatabaseQueryPlugin"));
    EXPECT_EQ(query->text(1), QStringLiteral("Calverin Design"));
    EXPECT_EQ(query->text(2), QStringLiteral("1.0"));
    EXPECT_EQ(lyrics->text(0), QStringLiteral("LyricsPlugin"));
    EXPECT_FALSE(dialog->ConfigureButton->isEnabled());

    // An item view receives its mouse events on the viewport, and visualItemRect gives positions
    // in the viewport's coordinates.
    auto clickRow = [&](QTreeWidgetItem *row) {
        QTest::mouseClick(dialog->PluginListView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          dialog->PluginListView->visualItemRect(row).center());
    };
    clickRow(lyrics);
    EXPECT_FALSE(dialog->ConfigureButton->isEnabled());
    clickRow(query);
    EXPECT_TRUE(dialog->ConfigureButton->isEnabled());
    // The counter is read just before the click and compared by difference, so calls made while
    // loading or listing the plug-ins do not matter.
    const int before = calls();
    QTest::mouseClick(dialog->ConfigureButton, Qt::LeftButton);
    EXPECT_EQ(calls() - before, 100);
    // The dialog is destroyed before the plug-ins are unloaded, so that nothing it holds can lead
    // into code that is gone.
    dialog.reset();
    module().UnloadPlugins();
}

TEST_F(PreferencesDialogTest, FileTypeBoxesAssociateAndGiveBack)
{
    // Another player already owns the type. The test has to find this very entry again after the
    // box is switched on and off.
    ASSERT_TRUE(
        zvtest::writeAll(mimeAppsList(), "[Default Applications]\naudio/mpeg=other-player.desktop\n"));
    {
        auto dialog = shownDialog();
        EXPECT_FALSE(dialog->FileTypeCheckBoxes[0]->isChecked());
        EXPECT_FALSE(dialog->FileTypeCheckBoxes[3]->isVisibleTo(dialog.get()));
        dialog->FileTypeCheckBoxes[0]->click();
        dialog->StoreSettings();
    }
    EXPECT_TRUE(zvtest::readAll(mimeAppsList()).contains("audio/mpeg=orsen.desktop"));
    {
        // This is a new dialog, so both the state of its box and the name of the former player
        // must come from outside the first one.
        auto dialog = shownDialog();
        EXPECT_TRUE(dialog->FileTypeCheckBoxes[0]->isChecked());
        dialog->FileTypeCheckBoxes[0]->click();
        dialog->StoreSettings();
    }
    EXPECT_TRUE(zvtest::readAll(mimeAppsList()).contains("audio/mpeg=other-player.desktop"));
    EXPECT_EQ(m_world.Count(TMessageKind::Error), 0);
}

TEST_F(PreferencesDialogTest, AFileTypeThatCannotBeWrittenIsReportedAndTheRestStored)
{
    // A folder where the list should be: no file can be saved there.
    ASSERT_TRUE(QDir().mkpath(mimeAppsList()));
    auto dialog = shownDialog();
    // Asks for an association that cannot be saved, together with an ordinary setting. The failure
    // of the first must not keep the second from being stored.
    dialog->FileTypeCheckBoxes[0]->click();
    dialog->ShowLinesCheckBox->click();
    // Read after the click, so the expected value does not depend on the default.
    const bool lines = dialog->ShowLinesCheckBox->isChecked();
    dialog->StoreSettings();
    // One failed save may be reported more than once; what counts is that there is an error and
    // that its text names the path.
    EXPECT_GE(m_world.Count(TMessageKind::Error), 1);
    EXPECT_TRUE(m_world.AllTexts().contains(mimeAppsList())) << m_world.AllTexts().toStdString();
    EXPECT_EQ(settings().ShowLines, lines);
}

TEST_F(PreferencesDialogTest, TheGeneralPageSaysWhenThereAreNoGlobalHotKeys)
{
    // Both dialogs stand on the same module and differ only in the flag, so the label's state can
    // have no other source.
    auto without = shownDialog(false);
    EXPECT_TRUE(without->HotKeysLabel->isVisibleTo(without.get()));
    EXPECT_EQ(without->HotKeysLabel->text(),
              QStringLiteral("Global hot keys are not available on this desktop."));
    auto with = shownDialog(true);
    EXPECT_FALSE(with->HotKeysLabel->isVisibleTo(with.get()));
    EXPECT_EQ(with->VersionLabel->text(), GetBuildText());
    // The list has one row for each picture type name, so the table of cases can use row 4 for
    // picture type 4.
    EXPECT_EQ(with->PictureTypeComboBox->count(), TAPICFrame::PictureTypeNames().size());
    EXPECT_EQ(with->windowTitle(), QStringLiteral("Settings"));
    // Qt reads a single "&" in a tab's text as the mark of a shortcut key; the doubled one is
    // shown as one "&".
    EXPECT_EQ(with->PageControl1->tabText(3), QStringLiteral("Playlist Manager && Filetypes"));
}

TEST_F(PreferencesDialogTest, BrowsePutsTheChosenPictureIntoTheEditBox)
{
    const QString picture = m_world.File(QStringLiteral("cover.jpg"));
    ASSERT_TRUE(zvtest::writeAll(picture, "jpg"));
    settings().UseOwnImage = false;
    auto dialog = shownDialog();
    // The button stays usable while the edit box is disabled, so the two cannot share one enabled
    // state.
    EXPECT_FALSE(dialog->OwnPictureEdit->isEnabled());
    EXPECT_TRUE(dialog->Button2->isEnabled());
    dialog->OwnPictureRadioButton->click();
    EXPECT_TRUE(dialog->OwnPictureEdit->isEnabled());
    // Registered before the click on the button, which blocks while the file dialog is open. The
    // edit box is found by the object name it has in Qt's own file dialog; a native one has no
    // such child.
    whenModal<QFileDialog>([&](QFileDialog &open) {
        EXPECT_EQ(open.windowTitle(), QStringLiteral("Select picture"));
        auto *name = open.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Typed at once: the dialog's completion works on each keystroke.
        name->setText(picture);
        // done() is public in QDialog but protected in QFileDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs and reports the chosen file.
        static_cast<QDialog &>(open).done(QDialog::Accepted);
    });
    dialog->Button2->click();
    EXPECT_EQ(dialog->OwnPictureEdit->text(), picture);
}

TEST_F(PreferencesDialogTest, TheUsersFormatSurvivesTheTranslationOfTheMemo)
{
    // The shipped section gives the memo lines of its own.
    const TFormItem *section = m_engine->Manager().FindForm(QStringLiteral("PreferencesDialogBaseForm"));
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(
        std::any_of(section->ControlsCollection.begin(), section->ControlsCollection.end(),
                    [](const TControlItem &c) { return c.ControlName == QLatin1String("NowPlayingMemo"); }));
    // The format has to be in the memo after the dialog has been translated; filling it in first
    // would leave the language file's lines there.
    settings().NowPlayingFormat = QStringLiteral("%title%\n%artist%");
    auto dialog = shownDialog();
    EXPECT_EQ(dialog->NowPlayingMemo->toPlainText(), QStringLiteral("%title%\n%artist%"));
}

} // namespace

namespace {

TEST_F(PreferencesDialogTest, TheHelpLinkSaysWhenTheHelpIsMissing)
{
    auto dialog = shownDialog();
    dialog->PageControl1->setCurrentWidget(dialog->AboutTabSheet);
    EXPECT_EQ(dialog->HelpLink->text(), QStringLiteral("View Orsen's Help"));
    // The test counts on there being no help file in this world. The click must then give exactly
    // one error, whose text names the file that was looked for.
    QTest::mouseClick(dialog->HelpLink, Qt::LeftButton);
    ASSERT_EQ(m_world.Count(TMessageKind::Error), 1);
    EXPECT_TRUE(m_world.Messages.back().text.contains(QStringLiteral("help/orsen.html")));
}

} // namespace

namespace {

TEST_F(PreferencesDialogTest, OkWithoutChangesKeepsEverySetting)
{
    settings().SetDefaults();
    // The round trip below is of interest only if the format has "\r\n" in it, so this is made
    // sure of first.
    ASSERT_TRUE(settings().NowPlayingFormat.contains(QStringLiteral("\r\n")));
    // Brings the engine to the default rate, so that an untouched dialog has no difference to
    // report.
    module().ReinitSound();
    const QByteArray before = OrsenSettingsStream::WriteBytes(settings());
    auto dialog = shownDialog();
    EXPECT_FALSE(dialog->NowPlayingMemo->toPlainText().contains(QLatin1Char('\r')));
    EXPECT_FALSE(dialog->SoundSettingsChanged());
    dialog->StoreSettings();
    // Compares all the bytes. The memo shows "a\r\nb" as "a\nb"; if that were stored as it stands,
    // the format would lose a character for each line break without the user having typed
    // anything.
    EXPECT_EQ(OrsenSettingsStream::WriteBytes(settings()), before);
}

} // namespace
