#pragma once

// The library of the file-adding tests (library 1 "Lib" with the volumes 1 and 2)
// behind the dialogs: the library module in the GUI context with the dialogs
// plugged in, the settings store and global object in the library's home, the
// English texts, the events and messages recorded, and helpers that act on the
// next modal window.

#include "database/gui/AddToDBWizard.h"
#include "database/gui/DatabaseGuiContext.h"
#include "database/gui/LibraryDialogs.h"
#include "database/libraryqueries/LibraryQueriesSupport.h"

#include "controls/FolderDialog.h"
#include "foundation/core/AccountSetup.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/AbstractWizard.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dialogtest {

// One broadcast as the listeners saw it.
struct Event {
    int number = -1;
    QString name;
    QString oldName;
    int id = 0;
    int icon = -1;
    int libraryId = -1;
};

class EventRecorder : public IEventListener {
public:
    EventRecorder() { EventManager().AddListener(this); }
    ~EventRecorder() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return QStringLiteral("DialogTestRecorder"); }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        Event e;
        e.number = event;
        if (auto *library = qobject_cast<TNewLibraryItem *>(sender)) {
            e.name = library->Name;
            e.oldName = library->OldName;
            e.id = library->LibraryId;
        } else if (auto *volume = qobject_cast<TNewVolumeItem *>(sender)) {
            e.name = volume->Name;
            e.oldName = volume->OldName;
            e.id = volume->VolumeId;
            e.icon = volume->IconIndex;
            e.libraryId = volume->LibraryId;
        }
        Events.append(e);
    }
    QList<Event> Events;
};

// An add-to-database wizard with no pages of its own: records the choices and
// the re-reads of the picture options its pages ask for.
class FakeAddToDBWizard : public TAbstractWizardDialog, public IAddToDBWizard {
public:
    FakeAddToDBWizard() { setObjectName(QStringLiteral("AddToDBWizardDialog")); }
    void FinishWizard() override {}

    int GetVolumeId() override { return Choices.isEmpty() ? -1 : Choices.last().second; }
    bool HasFiles() override { return Files; }
    bool IsLibraryVolumeChosen() override { return !Choices.isEmpty() && Choices.last().second != -1; }
    bool GetAvoidDuplicates() override { return false; }
    void SetLibraryVolume(int libraryId, int volumeId) override { Choices.append({libraryId, volumeId}); }
    void ReadPictureOptions() override { ++PictureOptionReads; }

    bool Files = true;
    QList<QPair<int, int>> Choices;
    int PictureOptionReads = 0;
};

// Runs the action on the modal window that opens next, once its own loop runs.
inline void onNextModal(const std::function<void(QWidget *)> &action)
{
    QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

// Answers the next message box with the button; the box's text goes to *text.
inline void answerNextBox(QMessageBox::StandardButton button, QString *text = nullptr)
{
    onNextModal([button, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr) << "no message box";
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

template <typename T> T *modalAs(QWidget *modal)
{
    auto *form = qobject_cast<T *>(modal);
    EXPECT_NE(form, nullptr) << "not the expected window: "
                             << (modal ? modal->objectName().toStdString() : "none");
    return form;
}

// Picks the folder in the next folder browser and confirms it.
inline void chooseFolder(const QString &folder)
{
    onNextModal([folder](QWidget *modal) {
        auto *browser = modalAs<TCLVFolderBrowser>(modal);
        ASSERT_TRUE(browser);
        ASSERT_TRUE(browser->SelectFolder(folder));
        QTest::mouseClick(browser->OKButton, Qt::LeftButton);
    });
}

// Picks the file in the next open dialog and confirms it (or cancels when the
// dialog would not take it, so a test never hangs in the dialog's loop).
inline void chooseFile(const QString &file)
{
    onNextModal([file](QWidget *modal) {
        auto *dialog = modalAs<QFileDialog>(modal);
        ASSERT_TRUE(dialog);
        dialog->setDirectory(QFileInfo(file).path());
        // The name field keeps an earlier choice while it has the focus.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(file).fileName());
        else
            dialog->selectFile(file);
        const bool taken = dialog->selectedFiles() == QStringList{file};
        EXPECT_TRUE(taken) << dialog->selectedFiles().join(QLatin1Char(',')).toStdString();
        if (taken)
            static_cast<QDialog *>(dialog)->accept(); // its own accept takes the selection
        else
            dialog->reject();
    });
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyStore::resetCache();
        TRegistryAccountManager::setErrorReporter([](const QString &) {});
        TRegistryAccountManager::ValidateAccount();
        TZvGlobal::Create();
        m_engine = TTranslationEngine::Create();
        m_engine->LoadLanguageFile(AppFolders::resourcesFolder() + QStringLiteral("/languages/english.etf"));
        ASSERT_TRUE(m_engine->IsLoaded()) << "build zv_resources first";

        TLibraryServices services = lib.data().LibraryServices();
        LibraryDialogs::Connect(services);
        lib.data().SetLibraryServices(services);
        DatabaseGuiContext().Main = &lib.data();
        DatabaseGuiContext().Management = lib.module.get();
        MessageService::setHandler([this](TMessageKind kind, const QString &, const QString &text) {
            Messages.append({kind, text});
        });
    }

    void TearDown() override
    {
        MessageService::setHandler({});
        DatabaseGuiContext() = TDatabaseGuiContext();
        m_engine.reset();
        TZvGlobal::Destroy();
        TRegistryAccountManager::setErrorReporter({});
        KeyStore::resetCache();
    }

    TRegZelvar &settings() { return ZvGlobal()->Settings(); }
    TSqlConnection &db() { return lib.db(); }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto &m : Messages)
            texts << m.second;
        return texts;
    }

    libraryqueries::Library lib;
    EventRecorder events;
    QList<QPair<TMessageKind, QString>> Messages;
    std::shared_ptr<TTranslationEngine> m_engine;
};

} // namespace dialogtest
