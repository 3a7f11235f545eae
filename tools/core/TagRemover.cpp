/*
 * Removes whole tag kinds or single fields from MPEG and Ogg Vorbis files as a template asks. Run
 * turns the template into one set of instructions, then sends each file by its name to the MPEG or
 * the Ogg path. Single removals go through one table that maps a code to an action on a loaded tag
 * object; the MPEG path then writes only the kinds that are kept and whose rendered bytes changed.
 * A failure is logged and comes back as false, and Run names the failed files once after the loop.
 */
#include "TagRemover.h"
#include "TagDeleteManager.h"
#include "WorkFileGuard.h"

#include "RemoveTagsTemplate.h"
#include "TagBatchReport.h"
#include "TagToolsHost.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "platform/LoggerUnit.h"
#include "foundation/core/TagSideFileCommit.h"
#include "tagmodel/CacheHandler.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/TagModelServices.h"

#include <QFile>
#include <QHash>

namespace {

constexpr int kProgressTagRemoval = 3;

using TRemoveAction = void (*)(TMP3Object &);

// Code -> removal. "TCOMMD_2" and "UD_2" have none: files carry them, and they
// have never removed anything.
const QHash<QString, TRemoveAction> &rtwRemovals()
{
    // Built on the first call and kept for the life of the program. The lambdas capture nothing,
    // which is what lets them convert to the plain function pointers of TRemoveAction.
    static const QHash<QString, TRemoveAction> table = {
        // ID3v1: emptied fields; the year 0, genre 255 and no track mean "none".
        {QStringLiteral("TART_1"), [](TMP3Object &t) { t.SetID31Artist(QString()); }},
        {QStringLiteral("TITL_1"), [](TMP3Object &t) { t.SetID31Title(QString()); }},
        {QStringLiteral("TALB_1"), [](TMP3Object &t) { t.SetID31Album(QString()); }},
        {QStringLiteral("TYER_1"), [](TMP3Object &t) { t.SetID31Year(0); }},
        {QStringLiteral("TRCK_1"), [](TMP3Object &t) { t.SetID31Track(0, false); }},
        {QStringLiteral("TGEN_1"), [](TMP3Object &t) { t.SetID31GenreIndex(255); }},
        {QStringLiteral("TCOM_1"), [](TMP3Object &t) { t.SetID31Comment(QString()); }},
        // ID3v2
        {QStringLiteral("TALB_2"), [](TMP3Object &t) { t.ClearID32Album(); }},
        {QStringLiteral("TALBS_2"), [](TMP3Object &t) { t.ClearID32AlbumSortOrder(); }},
        {QStringLiteral("TART_2"), [](TMP3Object &t) { t.ClearID32Artist(); }},
        {QStringLiteral("TARTS_2"), [](TMP3Object &t) { t.ClearID32ArtistSortOrder(); }},
        {QStringLiteral("TAWP_2"), [](TMP3Object &t) { t.ClearID32ArtistURL(); }},
        {QStringLiteral("TPIC_2"), [](TMP3Object &t) { t.ClearPictures(); }},
        {QStringLiteral("TAFWP_2"), [](TMP3Object &t) { t.ClearID32AudioFileURL(); }},
        {QStringLiteral("TASWP_2"), [](TMP3Object &t) { t.ClearID32AudioSourceURL(); }},
        {QStringLiteral("TBAND_2"), [](TMP3Object &t) { t.ClearID32Band(); }},
        {QStringLiteral("TBPM_2"), [](TMP3Object &t) { t.ClearID32BPM(); }},
        {QStringLiteral("TCD_2"), [](TMP3Object &t) { t.ClearID32PartOfSet(); }},
        // The ordinary comments only: MusicMatch and Zazov-OD ones stay.
        {QStringLiteral("TCOM_2"), [](TMP3Object &t) { t.ClearComments(false); }},
        {QStringLiteral("TCOMMW_2"), [](TMP3Object &t) { t.ClearID32CommercialURL(); }},
        {QStringLiteral("TCOMP_2"), [](TMP3Object &t) { t.ClearID32Composer(); }},
        {QStringLiteral("TCOND_2"), [](TMP3Object &t) { t.ClearID32Conductor(); }},
        {QStringLiteral("TCGD_2"), [](TMP3Object &t) { t.ClearID32ContentGroup(); }},
        {QStringLiteral("TCOP_2"), [](TMP3Object &t) { t.ClearID32Copyright(); }},
        {QStringLiteral("TCWP_2"), [](TMP3Object &t) { t.ClearID32CopyrightURL(); }},
        {QStringLiteral("TENCB_2"), [](TMP3Object &t) { t.ClearID32EncodedBy(); }},
        {QStringLiteral("TENCD_2"), [](TMP3Object &t) { t.ClearID32EncodingTime(); }},
        {QStringLiteral("TFEA_2"), [](TMP3Object &t) { t.ClearID32FeaturedArtist(); }},
        {QStringLiteral("TFOWN_2"), [](TMP3Object &t) { t.ClearID32FileOwner(); }},
        {QStringLiteral("TGEN_2"), [](TMP3Object &t) { t.ClearID32Genre(); }},
        {QStringLiteral("TIK_2"), [](TMP3Object &t) { t.ClearID32InitialKey(); }},
        {QStringLiteral("TLAN_2"), [](TMP3Object &t) { t.ClearID32Language(); }},
        {QStringLiteral("TLYR_2"), [](TMP3Object &t) { t.ClearID32Lyricist(); }},
        {QStringLiteral("TMED_2"), [](TMP3Object &t) { t.ID32->TMED()->Present = false; }},
        {QStringLiteral("TMOOD_2"), [](TMP3Object &t) { t.ClearID32Mood(); }},
        {QStringLiteral("TMCDI_2"), [](TMP3Object &t) { t.ClearID32CDIdentifier(); }},
        {QStringLiteral("TMCL_2"), [](TMP3Object &t) { t.ClearID32MusicianCredits(); }},
        {QStringLiteral("OALB_2"), [](TMP3Object &t) { t.ClearID32OriginalAlbum(); }},
        {QStringLiteral("OART_2"), [](TMP3Object &t) { t.ClearID32OriginalArtist(); }},
        {QStringLiteral("OFN_2"), [](TMP3Object &t) { t.ClearID32OriginalFileName(); }},
        {QStringLiteral("OLY_2"), [](TMP3Object &t) { t.ClearID32OriginalLyricist(); }},
        {QStringLiteral("ORD_2"), [](TMP3Object &t) { t.ClearID32OriginalReleaseYear(); }},
        {QStringLiteral("PWP_2"), [](TMP3Object &t) { t.ClearID32PaymentURL(); }},
        {QStringLiteral("PRIV_2"), [](TMP3Object &t) { t.ClearPrivateFrames(); }},
        {QStringLiteral("PRN_2"), [](TMP3Object &t) { t.ClearID32Produced(); }},
        {QStringLiteral("PCL_2"), [](TMP3Object &t) { t.ClearID32InvolvedPeople(); }},
        {QStringLiteral("PUB_2"), [](TMP3Object &t) { t.ClearID32Publisher(); }},
        {QStringLiteral("RS_2"), [](TMP3Object &t) { t.ClearID32RadioStationName(); }},
        {QStringLiteral("RSO_2"), [](TMP3Object &t) { t.ClearID32RadioStationOwner(); }},
        {QStringLiteral("RSWP_2"), [](TMP3Object &t) { t.ClearID32RadioStationURL(); }},
        {QStringLiteral("RECD_2"), [](TMP3Object &t) { t.ClearID32Year(); }},
        {QStringLiteral("RELD_2"), [](TMP3Object &t) { t.ClearID32ReleaseYear(); }},
        {QStringLiteral("REM_2"), [](TMP3Object &t) { t.ClearID32Remix(); }},
        {QStringLiteral("SST_2"), [](TMP3Object &t) { t.ClearID32SetSubtitle(); }},
        {QStringLiteral("SS_2"), [](TMP3Object &t) { t.ClearID32EncoderSettings(); }},
        {QStringLiteral("STU_2"), [](TMP3Object &t) { t.ClearID32Location(); }},
        {QStringLiteral("SUB_2"), [](TMP3Object &t) { t.ClearID32Subtitle(); }},
        {QStringLiteral("TITL_2"), [](TMP3Object &t) { t.ClearID32Title(); }},
        {QStringLiteral("TSO_2"), [](TMP3Object &t) { t.ClearID32TitleSortOrder(); }},
        {QStringLiteral("TRCK_2"), [](TMP3Object &t) { t.ClearID32Track(); }},
        {QStringLiteral("ULT_2"), [](TMP3Object &t) { t.ClearLyricsFrames(); }},
        {QStringLiteral("UDTI_2"), [](TMP3Object &t) { t.ClearUserTextFrames(); }},
        {QStringLiteral("UDWL_2"), [](TMP3Object &t) { t.ClearUserURLFrames(); }},
        {QStringLiteral("SITU_2"), [](TMP3Object &t) { t.DeleteMusicMatchSituation(); }},
        {QStringLiteral("PREF_2"), [](TMP3Object &t) { t.DeleteMusicMatchPreference(); }},
        {QStringLiteral("TEMPO_2"), [](TMP3Object &t) { t.DeleteMusicMatchTempo(); }},
        {QStringLiteral("BIO_2"), [](TMP3Object &t) { t.DeleteMusicMatchBio(); }},
        {QStringLiteral("RELEASETYPE_2"), [](TMP3Object &t) { t.DeleteReleaseType(); }},
        {QStringLiteral("UNIQUEALBUMID_2"), [](TMP3Object &t) { t.DeleteAlbumID(); }},
        // Lyrics3
        {QStringLiteral("LYRICS_L"), [](TMP3Object &t) { t.ClearLyrics3Lyrics(); }},
        {QStringLiteral("TART_L"), [](TMP3Object &t) { t.SetLyrics3Artist(QString()); }},
        {QStringLiteral("TALB_L"), [](TMP3Object &t) { t.SetLyrics3Album(QString()); }},
        {QStringLiteral("TITL_L"), [](TMP3Object &t) { t.SetLyrics3Title(QString()); }},
        {QStringLiteral("TLYR_L"), [](TMP3Object &t) { t.SetLyrics3Author(QString()); }},
        {QStringLiteral("ADDINFO_L"), [](TMP3Object &t) { t.ClearLyrics3Info(); }},
        {QStringLiteral("LINKEDIMAGES_L"), [](TMP3Object &t) { t.ClearLyrics3Images(); }},
        // Ogg: the fields the Vorbis comments were copied into.
        {QStringLiteral("TITL_O"), [](TMP3Object &t) { t.SetID32Title(QString()); }},
        {QStringLiteral("REM_O"), [](TMP3Object &t) { t.SetID32Remix(QString()); }},
        {QStringLiteral("TALB_O"), [](TMP3Object &t) { t.SetID32Album(QString()); }},
        {QStringLiteral("TRCK_O"), [](TMP3Object &t) { t.SetID32TrackText(QString()); }},
        {QStringLiteral("TART_O"), [](TMP3Object &t) { t.SetID32Artist(QString()); }},
        {QStringLiteral("TPUB_O"), [](TMP3Object &t) { t.SetID32Publisher(QString()); }},
        {QStringLiteral("TCOM_O"), [](TMP3Object &t) { t.ClearComments(true); }},
        {QStringLiteral("TGEN_O"), [](TMP3Object &t) { t.SetID32Genre(QString()); }},
        {QStringLiteral("TRECY_O"), [](TMP3Object &t) { t.ClearID32Year(); }},
        {QStringLiteral("TSTU_O"), [](TMP3Object &t) { t.SetID32Location(QString()); }},
        {QStringLiteral("TCOP_O"), [](TMP3Object &t) { t.SetID32Copyright(QString()); }},
    };
    return table;
}

// Maps a template's tagfield name to its index in TRTWInstructions::Kinds. rtwRendered and the
// arrays in RemoveFromMPEG use the same numbers, so the order must stay the same in all of them.
// The match is case-sensitive: "id32" gives -1, and FromFile skips the item.
int rtwKindOfTagName(const QString &name)
{
    if (name == QLatin1String("ID31"))
        return 0;
    if (name == QLatin1String("ID32"))
        return 1;
    if (name == QLatin1String("L32"))
        return 2;
    if (name == QLatin1String("OGG"))
        return 3;
    return -1;
}

// The bytes a kind would be written as: equal bytes before and after the codes
// mean the codes found nothing to remove there.
QByteArray rtwRendered(TMP3Object &tag, int kind)
{
    try {
        switch (kind) {
        case 0:
            return tag.ID31->ToBytes();
        case 1:
            return tag.ID32->ToBytes(tag.WriteV24);
        default:
            return tag.Lyrics3->ToBytes();
        }
    } catch (const std::exception &) {
        // Unrenderable: treat as changed, so the write reports it.
        return QByteArrayLiteral("\x01unrenderable");
    }
}

// Serves both "alltags" and a whole Ogg kind. It works on the file by name, so these two cases
// load no tag object here.
bool rtwClearAllVorbisComments(const QString &fileName)
{
    QString error;
    if (TTagDeleteManager::ClearOggComments(fileName, true, &error))
        return true;
    Log(QStringLiteral("comments of %1 not removed: %2").arg(fileName, error), LogLevel::Error);
    return false;
}

} // namespace

