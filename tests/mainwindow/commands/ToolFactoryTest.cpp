// The tool factory's defaults and the playlist export through its dialog.

#include "CommandTestSupport.h"

#include "mainwindow/gui/DatabaseToolAdapters.h"
#include "mainwindow/gui/PlaylistExport.h"

#include "database/core/ITagUpdateManager.h"
#include "foundation/core/RegZelvar.h"

#include <QLineEdit>
#include <QTimer>

using namespace commandtest;

// Tells tools with a built-in creator from those that have to be set first, then checks how a
// replaced creator is undone. Messages must be empty at the end, so neither IsAvailable() nor the
// creators used here may report anything.
TEST_F(CommandTest, TheLibraryDialogsAreThereFromTheStartAndOtherToolsNot)
{
    TToolFactory &factory = ToolFactory();
    EXPECT_TRUE(factory.SelectVolume.IsAvailable());
    EXPECT_TRUE(factory.SynchronizeVolume.IsAvailable());
    EXPECT_TRUE(factory.RemapPath.IsAvailable());
    EXPECT_TRUE(factory.DatabaseManagement.IsAvailable());
    // Compares addresses, not contents: the factory must hand out the one shared manager rather
    // than a second object.
    EXPECT_EQ(&factory.TagUpdate(), &TagUpdateManager());
    EXPECT_TRUE(factory.AddToDatabase.IsAvailable());
    EXPECT_TRUE(factory.AddPictures.IsAvailable());
    EXPECT_FALSE(factory.TagEditor.IsAvailable());
    EXPECT_FALSE(factory.Settings.IsAvailable());
    EXPECT_FALSE(factory.TemplateDialog.IsAvailable());

    // Set, then back to the default by Reset or by an empty creator.
    factory.RemapPath.Set([](QWidget *) { return std::unique_ptr<IRemapPathTool>(); });
    // A creator that itself returns null still counts as set. Create() passes the null on without
    // the "not available yet" message, as the last check of this test confirms.
    EXPECT_EQ(factory.RemapPath.Create(nullptr), nullptr);
    // An empty creator does not make the tool unavailable when there is a default. It brings the
    // built-in dialog back, so the next Create() gives an object again.
    factory.RemapPath.Set({});
    EXPECT_NE(factory.RemapPath.Create(nullptr), nullptr);
    // Backup has no built-in creator, so after Reset() it must be unavailable again instead of
    // keeping the fake.
    factory.Backup.Set(fake<FakeTool<IToolWindow>, QWidget *>());
    factory.Reset();
    EXPECT_FALSE(factory.Backup.IsAvailable());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(CommandTest, ACreatorWithoutToolNamesItsCommandsCaption)
{
    EXPECT_EQ(ToolFactory().Backup.Caption(), QStringLiteral("Backup..."));
    EXPECT_EQ(ToolFactory().TagRemoveWizard.Caption(), QStringLiteral("Remove Tags Wizard"));
    EXPECT_EQ(ToolFactory().Backup.Create(nullptr), nullptr);
    // Without a settings tool the call returns Rejected, the same result as a cancelled dialog, so
    // the caller sees that nothing was accepted.
    EXPECT_EQ(ToolFactory().ExecuteSettingsAtPage(nullptr, 4), int(QDialog::Rejected));
    // Asking for a caption is silent. The two messages come from Backup.Create() and
    // ExecuteSettingsAtPage(), each naming the caption of its command.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Backup...: not available yet."),
                                    QStringLiteral("Settings...: not available yet.")}));
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0].Kind, TMessageKind::Information);
}

