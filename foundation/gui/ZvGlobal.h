#pragma once

#include "foundation/core/FileOps.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class ICapitalizer;
class IOrsenPlayer3;
class TAbstractZvPlugin;
class TPluginManager;
class TRegZelvar;
class TTranslationEngine;
class TXPSorter;
// The database modules live in the database library, which builds on this one:
// they are only named here and made by a factory the program hands in.
class TStandardDatabaseDataModule;
class TManagementDataModule;
class TAlbumDetailUpdateDataModule;
class TZelvarDataModule;
class TGeneralDataModule;

// What the global object needs of the link to the player program.
class IZvPlayerLink {
public:
    virtual ~IZvPlayerLink() = default;
    // Whether a running player is held.
    virtual bool HasPlayer() const = 0;
    // The program's busy state, the one copy of it: kept while no player is held
    // and told to the player at once and after every registration, so that the
    // player leaves this client alone during long jobs. May throw when the player
    // answers with an error.
    virtual void SetBusy(bool busy) = 0;
    virtual bool IsBusy() const = 0;
    // Unregisters from the player and stops looking for one.
    virtual void Finalize() = 0;
    // The connected player's members; null while none is connected. Never connects.
    virtual IOrsenPlayer3 *ConnectedPlayer() { return nullptr; }
    // A file this program moved or renamed (whole paths): the player's entries and its playing
    // file follow it, so its next play finds the file. May throw as SetBusy.
    virtual void PlayerFileRenamed(const QString &oldName, const QString &newName)
    {
        (void)oldName, (void)newName;
    }
};

// What the main window offers the rest of the program through the global object;
// the main window sets these while it is built.
struct TMainWindowServices {
    // The library database's data module and the program's general data module.
    std::function<TZelvarDataModule *()> MainDataModule;
    std::function<TGeneralDataModule *()> GeneralDataModule;
    // Runs the refresh command of the database view.
    std::function<void()> RefreshDatabaseView;
    // Clears the management data module's batch lists.
    std::function<void()> ClearBatchLists;
    // Recomputes the album details of the files (full paths).
    std::function<void(const QStringList &files)> UpdateAlbumDetails;
    // The library's rows follow a file or folder the program moved, renamed or
    // trashed, whichever command did it: the change is in the record of file changes
    // (FileChangeRecord) when it is told.
    std::function<void(const FileOps::TFileChange &change)> FollowFileChange;
};

// The three shared data modules, owned as one set.
class IZvDataModules {
public:
    virtual ~IZvDataModules() = default;
    virtual TStandardDatabaseDataModule *Standard() = 0;
    virtual TManagementDataModule *Management() = 0;
    virtual TAlbumDetailUpdateDataModule *AlbumDetail() = 0;
};

// The global object's text accessors and the category each reads.
// clang-format off
#define ZV_GLOBAL_TEXT_ACCESSORS(X) \
    X(GetTagEditorText, "Tag Editor") \
    X(GetAddToDBWizardText, "AddToDBWizard") \
    X(GetMixTaggerText, "MixTaggerToolBaseForm") \
    X(GetCDDBWizardText, "CDDBW_BaseForm") \
    X(GetCDDBText, "CDDB") \
    X(GetCustomViewFrameText, "DBENewCustomViewFrame") \
    X(GetDatabaseViewText, "DBEViewBaseFrame") \
    X(GetMiscText, "Misc Strings") \
    X(GetSummaryText, "Summary") \
    X(GetMPEGAnalyzerText, "MPEGAnalyzerToolBaseForm") \
    X(GetRTWText, "RTW Strings") \
    X(GetFRWText, "FRW Strings") \
    X(GetFRWDialogText, "FRW Dialog Strings") \
    X(GetDBUpgradeText, "DBUpgrade") \
    X(GetMiniPlayerText, "MiniPlayer") \
    X(GetTagEditorStringsText, "Tag Editor Strings") \
    X(GetCustomViewText, "Custom View") \
    X(GetAlbumFrameText, "DBENewAlbumFrameFrame") \
    X(GetCustomViewCaptionText, "Custom View Captions") \
    X(GetGeneralWizardText, "General Wizard") \
    X(GetRatingText, "Ratings") \
    X(GetEmphasisText, "Emphasis") \
    X(GetFileFilterText, "File Filters") \
    X(GetCDWriteWizardText, "CDWriteWizard") \
    X(GetAlbumHandlingText, "AlbumHandling") \
    X(GetSetAlbumPictureText, "Set Album Picture") \
    X(GetAlbumContentsText, "ViewAlbumContentsForm") \
    X(GetSynchronizationText, "Synchronization") \
    X(GetSettingsDialogText, "SettingsDialog") \
    X(GetAddAudioCDText, "AddAudioCD") \
    X(GetMPEGAText, "MPEGAStrings") \
    X(GetSFVText, "SFVStrings") \
    X(GetReleaseTypeText, "Release Types")
