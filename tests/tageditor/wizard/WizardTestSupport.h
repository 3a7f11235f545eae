/*
 * Runs the wizard inside a test and acts on it as a user would. SetUp builds the library, the
 * global object and the data modules, mp3 makes the songs, open shows the dialog over them, and
 * next, back, cancel and type send it real Qt mouse and key events. A song meant to have a library
 * row has to be stored before open, which looks up the row ids. What the program says or asks
 * lands in Messages and Questions, and Answer is what each question gets back.
 */
#pragma once

// The tag editor dialog over a fresh library: the global object with the English
// texts and the three shared modules, generated MP3 copies stored in the library,
// messages and questions answered by the test.

#include "tageditor/gui/TagEditorAdjustWizardPageFrameUnit.h"
#include "tageditor/gui/TagEditorEditWizardPageFrameUnit.h"
#include "tageditor/gui/TagEditorTools.h"
#include "tageditor/gui/TagEditorWizardDialogUnit.h"
#include "tageditor/gui/TagEditorWizardWelcomePageFrameUnit.h"

#include "tageditor/TagEditorTestSupport.h"

#include "controls/CLVCombo.h"
#include "database/addfiles/AddFilesSupport.h"
#include "database/albumdetails/AlbumTestSupport.h"
#include "database/core/AlbumDetailUpdateDataModule.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"
#include "tagmodel/MP3Object.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace wizardtest {

// Lends out modules it does not own: the global object owns this wrapper, while the modules belong
// to the fixture and must outlive it.
class TModules : public IZvDataModules {
public:
    TModules(TStandardDatabaseDataModule *standard, TManagementDataModule *management,
             TAlbumDetailUpdateDataModule *albums)
        : m_standard(standard), m_management(management), m_albums(albums)
    {
    }
    TStandardDatabaseDataModule *Standard() override { return m_standard; }
    TManagementDataModule *Management() override { return m_management; }
    TAlbumDetailUpdateDataModule *AlbumDetail() override { return m_albums; }

private:
    TStandardDatabaseDataModule *m_standard;
    TManagementDataModule *m_management;
    TAlbumDetailUpdateDataModule *m_albums;
};

