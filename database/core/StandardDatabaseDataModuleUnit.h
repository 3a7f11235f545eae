#pragma once

#include "DatabaseHost.h"
#include "SqlConnection.h"

#include <QString>
#include <QStringList>

// The user's standard database "zelvar2.mdb": the values the tag editors offer in
// their drop-down lists, the picture exclude words, linked applications and the
// capitalizer's word replacements.
class TStandardDatabaseDataModule {
public:
    static const QString ConnectionName; // "StandardConnection"
    static const QString FileName;       // "zelvar2.mdb"
    static const QString TemplateFileName; // "zelvar2.dat"

    // The remembered-value tables; their names come only from this list.
    enum class TLookupTable {
        Albums, AlbumSortNames, Artists, ArtistSortNames, Bands, Comments, Composers, Conductors, Copyrights,
        EncodedBy, FeaturedArtists, Genres, Lyricists, Moods, Preferences, Produced, Publishers, Remixes,
        SetSubtitles, Situations, SoftwareSettings, Studios, Subtitles, Tempos, Titles, TitleSortNames, Series,
    };
    static QString TableName(TLookupTable table);

    // Opens "zelvar2.mdb" of the data folder and upgrades it. An emptied file is made
    // again from the template. One that holds no tables or fails SQLite's check is put
    // to the user (host.AskChoice): it may be kept aside under a new name and a new one
    // made from the template. When it cannot be used, the message naming "(Main
    // Database)", the file and SQLite's reason is shown and nothing more is done: the
    // file stays as it is, the module unconnected, and its creator ends the program.
    explicit TStandardDatabaseDataModule(const QString &dataFolder, TDatabaseHost host = TDatabaseHost::Default());
    ~TStandardDatabaseDataModule();
    TStandardDatabaseDataModule(const TStandardDatabaseDataModule &) = delete;
    TStandardDatabaseDataModule &operator=(const TStandardDatabaseDataModule &) = delete;

    bool IsConnected() const { return m_connection.IsOpen(); }
    bool UpgradeSucceeded() const { return m_upgradeOk; }
    // The fatal message shown when the database could not be opened; empty otherwise.
    QString FailureText() const { return m_failureText; }
    TSqlConnection &ADOConnection() { return m_connection; }

    // A value already present (in any letter case) stays single and counts as
    // success; other failures are logged and give false.
    bool AddLookupValue(TLookupTable table, const QString &value);
    // Clears the list and fills it with the table's values in ascending order.
    bool ReadLookupValues(TLookupTable table, QStringList &list);

    bool AddAlbum(const QString &value) { return AddLookupValue(TLookupTable::Albums, value); }
    bool AddAlbumSortName(const QString &value) { return AddLookupValue(TLookupTable::AlbumSortNames, value); }
    bool AddArtist(const QString &value) { return AddLookupValue(TLookupTable::Artists, value); }
    bool AddArtistSortName(const QString &value) { return AddLookupValue(TLookupTable::ArtistSortNames, value); }
    bool AddBand(const QString &value) { return AddLookupValue(TLookupTable::Bands, value); }
    bool AddComposer(const QString &value) { return AddLookupValue(TLookupTable::Composers, value); }
    bool AddConductor(const QString &value) { return AddLookupValue(TLookupTable::Conductors, value); }
    bool AddCopyright(const QString &value) { return AddLookupValue(TLookupTable::Copyrights, value); }
    bool AddEncodedBy(const QString &value) { return AddLookupValue(TLookupTable::EncodedBy, value); }
    bool AddFeaturedArtist(const QString &value) { return AddLookupValue(TLookupTable::FeaturedArtists, value); }
    bool AddGenre(const QString &value) { return AddLookupValue(TLookupTable::Genres, value); }
    bool AddLyricist(const QString &value) { return AddLookupValue(TLookupTable::Lyricists, value); }
    bool AddMood(const QString &value) { return AddLookupValue(TLookupTable::Moods, value); }
    bool AddPreference(const QString &value) { return AddLookupValue(TLookupTable::Preferences, value); }
    bool AddProduced(const QString &value) { return AddLookupValue(TLookupTable::Produced, value); }
    bool AddPublisher(const QString &value) { return AddLookupValue(TLookupTable::Publishers, value); }
    bool AddRemix(const QString &value) { return AddLookupValue(TLookupTable::Remixes, value); }
    bool AddSetSubtitle(const QString &value) { return AddLookupValue(TLookupTable::SetSubtitles, value); }
    bool AddSituation(const QString &value) { return AddLookupValue(TLookupTable::Situations, value); }
    bool AddSoftwareSetting(const QString &value) { return AddLookupValue(TLookupTable::SoftwareSettings, value); }
    bool AddStudio(const QString &value) { return AddLookupValue(TLookupTable::Studios, value); }
    bool AddSubtitle(const QString &value) { return AddLookupValue(TLookupTable::Subtitles, value); }
    bool AddTempo(const QString &value) { return AddLookupValue(TLookupTable::Tempos, value); }
    bool AddTitle(const QString &value) { return AddLookupValue(TLookupTable::Titles, value); }
    bool AddTitleSortName(const QString &value) { return AddLookupValue(TLookupTable::TitleSortNames, value); }
    bool AddSeries(const QString &value) { return AddLookupValue(TLookupTable::Series, value); }