// Turns the template into plain flags and code lists, so that the work on each file never goes
// back to the document. A kind that the template does not name, or names with an include other
// than 1, keeps Included false and is left alone.
TRTWInstructions TRTWInstructions::FromFile(const QString &templateFile)
{
    const TXMLTemplateType document = LoadRemoveTagsTemplate(templateFile);
    TRTWInstructions instructions;
    const TXMLTagfieldsType tagfields = document.GetTagfields();
    instructions.AllTags = tagfields.GetAlltags() == 1;
    // Kinds keeps its defaults here, because both removal paths test AllTags before they look at a
    // single kind.
    if (instructions.AllTags)
        return instructions;
    for (int i = 0; i < tagfields.Count(); ++i) {
        const TXMLTagfieldType item = tagfields.Item(i);
        const int kind = rtwKindOfTagName(item.GetName());
        if (kind < 0 || item.GetInclude() != 1)
            continue;
        TKind &k = instructions.Kinds[kind];
        k.Included = true;
        // The list is looked up by the kind's number, not by the item's position: an "L32" item
        // that comes first still reads list 2.
        const TXMLRTWFieldListType fields = document.GetFieldList(quint8(kind));
        k.Whole = fields.GetSwitch() == 1;
        // A kind named twice has its list read twice; without the clear its codes would stand
        // there twice.
        k.Codes.clear();
        if (k.Whole)
            continue;
        for (int f = 0; f < fields.Count(); ++f) {
            const TXMLRTWFieldType field = fields.Item(f);
            // Names are stored as written; one that has no entry in the removal table is passed
            // over later by RemoveCode.
            if (field.GetInclude() == 1)
                k.Codes << field.GetName();
        }
    }
    return instructions;
}