// Keeps the answer given at the time, so a test that changes Answer between two questions can
// still tell them apart. The field order matters to the braced append in SetUp.
struct TQuestion {
    QString Text;
    bool Answer = false;
};

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_lib = std::make_unique<addfiles::Library>();
        m_global.Start(m_lib->home.file(QStringLiteral("standard")), m_lib->rec);
        // A fatal assertion ends only the function it stands in, so SetUp checks here and stops
        // before it uses a half-started global object.
        ASSERT_FALSE(HasFatalFailure());
        TZvGlobal *global = ZvGlobal();
        TAlbumDetailServices services;
        services.Host = dbtest::recordingHost(m_lib->rec);
        services.TagWriter = &m_writer;
        m_albums = std::make_unique<TAlbumDetailUpdateDataModule>(m_lib->db(), *m_lib->module, services);
        // The lambda reads the three pointers when it is called, so m_albums has to be made before
        // CreateDataModules runs below.
        global->SetDataModuleFactory([this]() -> std::unique_ptr<IZvDataModules> {
            return std::make_unique<TModules>(m_global.Standard.get(), m_lib->module.get(), m_albums.get());
        });
        global->CreateDataModules();
        TMainWindowServices services2;
        services2.MainDataModule = [this] { return m_lib->zelvar.get(); };
        global->SetMainWindowServices(services2);

        MessageService::setHandler(
            [this](TMessageKind, const QString &, const QString &text) { Messages << text; });
        MessageService::setQuestionHandler([this](const QString &, const QString &text) {
            Questions.append({text, Answer});
            return Answer;
        });
        TagEditorTools().Reset();

        // A plain start: both pages shown, no automatic field changes.
        TRegZelvar &store = settings();
        // Set one by one because the tests count on them: toFirstFile needs both leading pages, or
        // its two clicks would end on another page.
        store.SetDoNotShowFirstPage(TRegZelvar::rootKey() + QStringLiteral("\\Wizards\\Dynamic"), false);
        store.SetDynamicSkipSecondStep(false);
        store.SetDynamicAutoIncTrack(false);
        store.SetDynamicGetOrgFilename(false);
        store.SetDynamicAutoSetSortOrder(false);
        store.SetDynamicAutoTotalTrack(false);
        store.SetDynamicSaveID31(true);
    }

    void TearDown() override
    {
        // The dialog goes first, while the modules it works with still stand. The global object
        // stops before the album module and the library it holds raw pointers to, and the library
        // goes last because the album module was built over its database. This also runs after a
        // SetUp that failed half-way.
        m_dialog.reset();
        TagEditorTools().Reset();
        MessageService::setHandler({});
        MessageService::setQuestionHandler({});
        m_global.Stop();
        m_albums.reset();
        m_lib.reset();
    }

    TRegZelvar &settings() { return ZvGlobal()->Settings(); }

    // A tagged MP3 file, stored in the library unless said; its path.
    QString mp3(const QString &name, const QByteArray &title, const QByteArray &track = "1/9",
                bool stored = true)
    {
        // The store below is checked with EXPECT, since the ASSERT macros cannot be used in a
        // function that returns a value.
        const QString path = m_lib->write(name, {"Artist", title, "Album", "1999", track});
        if (stored) {
            EXPECT_TRUE(m_lib->module->AddFiles(1, {path}, false, false));
        }
        return path;
    }
    // Finds the row by the bare file name without its folder, so names must be distinct within a
    // test. A file not in the library gives -1.
    int rowOf(const QString &path)
    {
        const QVariant id = m_lib->scalar(QStringLiteral("SELECT id FROM tblDetail WHERE filename = ?"),
                                          {QFileInfo(path).fileName()});
        return id.isValid() ? id.toInt() : -1;
    }
    QString rowText(const QString &path, const char *column)
    {
        // A column name cannot be bound as a parameter, so it is put into the SQL text; the id is
        // bound.
        return m_lib
            ->scalar(QStringLiteral("SELECT %1 FROM tblDetail WHERE id = ?").arg(QLatin1String(column)),
                     {rowOf(path)})
            .toString();
    }
    static QString fileTitle(const QString &path) { return tagedittest::fileTitle(path); }
    void makeReadOnly(const QString &path) { ASSERT_TRUE(m_protection.Protect(path)); }

    // The dialog as the command makes it, shown (not modally) and active.
    TTagEditorWizardDialog &open(const QStringList &files,
                                 int viewKind = TTagEditorWizardDialog::DatabaseView)
    {
        // The new dialog is made before reset deletes the former one, so on a second open both
        // exist for a moment.
        m_dialog.reset(TTagEditorWizardDialog::CreateForView(nullptr, viewKind));
        for (const QString &file : files)
            m_dialog->AddFile(file, rowOf(file));
        m_dialog->SetupFileSteps();
        m_dialog->show();
        QApplication::setActiveWindow(m_dialog.get());
        // setFocus in type gives a field the keyboard focus only in an active window, so wait for
        // that here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
        return *m_dialog;
    }
    // The click goes through the button's own event handling, so a disabled button ignores it.
    void next() { QTest::mouseClick(m_dialog->NextButton, Qt::LeftButton); }
    void back() { QTest::mouseClick(m_dialog->PreviousButton, Qt::LeftButton); }
    void cancel() { QTest::mouseClick(m_dialog->CancelButton, Qt::LeftButton); }
    // Welcome and adjust page passed: the first file's step.
    void toFirstFile()
    {
        next();
        next();
        // Pages count from 0: welcome 0, adjust 1, the first file 2.
        ASSERT_EQ(m_dialog->GetPageIndex(), 2);
    }

    // Null when the edit page has no such field; type checks for that before use.
    TCLVCombo *combo(const char *code)
    {
        return m_dialog->EditPage()->findChild<TCLVCombo *>(QStringLiteral("ctrl_cmb_zz") +
                                                            QLatin1String(code));
    }
    // Types into a text field of the edit page as the user does.
    void type(const char *code, const QString &text)
    {
        TCLVCombo *field = combo(code);
        ASSERT_NE(field, nullptr) << code;
        QLineEdit *line = field->Combo()->lineEdit();
        line->setFocus();
        // Selected first so that the typed keys replace the old text. An empty text sends no key
        // and leaves the old one in place.
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    template <class TContainer> TContainer *container(const char *code)
    {
        // Null both when there is no container for the code and when it is of another class than
        // asked.
        return dynamic_cast<TContainer *>(m_dialog->EditPage()->FindContainer(QLatin1String(code)));
    }

    // Members are destroyed in reverse order, so m_writer stands before m_albums, which is given a
    // pointer to it.
    std::unique_ptr<addfiles::Library> m_lib;
    tagedittest::TGlobalFixture m_global;
    tagedittest::TWriteProtection m_protection;
    albumtest::RecordingWriter m_writer;
    std::unique_ptr<TAlbumDetailUpdateDataModule> m_albums;
    std::unique_ptr<TTagEditorWizardDialog> m_dialog;
    QStringList Messages;
    QList<TQuestion> Questions;
    // Read anew at each question: set it before the click that leads to one.
    bool Answer = true;
};

} // namespace wizardtest