    bool GetAlbums(QStringList &list) { return ReadLookupValues(TLookupTable::Albums, list); }
    bool GetAlbumSortNames(QStringList &list) { return ReadLookupValues(TLookupTable::AlbumSortNames, list); }
    bool GetArtists(QStringList &list) { return ReadLookupValues(TLookupTable::Artists, list); }
    bool GetBands(QStringList &list) { return ReadLookupValues(TLookupTable::Bands, list); }
    bool GetComments(QStringList &list) { return ReadLookupValues(TLookupTable::Comments, list); }
    bool GetComposers(QStringList &list) { return ReadLookupValues(TLookupTable::Composers, list); }
    bool GetConductors(QStringList &list) { return ReadLookupValues(TLookupTable::Conductors, list); }
    bool GetCopyrights(QStringList &list) { return ReadLookupValues(TLookupTable::Copyrights, list); }
    bool GetEncodedByList(QStringList &list) { return ReadLookupValues(TLookupTable::EncodedBy, list); }
    bool GetFeaturedArtists(QStringList &list) { return ReadLookupValues(TLookupTable::FeaturedArtists, list); }
    bool GetGenres(QStringList &list) { return ReadLookupValues(TLookupTable::Genres, list); }
    bool GetLyricists(QStringList &list) { return ReadLookupValues(TLookupTable::Lyricists, list); }
    bool GetMoods(QStringList &list) { return ReadLookupValues(TLookupTable::Moods, list); }
    bool GetPreferences(QStringList &list) { return ReadLookupValues(TLookupTable::Preferences, list); }
    bool GetProducedList(QStringList &list) { return ReadLookupValues(TLookupTable::Produced, list); }
    bool GetPublishers(QStringList &list) { return ReadLookupValues(TLookupTable::Publishers, list); }
    bool GetRemixes(QStringList &list) { return ReadLookupValues(TLookupTable::Remixes, list); }
    bool GetSetSubtitles(QStringList &list) { return ReadLookupValues(TLookupTable::SetSubtitles, list); }
    bool GetSituations(QStringList &list) { return ReadLookupValues(TLookupTable::Situations, list); }
    bool GetSoftwareSettingsList(QStringList &list) { return ReadLookupValues(TLookupTable::SoftwareSettings, list); }
    bool GetStudios(QStringList &list) { return ReadLookupValues(TLookupTable::Studios, list); }
    bool GetSubtitles(QStringList &list) { return ReadLookupValues(TLookupTable::Subtitles, list); }
    bool GetTempos(QStringList &list) { return ReadLookupValues(TLookupTable::Tempos, list); }
    bool GetTitles(QStringList &list) { return ReadLookupValues(TLookupTable::Titles, list); }
    bool GetTitleSortNames(QStringList &list) { return ReadLookupValues(TLookupTable::TitleSortNames, list); }
    bool GetSeriesList(QStringList &list) { return ReadLookupValues(TLookupTable::Series, list); }

    // All genres in ascending order joined by CR LF, without trailing blanks or
    // line breaks; empty on failure.
    bool GetGenresText(QString &text);

    // The words, one per entry, kept as one row "word;word;...;".
    bool GetPictureExcludeWords(QStringList &words);
    // Replaces the row; the old words stay when writing the new ones fails.
    bool SetPictureExcludeWords(const QStringList &words);

private:
    // Which file lies at a name, as far as a change by another program shows.
    struct TFileIdentity {
        quint64 Inode = 0;
        qint64 Size = -1;
        qint64 ModifiedNs = 0;
        static TFileIdentity Of(const QString &file);
        bool operator==(const TFileIdentity &) const = default;
    };

    bool connect(const QString &file);
    // Opens and checks the file; empty when it can be used, else why not.
    QString openProblem(const QString &file);
    // Empty when done, else why not.
    QString remakeFromTemplate(const QString &file);
    // Empty when done (or another program did it meanwhile), else why not.
    QString keepAside(const QString &file, const QString &aside, const TFileIdentity &asked);
    void upgradeStandardDatabase();

    TDatabaseHost m_host;
    TSqlConnection m_connection;
    QString m_failureText;
    bool m_upgradeOk = false;
};