void TTagRemover::RemoveCode(TMP3Object &tag, const QString &code)
{
    // QHash::value gives a null pointer for a key that is not there, so an unknown code ends here
    // and no entry is added to the table.
    if (const TRemoveAction action = rtwRemovals().value(code))
        action(tag);
}

// Works in two stages: it first decides for ID3v1, ID3v2 and Lyrics3 whether the kind stays and
// whether its fields changed, then writes to the file. True is also the answer when there was
// nothing to write. The writes are separate steps, so a false may follow a step that has already
// reached the file.
bool TTagRemover::RemoveFromMPEG(const QString &fileName, const TRTWInstructions &instructions)
{
    Log(QStringLiteral("MPEG: ") + fileName, LogLevel::Info);
    TMP3Object tag(false, false, true);
    // The audio range is recorded, not read: big files cost no memory.
    if (!tag.LoadFile(fileName) || !tag.HasAudioBuffer) {
        Log(QStringLiteral("tags of %1 not removed: %2").arg(fileName, tag.LastError), LogLevel::Error);
        return false;
    }
    // The three arrays share the index of Kinds: what the file has, what is to remain, and what
    // the codes altered. A kind the file lacks starts with keep false, so it is neither edited nor
    // written below.
    const bool had[3] = {tag.HasID31Tag(), tag.HasID32Tag(), tag.HasLyrics3Tag()};
    bool keep[3] = {had[0], had[1], had[2]};
    bool changed[3] = {false, false, false};
    if (instructions.AllTags) {
        keep[0] = keep[1] = keep[2] = false;
    } else {
        // Stops before Kinds[3], which holds the Ogg instructions.
        for (int kind = 0; kind < 3; ++kind) {
            const TRTWInstructions::TKind &k = instructions.Kinds[kind];
            if (!k.Included || !keep[kind])
                continue;
            if (k.Whole) {
                keep[kind] = false;
                continue;
            }
            // Must be taken before the codes run, because they edit this same object in place.
            const QByteArray before = rtwRendered(tag, kind);
            for (const QString &code : k.Codes)
                RemoveCode(tag, code);
            // If TBPM_2 is the only code and both renderings match, changed[1] stays false and the
            // ID3v2 tag is not written.
            changed[kind] = rtwRendered(tag, kind) != before;
        }
    }
    // True only when a kind that the file has is to go. With ID3v1 and ID3v2 present and ID3v1
    // taken whole, had is {true, true, false} and keep {false, true, false}, so the first term is
    // true. With "alltags" on a file without tags all three terms are false, and the file is not
    // rewritten.
    const bool drops = (had[0] && !keep[0]) || (had[1] && !keep[1]) || (had[2] && !keep[2]);
    const auto failed = [&fileName](const QString &why) {
        Log(QStringLiteral("tags of %1 not removed: %2").arg(fileName, why), LogLevel::Error);
        return false;
    };
    // Whole kinds go first, the kept ones copied byte for byte; then only the
    // kinds whose fields changed are written, each into its own place, so a
    // kind the template leaves alone keeps every byte.
    if (drops) {
        // A separate object does the rewrite, so that tag still holds the edited fields which the
        // steps below write.
        TMP3Object rewrite(false, false, true);
        if (!rewrite.RewriteKeepingTags(fileName, keep[0], keep[1], keep[2]))
            return failed(rewrite.LastError);
    }
    // The false keeps ID3v1 out of this commit; that block has its own step next.
    if (keep[1] && changed[1]) {
        const TTagSideFileOutcome outcome = CommitTagSideFiles(tag, fileName, false);
        if (!outcome.Ok())
            return failed(outcome.Error);
    }
    // The edited block is saved from tag into a side file and committed from there by a second
    // object. Each object has its own LastError, so the reason must be taken from the one whose
    // call failed.
    if (keep[0] && changed[0]) {
        TWorkFileGuard side{NewTagSideFileName(QStringLiteral("ID31"))};
        TMP3Object writer(false, false, true);
        if (!tag.SaveID31ToFile(side.Name))
            return failed(tag.LastError);
        if (!writer.CommitID31File(fileName, side.Name))
            return failed(writer.LastError);
    }
    // Same two steps as for ID3v1, reached only when the writes before it succeeded.
    if (keep[2] && changed[2]) {
        TWorkFileGuard side{NewTagSideFileName(QStringLiteral("L3"))};
        TMP3Object writer(false, false, true);
        if (!tag.SaveLyrics3ToFile(side.Name))
            return failed(tag.LastError);
        if (!writer.CommitLyrics3File(fileName, side.Name))
            return failed(writer.LastError);
    }
    return true;
}