// clang-format on

// The one application object of the main program: it owns the settings store,
// the natural sorter, the plug-in manager, the player link and the shared data
// modules, hands out translated texts by category, keeps a few program-wide
// states and offers small shared helpers. Reached through ZvGlobal().
class TZvGlobal {
public:
    TZvGlobal();
    ~TZvGlobal();
    TZvGlobal(const TZvGlobal &) = delete;
    TZvGlobal &operator=(const TZvGlobal &) = delete;

    // The program-wide instance. Create() makes it (and sets busy off and the
    // player link open); Destroy() frees it. Null outside that span.
    static TZvGlobal *Instance();
    static TZvGlobal *Create();
    static void Destroy();

    // --- texts of the active language file, one accessor per category (the
    // list above the class). Empty when no file is loaded or the file lacks the
    // category; throws EETE for a missing or empty number.
#define ZV_DECLARE_TEXT_ACCESSOR(accessor, category) QString accessor(int id);
    ZV_GLOBAL_TEXT_ACCESSORS(ZV_DECLARE_TEXT_ACCESSOR)
#undef ZV_DECLARE_TEXT_ACCESSOR
    // "TagNames": index is 0-based, the text is number index + 1.
    QString GetTagNameText(int index);

    // The program's shared engine, taken on first use.
    TTranslationEngine *GetTranslationEngine();

    TRegZelvar &Settings()
    {
        return *m_settings;
    }
    TPluginManager &PluginManager()
    {
        return *m_plugins;
    }
    QString PluginFolder() const
    {
        return m_pluginFolder;
    }
    TAbstractZvPlugin *GetPlugin(int index) const;
    int GetPluginCount() const;

    // --- data modules
    using DataModuleFactory = std::function<std::unique_ptr<IZvDataModules>()>;
    void SetDataModuleFactory(DataModuleFactory factory)
    {
        m_dataModuleFactory = std::move(factory);
    }
    // Makes the standard, management and album-detail modules (in this order,
    // through the factory); called while the main window is being built.
    void CreateDataModules();
    TStandardDatabaseDataModule *GetStandardDataModule() const;
    TManagementDataModule *GetManagementDataModule() const;
    TAlbumDetailUpdateDataModule *GetAlbumDetailDataModule() const;

    // The main window while its constructor runs.
    void SetMainForm(QWidget *form)
    {
        m_mainForm = form;
    }
    QWidget *MainFormUnderConstruction() const
    {
        return m_mainForm;
    }

    // --- the main window's services. Until the main window has set them each of
    // these writes a warning into the journal and does nothing (null results).
    void SetMainWindowServices(TMainWindowServices services)
    {
        m_mainWindow = std::move(services);
    }
    TZelvarDataModule *GetMainDataModule();
    TGeneralDataModule *GetGeneralDataModule();
    void RefreshDatabaseView();
    // Clears the batch lists; recomputes the album details of the files named
    // one per line (CR LF, LF or CR), when there is at least one; then handles the
    // pending events once.
    void UpdateAlbumsOfFiles(const QString &fileList);

    // --- player link and states
    // Takes ownership and hands the link the busy state; null leaves no link.
    void SetPlayerLink(std::unique_ptr<IZvPlayerLink> link);
    IZvPlayerLink *PlayerLink() const
    {
        return m_playerLink.get();
    }
    // The connected player; null without a link or a connected player. Never connects.
    IOrsenPlayer3 *GetPlayer() const
    {
        return m_playerLink ? m_playerLink->ConnectedPlayer() : nullptr;
    }
    // The program is inside a long job. While a link exists the state lives there
    // (it tells the player, now or once one registers); without one it is kept
    // here. A player error leaves the state as it was.
    void SetBusy(bool busy);
    bool IsBusy() const;
    // Closing finalises and drops the player link for good.
    void SetPlayerLinkClosed(bool closed);
    bool IsPlayerLinkClosed() const
    {
        return m_playerLinkClosed;
    }

    void SetStringsFileName(const QString &path)
    {
        m_stringsFile = path;
    }
    void SetResourcesFileName(const QString &path)
    {
        m_resourcesFile = path;
    }
    QString StringsFileName() const
    {
        return m_stringsFile;
    }
    QString ResourcesFileName() const
    {
        return m_resourcesFile;
    }
    // "mpega" for the native strings file, else "mpegager".
    QString GetMPEGReportStyleName() const;

    void SetMiniPlayerTimeMode(quint8 mode);
    quint8 GetMiniPlayerTimeMode();
    void SetTipIndex(int index)
    {
        m_tipIndex = index;
    }
    int TipIndex() const
    {
        return m_tipIndex;
    }
    // The file focused in the MPEG analyzer window, which sets it; a report link
    // that names a missing file plays this one.
    void SetFallbackPlayFile(const QString &fileName)
    {
        m_fallbackPlayFile = fileName;
    }
    QString FallbackPlayFile() const
    {
        return m_fallbackPlayFile;
    }

