/*
 * Runs the main window's commands against a library database opened for the test.
 * LibraryCommandTest opens that library in SetUp, hands it to Main, and lets addStored create a
 * file, its tblDetail row and a list row that share one id, so a test can compare disk, database
 * and list after a command. A command blocks inside its modal window, so whenShown and
 * chooseFolder queue their answer on a timer and must be called before the command runs.
 * EventRecorder and ManagementOverLibrary register with program-wide objects and undo that in
 * their destructors, so their scope decides how long they take effect.
 */
#pragma once

// The command list over a library database: list rows that carry the ids of
// their library rows, answers for the folder browser, and the events the
// commands broadcast.

#include "CommandTestSupport.h"

#include "controls/FolderDialog.h"
#include "database/DatabaseTestSupport.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/EventManagerUnit.h"

#include "support/FollowingLibrary.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace commandtest {

// Every event broadcast while it lives, with the text of a TGeneralEventObject.
class EventRecorder : public IEventListener {
public:
    // m_name has its initializer run before this body, so the listener already has its name when
    // it is registered.
    EventRecorder() { EventManager().AddListener(this); }
    ~EventRecorder() override { EventManager().RemoveListener(m_name); }
    QString GetListenerName() const override { return m_name; }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        // Events and Texts grow together, so the same index in both describes one broadcast. A
        // null sender, or one of another type, adds an empty text rather than no entry.
        Events << event;
        auto *payload = qobject_cast<TGeneralEventObject *>(sender);
        Texts << (payload ? payload->Text : QString());
    }
    QList<int> Events;
    QStringList Texts;

private:
    // Listeners are removed by name, so each recorder needs a name of its own; with a shared one,
    // the end of one recorder could unregister another.
    QString m_name = QUuid::createUuid().toString();
};

// A management data module over a test library, handed out by the global object
// as the program's data modules are, until it goes.
class ManagementOverLibrary {
public:
    ManagementOverLibrary(TSqlConnection &db, const QString &tempFolder) : m_settings(tempFolder)
    {
        // The callbacks do nothing, so progress, termination and event processing requested by the
        // module have no effect on the test run.
        TManagementHost host;
        host.Base.PostProgress = [](const QString &) {};
        host.Base.Terminate = [](int) {};
        host.ProcessEvents = [] {};
        m_module = std::make_unique<TManagementDataModule>(db, m_settings, host);
        // The factory captures this and hands out a plain pointer to m_module, so it must not
        // outlive this object. CreateDataModules follows so that the global object takes its
        // modules from the new factory.
        ZvGlobal()->SetDataModuleFactory([this] { return std::make_unique<Modules>(m_module.get()); });
        ZvGlobal()->CreateDataModules();
    }
    ~ManagementOverLibrary()
    {
        // This body runs before the members are destroyed. The factory is replaced and the modules
        // are created again while m_module still exists, so the global object is not left with a
        // pointer to a freed module.
        ZvGlobal()->SetDataModuleFactory({});
        ZvGlobal()->CreateDataModules();
    }
    // The installed factory holds the address of this object, and the destructor resets global
    // state, so a copy would reset it a second time.
    ManagementOverLibrary(const ManagementOverLibrary &) = delete;
    ManagementOverLibrary &operator=(const ManagementOverLibrary &) = delete;

    TManagementDataModule &Module() { return *m_module; }

private:
    class Settings : public IManagementSettings {
    public:
        explicit Settings(const QString &folder) : m_folder(folder) {}
        bool GetDetectTags() override { return false; }
        QString GetFN2TTemplatePath() override { return QString(); }
        bool GetDBECopyRecToRel() override { return true; }
        int GetAddDBPicsAPICType() override { return 3; }
        // The result ends in a slash, so a file name can be appended directly: "/tmp/x" becomes
        // "/tmp/x/".
        QString GetTempFolder() override { return m_folder + QLatin1Char('/'); }

    private:
        QString m_folder;
    };
    class Modules : public IZvDataModules {
    public:
        // The pointer is borrowed; ManagementOverLibrary keeps the ownership in m_module.
        explicit Modules(TManagementDataModule *management) : m_management(management) {}
        TStandardDatabaseDataModule *Standard() override { return nullptr; }
        TManagementDataModule *Management() override { return m_management; }
        TAlbumDetailUpdateDataModule *AlbumDetail() override { return nullptr; }

    private:
        TManagementDataModule *m_management;
    };

    Settings m_settings;
    std::unique_ptr<TManagementDataModule> m_module;
};