// Takes one of three ways: clear all comments by file name, do nothing because the template leaves
// Ogg out, or apply single codes to a loaded object and commit it. The codes change ID3v2 fields
// of the object, since these hold the Vorbis comments after loading.
bool TTagRemover::RemoveFromOgg(const QString &fileName, const TRTWInstructions &instructions)
{
    Log(QStringLiteral("OGG: ") + fileName, LogLevel::Info);
    if (instructions.AllTags)
        return rtwClearAllVorbisComments(fileName);
    const TRTWInstructions::TKind &ogg = instructions.Kinds[3];
    // Nothing asked for counts as success; a false would make Run list the file as not written.
    if (!ogg.Included)
        return true;
    if (ogg.Whole)
        return rtwClearAllVorbisComments(fileName);
    TMP3Object tag(false, false, true);
    // The object has to start from the file's own comments, because the default commit writes what
    // differs from them. The fields that the codes remove are then the difference.
    if (!tag.LoadTagsToWrite(fileName, true, true)) {
        Log(QStringLiteral("comments of %1 not removed: %2").arg(fileName, tag.LastError), LogLevel::Error);
        return false;
    }
    for (const QString &code : ogg.Codes)
        RemoveCode(tag, code);
    // Covers a replaced OggCommit as well as the default one: an exception becomes a failure of
    // this file, and Run goes on with the next.
    try {
        // A replacement also takes over the reporting: a false from it is returned without a log
        // line here.
        if (OggCommit)
            return OggCommit(tag, fileName);
        const TTagSideFileOutcome outcome = CommitTagSideFiles(tag, fileName, false);
        if (!outcome.Ok())
            Log(QStringLiteral("comments of %1 not removed: %2").arg(fileName, outcome.Error),
                LogLevel::Error);
        return outcome.Ok();
    } catch (const std::exception &e) {
        Log(QStringLiteral("comments of %1 not removed: %2").arg(fileName, QString::fromLocal8Bit(e.what())),
            LogLevel::Error);
        return false;
    }
}