    // Writes "Use XP Sorting" (2 with natural sorting, else 0). Done at creation;
    // the start-up repeats it once the settings branch surely exists.
    void StoreSortingSetting();
    // Natural order when "Use XP Sorting" is 2, else case-sensitive locale order.
    int CompareFileNames(const QString &a, const QString &b);
    // The same rule, with the setting read once: for the many comparisons of a sort.
    std::function<int(const QString &, const QString &)> FileNameComparer();

    // --- display defaults
    QString UntitledAlbumText() const
    {
        return m_untitledAlbum;
    }
    QString UntitledArtistText() const
    {
        return m_untitledArtist;
    }
    QString UnnamedGenreText() const
    {
        return m_unnamedGenre;
    }
    QString VariousArtistsText() const
    {
        return m_variousArtists;
    }
    QString AlbumOrDefault(const QString &text) const;
    QString AlbumFromDisplay(const QString &text) const;
    QString ArtistOrDefault(const QString &text) const;
    QString ArtistFromDisplay(const QString &text) const;
    QString GenreOrDefault(const QString &text) const;
    QString GenreFromDisplay(const QString &text) const;

    // --- the capitalizer. The program's main() sets the factory before the
    // global object exists; the object makes its capitalizer when it is created
    // and, when it has none (freed with an earlier main window's data modules),
    // when the data modules are made.
    using CapitalizerFactory = std::function<std::unique_ptr<ICapitalizer>()>;
    static void SetCapitalizerFactory(CapitalizerFactory factory);
    // Null without a factory or after FreeCapitalizer.
    ICapitalizer *GetCapitalizer() const
    {
        return m_capitalizer.get();
    }
    // Replaces the capitalizer held (tests hand in their own).
    void SetCapitalizer(std::unique_ptr<ICapitalizer> capitalizer);
    // Frees it once the data modules its words came from are gone.
    void FreeCapitalizer();
    // The capitalizer's conversion; without one the text unchanged.
    QString ApplyCapitalizer(bool enabled, const QString &text) const;

    // --- helpers
    QString GetTempFolder();
    static QString GetDesktopFolder();
    void ClearCachedPictures();
    void DeleteLyricsCacheFiles();
    static QString ReplaceIllegalFileNameChars(const QString &name, const QString &replacement);
    static QString FormatFileSize(bool asFraction, qint64 bytes);
    static bool ShellOpen(const QString &file, const QString &parameters = QString());
    static QColor ShadeColor(const QColor &colour, double factor);
    static QImage ResizePicture(const QImage &source, bool pad, int maxHeight, int maxWidth, bool useGdi);
    static QString EscapeXML(const QString &text, bool escapeBackslash);
    static QString UnescapeXML(const QString &text);

private:
    // Passes a file this program moved or renamed on to the player; a failure is said.
    void tellPlayerOfMove(const QString &from, const QString &to);
    void followInLibrary(const FileOps::TFileChange &change);

    QString categoryText(const char *category, int id);
    void deleteInCache(const QStringList &patterns);

    std::unique_ptr<TXPSorter> m_sorter;
    std::unique_ptr<TPluginManager> m_plugins;
    QString m_pluginFolder;
    DataModuleFactory m_dataModuleFactory;
    std::unique_ptr<IZvDataModules> m_dataModules;
    const QString m_untitledAlbum = QStringLiteral("[Untitled Album]");
    const QString m_untitledArtist = QStringLiteral("[Untitled Artist]");
    const QString m_unnamedGenre = QStringLiteral("[Unnamned Genre]");
    const QString m_variousArtists = QStringLiteral("Various Artists");
    std::shared_ptr<TTranslationEngine> m_engine;
    std::unique_ptr<TRegZelvar> m_settings;
    std::unique_ptr<ICapitalizer> m_capitalizer;
    std::unique_ptr<IZvPlayerLink> m_playerLink;
    bool m_busy = false;
    bool m_playerLinkClosed = false;
    QString m_resourcesFile;
    QString m_stringsFile;
    quint8 m_miniPlayerTimeMode = 0;
    QWidget *m_mainForm = nullptr;
    TMainWindowServices m_mainWindow;
    int m_tipIndex = 0;
    QString m_fallbackPlayFile;
};

// The program's global object (null before TZvGlobal::Create and after Destroy).
inline TZvGlobal *ZvGlobal()
{
    return TZvGlobal::Instance();
}

// The global object's settings store, null while there is no global object.
inline TRegZelvar *ZvSettings()
{
    TZvGlobal *global = ZvGlobal();
    return global ? &global->Settings() : nullptr;
}