TEST_F(CommandTest, TheRemapToolGivesTheNewPathAfterOK)
{
    const std::unique_ptr<IRemapPathTool> tool = ToolFactory().RemapPath.Create(nullptr);
    ASSERT_NE(tool, nullptr);
    tool->SetMode(IRemapPathTool::RemapFileName);
    addFile(QStringLiteral("there.mp3"));
    // Execute() blocks in the dialog's own event loop, so the timer has to be queued before it.
    // The timer then fires inside that loop, when the dialog is the active modal widget and can be
    // filled in and accepted.
    QTimer::singleShot(0, [this] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("PathEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(path(QStringLiteral("there.mp3")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(tool->Execute(), int(QDialog::Accepted));
    // The path is read after the dialog has closed, so the tool must keep the text beyond
    // Execute().
    EXPECT_EQ(tool->NewPath(), path(QStringLiteral("there.mp3")));
}

namespace {

// Lives in the test and is reached by reference, because the fake dialog and its writer belong to
// the command and are gone by the time the results are checked.
struct ExportLog {
    QStringList Entries;
    QString SavedTo;
    bool FailSave = false;
    int Writers = 0;
};

class FakeWriter : public IPlaylistWriter {
public:
    explicit FakeWriter(ExportLog &log) : m_log(log) {}
    void ClearEntries() override { m_log.Entries.clear(); }
    void AddEntry(const QString &fileName, const QString &title, qint32 seconds) override
    {
        // Joins one entry into a single text to compare, such as "/m/a.mp3|First|61".
        m_log.Entries << QStringLiteral("%1|%2|%3").arg(fileName, title).arg(seconds);
    }
    void LoadFromFile(const QString &) override {}
    void SaveToFile(const QString &fileName) override
    {
        // Throws before SavedTo is set, so a failed save leaves no trace in the log except the
        // entries. The command has to catch the exception and show its text.
        if (m_log.FailSave)
            throw std::runtime_error("Cannot create file.");
        m_log.SavedTo = fileName;
    }

private:
    ExportLog &m_log;
};

// Plays the user of the export dialog. The command fills Choice(), Execute() copies that state
// into m_seen and lets m_user edit the choice in place, and the command then reads the same object
// again.
class FakeExportDialog : public IPlaylistExportDialog {
public:
    FakeExportDialog(ExportLog &log, TPlaylistExportChoice &seen,
                     std::function<int(TPlaylistExportChoice &)> user)
        : m_log(log), m_seen(seen), m_user(std::move(user))
    {
    }
    TPlaylistExportChoice &Choice() override { return m_choice; }
    int Execute() override
    {
        // The copy must come before m_user runs, otherwise the test would see the user's edits
        // instead of the values the command offered.
        m_seen = m_choice;
        return m_user(m_choice);
    }
    std::unique_ptr<IPlaylistWriter> CreateWriter() override
    {
        // The count shows whether the command asked for a writer at all, which a cancelled export
        // must not do.
        ++m_log.Writers;
        return std::make_unique<FakeWriter>(m_log);
    }

private:
    ExportLog &m_log;
    TPlaylistExportChoice &m_seen;
    std::function<int(TPlaylistExportChoice &)> m_user;
    TPlaylistExportChoice m_choice;
};

} // namespace

TEST_F(CommandTest, ThePlaylistExportStoresTheChoicesAndWritesTheSelection)
{
    ExportLog log;
    TPlaylistExportChoice seen;
    const QString folder = m_home->file(QStringLiteral("lists"));
    // Kept in a variable that the creator captures by reference. Assigning a new function later
    // changes how the next dialog behaves without setting the creator again.
    std::function<int(TPlaylistExportChoice &)> user = [&folder](TPlaylistExportChoice &choice) {
        choice.FileName = QStringLiteral("mix");
        choice.Folder = folder;
        // Type 2 decides the extension: the bare name "mix" is saved as "mix.bpl" in the chosen
        // folder.
        choice.TypeIndex = 2;
        choice.Extended = true;
        return int(QDialog::Accepted);
    };
    ToolFactory().PlaylistExport.Set(
        [&](QWidget *) { return std::make_unique<FakeExportDialog>(log, seen, user); });
    TRegZelvar &settings = ZvGlobal()->Settings();
    // The stored values differ from what the user picks, format 1 against 2 and "/old" against the
    // new folder. So the checks can tell what was offered from what was stored afterwards.
    settings.SetPlaylistExportRelative(true);
    settings.SetPlaylistExportFormat(1);
    settings.SetPlaylistExportLastPath(QStringLiteral("/old"));
    settings.SetPlaylistExportInfoFormat(QStringLiteral("Title"));

    TListItemData a;
    a.Path = QStringLiteral("/m/");
    a.FileName = QStringLiteral("a.mp3");
    a.Title = QStringLiteral("First");
    a.LengthSeconds = 61;
    // The copy keeps the path and the 61 seconds of the first row, which is why both expected
    // entries end in 61.
    TListItemData b = a;
    b.FileName = QStringLiteral("b.mp3");
    b.Title = QStringLiteral("Second");
    model()->AppendRow(a);
    model()->AppendRow(b);
    model()->AppendRow(a); // not selected
    // Selects all three rows and then takes row 2 out again, leaving rows 0 and 1. Exporting the
    // whole list instead would show as a third entry.
    m_list->SelectAll();
    m_tree->selectionModel()->select(model()->index(2, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);

    run("actExportPlaylist");
    EXPECT_TRUE(Messages.empty()) << texts().join(QLatin1Char('|')).toStdString();
    // The command leaves the file name empty and offers the full path of the first selected row as
    // DefaultName: "/m/" and "a.mp3" give "/m/a.mp3".
    EXPECT_EQ(seen.FileName, QString());
    EXPECT_TRUE(seen.Relative);
    EXPECT_FALSE(seen.Extended);
    EXPECT_EQ(seen.Folder, QStringLiteral("/old"));
    EXPECT_EQ(seen.TypeIndex, 1);
    EXPECT_EQ(seen.DefaultName, QStringLiteral("/m/a.mp3"));
    // The chosen folder has no closing slash and the name no extension. The command adds both.
    EXPECT_EQ(log.SavedTo, folder + QStringLiteral("/mix.bpl"));
    EXPECT_EQ(log.Entries,
              (QStringList{QStringLiteral("/m/a.mp3|First|61"), QStringLiteral("/m/b.mp3|Second|61")}));
    // The accepted choices replace the stored ones: format 1 becomes 2, and "/old" becomes the new
    // folder.
    EXPECT_EQ(settings.GetPlaylistExportFormat(), 2);
    EXPECT_TRUE(settings.GetPlaylistExportExtended());
    EXPECT_EQ(settings.GetPlaylistExportLastPath(), folder);

    // Cancel: no writer, the settings stay.
    user = [](TPlaylistExportChoice &choice) {
        // Changes the choice before cancelling, so a command that stored it regardless of the
        // result would leave format 0 behind.
        choice.TypeIndex = 0;
        return int(QDialog::Rejected);
    };
    run("actExportPlaylist");
    // Still one from the first run, since the cancelled dialog was not asked for a writer.
    EXPECT_EQ(log.Writers, 1);
    EXPECT_EQ(settings.GetPlaylistExportFormat(), 2);

    // A writer that cannot save is told.
    user = [](TPlaylistExportChoice &) { return int(QDialog::Accepted); };
    log.FailSave = true;
    run("actExportPlaylist");
    // One message in all, with the exception's own text, so the two runs before it stayed silent.
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Cannot create file.")});
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Kind, TMessageKind::Error);
}

// The creator only counts its calls. A count of zero proves that the command looks at the list
// before it asks for a dialog.
TEST_F(CommandTest, ExportingAnEmptyListSaysSoAndOpensNoDialog)
{
    int created = 0;
    ToolFactory().PlaylistExport.Set([&created](QWidget *) -> std::unique_ptr<IPlaylistExportDialog> {
        ++created;
        return nullptr;
    });
    run("actExportPlaylist");
    EXPECT_EQ(created, 0);
    EXPECT_EQ(texts(), QStringList{ZvGlobal()->GetMiscText(63)});
    EXPECT_EQ(PlaylistTypeExtension(0), QStringLiteral("m3u"));
    EXPECT_EQ(PlaylistTypeExtension(1), QStringLiteral("pls"));
    // Index 7 gives the same extension as index 0, so an unexpected stored number still leads to a
    // usable file name.
    EXPECT_EQ(PlaylistTypeExtension(7), QStringLiteral("m3u"));
}

namespace {

// The shape of the add-to-database wizard, as the adapter expects it.
class FakeWizardDialog : public QDialog {
public:
    // Logs "Create", while the constructor with the extra int is silent. The log therefore shows
    // which of the two ways the adapter took.
    explicit FakeWizardDialog(QWidget *owner) : QDialog(owner) { Calls << QStringLiteral("Create"); }
    static FakeWizardDialog *CreateWithFiles(QWidget *owner, const QStringList &files, const QString &folder)
    {
        // The 0 picks the silent constructor, so this path logs "CreateWithFiles" without a
        // "Create" before it.
        auto *dialog = new FakeWizardDialog(owner, 0);
        Calls << QStringLiteral("CreateWithFiles(%1,%2)").arg(files.join(QLatin1Char(';')), folder);
        return dialog;
    }
    // Logged so that the test can see when the adapter gives up the dialog it owns.
    ~FakeWizardDialog() override { Calls << QStringLiteral("Destroyed"); }
    FakeWizardDialog(QWidget *owner, int) : QDialog(owner) {}
    void SetFiles(const QStringList &files, const QString &folder, bool recurse)
    {
        Calls << QStringLiteral("SetFiles(%1,%2,%3)").arg(files.join(QLatin1Char(';')), folder).arg(recurse);
    }
    void SetLibraryId(int id) { Calls << QStringLiteral("SetLibraryId(%1)").arg(id); }
    void SetVolumeId(int id) { Calls << QStringLiteral("SetVolumeId(%1)").arg(id); }
    bool IsFinishing() const { return Finishing; }
    bool FilesWereAdded() const { return Added; }

    // Static because the adapter makes the dialog itself and shows the test only the tool's
    // interface. The values outlast each dialog, so the test clears the log first and puts the
    // flags back after use.
    static inline QStringList Calls;
    static inline bool Finishing = false;
    static inline bool Added = false;
};

} // namespace

TEST_F(CommandTest, TheAdaptersFitTheDatabaseDialogsThatComeLater)
{
    FakeWizardDialog::Calls.clear();
    // The creator chooses by the files it is given: an empty list leads to the plain constructor,
    // a filled one to CreateWithFiles().
    auto create = DatabaseTools::AddToDatabaseCreator<FakeWizardDialog>();
    {
        auto wizard = create(nullptr, QStringList(), QString());
        wizard->SetFiles({QStringLiteral("/a.mp3")}, QStringLiteral("/m"), true);
        wizard->SetLibraryId(2);
        wizard->SetVolumeId(-1);
        // Queued before Execute(), which blocks until the dialog closes. The accept then arrives
        // from within the dialog's event loop.
        QTimer::singleShot(0, [] {
            if (auto *dialog = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_EQ(wizard->Execute(), int(QDialog::Accepted));
        // An accepted dialog alone does not count as a change. Changed() turns true when
        // IsFinishing() or FilesWereAdded() does, and each is tried here with the other one false.
        EXPECT_FALSE(wizard->Changed());
        FakeWizardDialog::Finishing = true;
        EXPECT_TRUE(wizard->Changed());
        FakeWizardDialog::Finishing = false;
        // An add that stopped part-way changed the library too.
        FakeWizardDialog::Added = true;
        EXPECT_TRUE(wizard->Changed());
        FakeWizardDialog::Added = false;
    }
    // The returned tool is a temporary that dies at the end of this statement, so "Destroyed"
    // follows "CreateWithFiles" directly in the log.
    create(nullptr, {QStringLiteral("/b.mp3")}, QStringLiteral("/m"));
    EXPECT_EQ(FakeWizardDialog::Calls,
              (QStringList{QStringLiteral("Create"), QStringLiteral("SetFiles(/a.mp3,/m,1)"),
                           QStringLiteral("SetLibraryId(2)"), QStringLiteral("SetVolumeId(-1)"),
                           QStringLiteral("Destroyed"), QStringLiteral("CreateWithFiles(/b.mp3,/m)"),
                           QStringLiteral("Destroyed")}));

    // A dialog its owner freed first is not freed twice.
    auto owner = std::make_unique<QWidget>();
    auto dialog = DatabaseTools::DialogCreator<QDialog>()(owner.get());
    // Deleting the owner deletes its child dialog as well, while the adapter still exists.
    // Execute() must notice this and return Rejected instead of using the deleted dialog, and the
    // adapter's own end must not delete it again.
    owner.reset();
    EXPECT_EQ(dialog->Execute(), int(QDialog::Rejected));
}