QStringList TTagRemover::Run(const QStringList &files, const QString &templateFile)
{
    Log(QStringLiteral("DoRemoveTags"), LogLevel::Begin);
    // The closing line comes from a destructor, so it is also written when FromFile throws.
    struct TJournalEnd {
        ~TJournalEnd() { Log(QStringLiteral("DoRemoveTags"), LogLevel::End); }
    } journalEnd;
    // Read whole first: a broken template stops everything before a file changes.
    const TRTWInstructions instructions = TRTWInstructions::FromFile(templateFile);
    const TTagToolsHost &host = TagToolsHost();
    QStringList notWritten;
    {
        // The block ends the busy cursor and the progress scope before ReportFilesNotWritten is
        // called.
        TagModelServices::BusyCursor busy;
        TJobProgressScope progress(host.progress(), kProgressTagRemoval, false);
        progress->SetProgressRange(int(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString &fileName = files.at(i);
            Log(QStringLiteral("File: ") + fileName, LogLevel::Info);
            // Starts as true, so a file that is neither MPEG nor Ogg is not reported as failed.
            bool written = true;
            {
                // The inner block limits the pause to the work on this file; the player may go on
                // before the progress is updated.
                const TPlayerPauseScope pause(fileName);
                // Each file gets a fresh tag object.
                Log(QStringLiteral("Aggregates release"), LogLevel::Info);
                Log(QStringLiteral("Agg.Done"), LogLevel::Info);
                if (IsMPEGFileName(fileName))
                    written = RemoveFromMPEG(fileName, instructions);
                else if (IsOggFileName(fileName))
                    written = RemoveFromOgg(fileName, instructions);
            }
            if (!written)
                notWritten << fileName;
            Log(QStringLiteral("Update progress"), LogLevel::Info);
            progress->SetProgress(int(i), fileName);
            // Called after the file is finished and the pause has ended, so input handled here
            // falls between two files.
            host.processEvents();
        }
    }
    ReportFilesNotWritten(QStringLiteral("The tags of these files were not removed:"), notWritten);
    return notWritten;
}