class LibraryCommandTest : public CommandTest {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below use m_home and Main.
        CommandTest::SetUp();
        m_settings = std::make_unique<dbtest::FakeSettings>(m_home->path());
        Library =
            std::make_unique<TZelvarDataModule>(*m_settings, QString(), dbtest::recordingHost(m_recorder));
        // A fatal failure in SetUp makes the test framework skip the test body but still call
        // TearDown, which copes with the members that are still null.
        ASSERT_TRUE(Library->DBEConnection().IsOpen());
        Main->MainDataModule = Library.get();
        m_following = std::make_unique<zvtest::FollowingLibrary>(*Library);
        Main->FolderDialog = new TCLVFolderDialog(Main.get());
        // The inner insert runs first, since the id of the new collection is a value of the alias
        // row. m_volume then holds the alias id that addStored writes into its tblDetail rows.
        m_volume = insert(QStringLiteral("INSERT INTO tblAliases (collection_id, DisplayName) VALUES (?, ?)"),
                          {insert(QStringLiteral("INSERT INTO tblCollections (DisplayName) VALUES (?)"),
                                  {QStringLiteral("Music")}),
                           QStringLiteral("Disk")});
    }
    void TearDown() override
    {
        // The order goes from user to used: Main lets go of the library, the follower built on it
        // is destroyed, then the library itself. Library is declared before m_settings and
        // m_recorder, so plain member destruction would free those two while the library still
        // exists.
        Main->MainDataModule = nullptr;
        m_following.reset();
        Library.reset();
        CommandTest::TearDown();
    }

    // A file in the home folder with its library row and its list row.
    qint64 addStored(const QString &name, bool exists = true, bool selected = true)
    {
        // The library row is inserted first because the list row needs its id. It is inserted
        // whatever exists says; exists and selected only go on to addFile.
        const qint64 id =
            insert(QStringLiteral("INSERT INTO tblDetail (alias_id, path, filename) VALUES (?, ?, ?)"),
                   {m_volume, m_home->path(), name});
        addFile(name, ZvAudioType::MPEG, exists, selected, qint32(id));
        return id;
    }
    // "folder|name" of a row, empty when it is gone.
    QString location(qint64 id)
    {
        QSqlQuery q = Library->DBEConnection().NewQuery();
        // A failed query and a missing row both give an empty string. A row with path "/h" and
        // filename "a.mp3" gives "/h|a.mp3".
        if (!Library->DBEConnection().Run(
                q, QStringLiteral("SELECT path, filename FROM tblDetail WHERE id = ?"), {id}) ||
            !q.next())
            return QString();
        return q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    }
    qint64 rowCount()
    {
        return Library->DBEConnection().Scalar(QStringLiteral("SELECT count(*) FROM tblDetail")).toLongLong();
    }
    // The list's file names, top to bottom.
    QStringList listed() const
    {
        QStringList names;
        for (int r = 0; r < model()->rowCount(); ++r) {
            QString name;
            m_list->GetItemFileName(model()->index(r, 0), name);
            names << name;
        }
        return names;
    }

    // Runs the action on the next modal window of that type once it is shown.
    template <typename Form> static void whenShown(std::function<void(Form *)> action, int triesLeft = 200)
    {
        // Returns at once and polls from the event loop every 10 ms. With the default of 200
        // retries it gives up after roughly two seconds and records a failure naming the modal
        // window it found, with its text if that is a message box. A window of the right type that
        // is not yet visible counts as not found and is tried again.
        QTimer::singleShot(10, [action, triesLeft] {
            auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
            if (form && form->isVisible())
                action(form);
            else if (triesLeft > 0)
                whenShown<Form>(action, triesLeft - 1);
            else
                ADD_FAILURE() << "no window of the expected type: "
                              << (QApplication::activeModalWidget()
                                      ? QApplication::activeModalWidget()->metaObject()->className()
                                      : "none")
                              << (qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                                      ? qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                                            ->text()
                                            .toStdString()
                                      : std::string());
        });
    }

    // The next folder browser picks the folder and confirms it.
    static void chooseFolder(const QString &folder)
    {
        // The timer fires as soon as an event loop runs, which is meant to be the browser's own
        // modal loop. There is one try only, so no events may be processed between this call and
        // the command that opens the browser.
        QTimer::singleShot(0, [folder] {
            auto *browser = qobject_cast<TCLVFolderBrowser *>(QApplication::activeModalWidget());
            ASSERT_NE(browser, nullptr);
            ASSERT_TRUE(browser->SelectFolder(folder));
            QTest::mouseClick(browser->OKButton, Qt::LeftButton);
        });
    }

    std::unique_ptr<TZelvarDataModule> Library;

protected:
    qint64 insert(const QString &sql, const QVariantList &values)
    {
        // The values bind to the question marks in order. The check is non-fatal because the
        // framework's fatal assertions need a function returning void, so after a failure the
        // returned id means nothing.
        QSqlQuery q = Library->DBEConnection().NewQuery();
        EXPECT_TRUE(Library->DBEConnection().Run(q, sql, values))
            << Library->DBEConnection().LastError().toStdString();
        return q.lastInsertId().toLongLong();
    }
    qint64 m_volume = 0;

private:
    // The rows follow what the commands do to files, as in the program.
    std::unique_ptr<zvtest::FollowingLibrary> m_following;
    dbtest::Recorder m_recorder;
    std::unique_ptr<dbtest::FakeSettings> m_settings;
};

} // namespace commandtest
