// One title changed through the tag editor (save and Finish) and through the
// quick editor, on files as other programs tag them: every other frame, picture,
// comment and Vorbis comment reads back the same in TagLib, the audio does not
// move, and the library row keeps its other columns.
#include "tageditor/TagEditorWriteFixtures.h"
#include "tageditor/TagLibView.h"
#include "tageditor/wizard/WizardTestSupport.h"

#include "tageditor/core/QuickTagApply.h"

#include "controls/CLVMemo.h"

#include "foundation/helpers/QtPrinters.h"
#include "tagmodel/oggwma/OggTestFiles.h"

#include <QBuffer>
#include <QImage>
#include <QSqlRecord>

#include <functional>

namespace {

using namespace mp3fixture;
using wizardtest::WizardTest;

// The values step by 7 and wrap at a byte, so none repeats within 256 bytes: bytesOf(40, 3) gives
// 3, 10, 17 and so on up to 255, then 6. A cut, shifted or reordered copy of the binary data in
// PRIV and GEOB therefore differs from the original.
QByteArray bytesOf(int n, char seed)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(seed + i * 7));
    return b;
}

// Each seed gives a different colour, so two pictures that changed places would be noticed: seed 1
// fills with (40, 215, 1), seed 3 with (120, 135, 3). Keep seeds between 0 and 6, since seed * 40
// has to fit a colour channel.
QByteArray png(int seed)
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(qRgb(seed * 40, 255 - seed * 40, seed));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The frames both MP3 fixtures carry: text, user text, link, private, object and
// popularity frames, lyrics, a MusicMatch comment before the ordinary one, the
// quality comment and three pictures, two of them of type 0.
struct TFrameSpec {
    const char *Id;
    QByteArray Body;
};

// Gives frame bodies only; richTag puts the header of the wanted ID3v2 version before each. The
// two versions differ here in the year frame alone, TDRC for 2.4 and TYER for 2.3.
QList<TFrameSpec> richSpecs(bool v24)
{
    // Does duty both as the encoding byte for ISO-8859-1 and as the terminator between fields. It
    // has to be a QByteArray of explicit length, because appending a "\0" literal would add
    // nothing.
    const QByteArray nul(1, '\0');
    const auto text = [&](const char *s) { return nul + QByteArray(s); };
    // Encoding byte, three-letter language, description, zero, text. An empty description still
    // leaves its zero: comm("eng", "", "The real comment") starts with 00 'e' 'n' 'g' 00, and that
    // is what marks the ordinary comment.
    const auto comm = [&](const char *language, const char *description, const char *s) {
        return nul + QByteArray(language) + description + nul + s;
    };
    // Encoding byte, MIME type, zero, picture type, description, zero, picture data. The data runs
    // to the end of the frame, so zeros inside the PNG do no harm.
    const auto apic = [&](quint8 type, const char *description, const QByteArray &picture) {
        return nul + QByteArray("image/png") + nul + char(type) + description + nul + picture;
    };
    // Order matters: the MusicMatch comment stands before the ordinary one, so code that simply
    // takes the first COMM would pick the wrong frame. WOAR, PRIV and POPM have no encoding byte
    // in ID3v2, hence no leading zero. The POPM counter is given with its length of 4, as its
    // first three bytes are zeros.
    return {
        {"TIT2", text("Old title")},
        {"TPE1", text("Artist")},
        {"TALB", text("Album")},
        {v24 ? "TDRC" : "TYER", text("1999")},
        {"TRCK", text("03/12")},
        {"TCON", text("Rock")},
        {"TCOM", text("Composer")},
        {"COMM", comm("eng", "MusicMatch_Mood", "Calm")},
        {"COMM", comm("eng", "", "The real comment")},
        {"COMM", comm("XXX", "Zazov-OD_Preference", "Good copy")},
        {"TXXX", nul + QByteArray("MyKey") + nul + "My value"},
        {"WOAR", QByteArray("http://artist.test/")},
        {"PRIV", QByteArray("owner@example.test") + nul + bytesOf(40, 3)},
        {"GEOB", nul + QByteArray("application/octet-stream") + nul + "data.bin" + nul + "An object" + nul +
                     bytesOf(60, 5)},
        {"POPM", QByteArray("rater@example.test") + nul + char(196) + QByteArray("\0\0\0\x05", 4)},
        {"USLT", nul + QByteArray("eng") + nul + "La la la"},
        {"APIC", apic(0, "First other", png(1))},
        {"APIC", apic(0, "Second other", png(2))},
        {"APIC", apic(3, "Front", png(3))},
    };
}

// Puts together a whole ID3v2 tag: the ten-byte header, the frames of richSpecs and a run of zero
// padding.
QByteArray richTag(bool v24)
{
    QByteArray frames;
    for (const TFrameSpec &spec : richSpecs(v24)) {
        // ID3v2.4 stores frame sizes sync-safe, seven bits to a byte, while 2.3 uses plain 32-bit
        // numbers. A body of 200 bytes is 00 00 01 48 in 2.4 but 00 00 00 C8 in 2.3, so mixing
        // them up would misplace every frame after the first long one. The two zero bytes are the
        // frame flags.
        if (v24)
            frames += QByteArray(spec.Id) + syncSafe(quint32(spec.Body.size())) + QByteArray(2, '\0') + spec.Body;
        else
            frames += frame23(spec.Id, spec.Body);
    }
    const int padding = 512;
    // The tag size counts the frames and the padding but not the ten header bytes. The length 6 is
    // spelled out because the literal contains zeros at which QByteArray would otherwise stop.
    return QByteArray(v24 ? "ID3\x04\x00\x00" : "ID3\x03\x00\x00", 6) + syncSafe(quint32(frames.size() + padding)) +
           frames + QByteArray(padding, '\0');
}

QByteArray richMp3(bool v24)
{
    // The order is fixed by the formats: ID3v2 at the front, the audio, then the Lyrics3 block
    // directly before the ID3v1 block, which must be the last thing in the file. Title and artist
    // agree in both tags.
    return richTag(v24) + mpegFrames(60) + lyrics3("[00:01]Timed words") + id3v1("Old title", "Artist");
}

// As another common writer tags (2.4, UTF-8, every value ended by a zero): the
// comments of other programs before the one without description, a repeated
// artist and a recording year of "0000".
QByteArray foreignTag()
{
    // Unlike in richSpecs this is a terminator only; the encoding byte here is 3, UTF-8.
    const QByteArray nul(1, '\0');
    const auto text = [&](const char *s) { return QByteArray(1, '\3') + s + nul; };
    const auto comm = [&](const char *language, const char *description, const char *s) {
        return QByteArray(1, '\3') + language + description + nul + s + nul;
    };
    // The two TPE1 frames are kept apart by TALB, so the second is not simply the next frame. Four
    // comments with a description come before the plain "English comment".
    const QList<TFrameSpec> specs = {
        {"TIT2", text("Old title")},
        {"COMM", comm("eng", "MusicMatch_Mood", "Calm")},
        {"COMM", comm("XXX", "Zazov-OD_Preference", "Good copy")},
        {"COMM", comm("eng", "Songs-DB_Custom1", "custom one")},
        {"COMM", comm("eng", "iTunNORM", " 000002A4 00000291 00001C2B")},
        {"COMM", comm("eng", "", "English comment")},
        {"TPE1", text("piman")},
        {"TALB", text("Album")},
        {"TPE1", text("jzig")},
        {"TDRC", text("0000")},
    };
    QByteArray frames;
    for (const TFrameSpec &spec : specs)
        frames += QByteArray(spec.Id) + syncSafe(quint32(spec.Body.size())) + QByteArray(2, '\0') + spec.Body;
    return QByteArray("ID3\x04\x00\x00", 6) + syncSafe(quint32(frames.size() + 256)) + frames +
           QByteArray(256, '\0');
}

QByteArray foreignMp3()
{
    // No ID3v1 block at the end, which is why checkOnlyTheTitleChanged finds none in the original
    // and takes its separate path for this fixture.
    return foreignTag() + mpegFrames(60);
}

// Besides the usual fields there are two that a title edit has no business with, a ReplayGain
// value and a made-up name; both must come back word for word.
QByteArray oggWithOwnComments()
{
    oggtest::FileSpec spec;
    spec.entries = {"TITLE=Old title", "ARTIST=Artist",   "ALBUM=Album",
                    "DATE=1999",       "TRACKNUMBER=3",   "GENRE=Rock",
                    "REPLAYGAIN_TRACK_GAIN=-6.20 dB",     "MY_OWN_FIELD=kept as it is"};
    return oggtest::buildFile(spec);
}

// Chooses the comparison in checkOnlyTheTitleChanged: TagLib frames, Vorbis comments, or plain
// file bytes.
enum class TKind { Mpeg, Ogg, Wma };

// Bytes is a function, not a stored array, so the content is built when store() asks for it and
// not when the table is initialised.
struct TFixture {
    const char *Name;
    TKind Kind;
    std::function<QByteArray()> Bytes;
    // Its texts are written back in another encoding: values count, not bytes.
    bool ValuesOnly = false;
};

// Tests below pick entries by position, 0 for the 2.3 MP3 and 3 for the WMA file. Add new fixtures
// at the end or adjust those indexes.
const TFixture kFixtures[] = {
    {"v23.mp3", TKind::Mpeg, [] { return richMp3(false); }},
    {"v24.mp3", TKind::Mpeg, [] { return richMp3(true); }},
    {"own.ogg", TKind::Ogg, oggWithOwnComments},
    {"tagged.wma", TKind::Wma, editfixtures::wmaTaggedFile},
    {"foreign.mp3", TKind::Mpeg, foreignMp3, true},
};

// Columns a title change or a rewrite of the file changes of itself.
const QStringList kFollowTheTitle = {"title", "titlesortorder", "file_timestamp", "filesize"};

// The frames whose values differ, by TagLib's keys ("COMM:" the comment without
// description, "TPE1#2" a second artist frame).
QStringList changedValues(const taglibview::TMpegView &before, const taglibview::TMpegView &after)
{
    // Keys from both sides are joined, so a frame that was lost and one that was added are both
    // reported.
    QStringList keys = before.Frames.keys() + after.Frames.keys();
    keys.removeDuplicates();
    QStringList changed;
    // Presence is compared apart from the text; otherwise a frame with an empty value could come
    // or go unnoticed.
    for (const QString &key : keys)
        if (before.Frames.contains(key) != after.Frames.contains(key) || before.Text(key) != after.Text(key))
            changed << key;
    // Sorted so that the result can be compared with a literal list.
    changed.sort();
    return changed;
}

// Each test stores a file in the library, notes its row, edits it and compares. Where a column is
// expected to change, the new value is put into the noted row first, so that the final list of
// differences must be empty.
class RoundTripTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // TDTG is the tagging time of ID3v2.4. Such a frame written on saving would count as a
        // second change beside TIT2.
        settings().SetSaveTDTG(false);
    }

    // Writes the fixture and adds it to the library, since the row comparisons need a record. The
    // folder keeps the same fixture apart between uses. The checks are EXPECT because ASSERT can't
    // be used in a function that returns a value.
    QString store(const TFixture &fixture, const QString &folder)
    {
        const QString path = m_lib->home.file(QStringLiteral("music/%1/%2").arg(folder, QLatin1String(fixture.Name)));
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(zvtest::writeAll(path, fixture.Bytes()));
        EXPECT_TRUE(m_lib->module->AddFiles(1, {path}, false, false));
        return path;
    }

    // Reads every column under its own name, so a column added to the table later is compared
    // without a change here. Values become strings, which makes NULL and empty text equal. The map
    // is empty if the query fails or finds no row.
    QMap<QString, QString> row(const QString &path)
    {
        QMap<QString, QString> values;
        QSqlQuery q = m_lib->db().NewQuery();
        if (m_lib->db().Run(q, QStringLiteral("SELECT * FROM tblDetail WHERE id = ?"), {rowOf(path)}) && q.next()) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                values.insert(record.fieldName(i), record.value(i).toString());
        }
        return values;
    }

    // The columns that differ, leaving out those that follow the title.
    static QStringList changedColumns(const QMap<QString, QString> &before,
                                      const QMap<QString, QString> &after)
    {
        // Walks the columns of the first map only; a column absent from the second counts as
        // empty. An entry reads like "composer: Composer -> Typed on the MP3", so a failure shows
        // both values.
        QStringList changed;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!kFollowTheTitle.contains(it.key()) && after.value(it.key()) != it.value())
                changed << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value(), after.value(it.key()));
        return changed;
    }

    // One field typed on the edit page, then Finish.
    void editAndFinish(const QString &path, const char *code = "TITL",
                       const QString &text = QStringLiteral("New title"))
    {
        TTagEditorWizardDialog &dialog = open({path});
        toFirstFile();
        type(code, text);
        // With a single file open, going on from its page is already Finish, hence the accepted
        // result.
        next();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Dropped only after the result has been read, so that the next file in a loop starts with
        // a new dialog.
        m_dialog.reset();
    }

    // One field applied through the quick editor.
    void quickEdit(const QString &path, TQuickTagField field = TQuickTagField::Title,
                   const QString &text = QStringLiteral("New title"))
    {
        TQuickTagEdit edit;
        edit[field] = {text, 0, 0, true};
        // This writes the file; the library row is brought up to date by the separate refresh
        // below, which row() relies on afterwards.
        const TTagSideFileOutcome outcome = QuickTagApply(path, edit);
        // A failed ASSERT leaves only this function; the caller still goes on to its comparisons,
        // so more failures may follow from the first.
        ASSERT_TRUE(outcome.Ok()) << outcome.Error.toStdString();
        // As the quick editor does after its write.
        ASSERT_TRUE(m_lib->module->RefreshFileRecord(path, true).Done());
    }

    // Compares the edited file with the bytes it had before, then the row. rowBefore is taken by
    // value because the MPEG case may add an expected change to it.
    void checkOnlyTheTitleChanged(const TFixture &fixture, const QString &path, const QByteArray &bytes,
                                  QMap<QString, QString> rowBefore)
    {
        SCOPED_TRACE(fixture.Name);
        switch (fixture.Kind) {
        case TKind::Mpeg: {
            // TagLib reads from a path, so the earlier bytes are written out again beside the
            // library's music folder.
            QString original = m_lib->home.file(QStringLiteral("original.mp3"));
            ASSERT_TRUE(zvtest::writeAll(original, bytes));
            const taglibview::TMpegView before = taglibview::readMpeg(original);
            const taglibview::TMpegView after = taglibview::readMpeg(path);
            // The tag may come back in the other ID3v2 version: frame bodies count.
            if (fixture.ValuesOnly)
                EXPECT_EQ(changedValues(before, after), QStringList{"TIT2"});
            else
                EXPECT_EQ(taglibview::changedFrames(before, after, true), QStringList{"TIT2"});
            EXPECT_EQ(after.Text(QStringLiteral("TIT2")), QStringLiteral("New title"));
            // Audio and the Lyrics3 block between it and the ID3v1 block.
            EXPECT_EQ(after.AudioDigest, before.AudioDigest);
            EXPECT_EQ(after.V1Title, QStringLiteral("New title"));
            // Both editors save an ID3v1 block ("Save ID3 v1 tag"); a new one takes every field.
            if (!before.HasID3v1) {
                // Applies to foreign.mp3. There are no earlier ID3v1 values to compare with, so
                // the case ends here and only the row check follows.
                rowBefore.insert(QStringLiteral("tags"), QStringLiteral("3"));
                break;
            }
            EXPECT_EQ(after.V1Artist, before.V1Artist);
            EXPECT_EQ(after.V1Album, before.V1Album);
            EXPECT_EQ(after.V1Comment, before.V1Comment);
            EXPECT_EQ(after.V1Genre, before.V1Genre);
            EXPECT_EQ(after.V1Year, before.V1Year);
            EXPECT_EQ(after.V1Track, before.V1Track);
            break;
        }
        case TKind::Ogg: {
            QString original = m_lib->home.file(QStringLiteral("original.ogg"));
            ASSERT_TRUE(zvtest::writeAll(original, bytes));
            const taglibview::TOggView before = taglibview::readOgg(original);
            const taglibview::TOggView after = taglibview::readOgg(path);
            // Starting from all the old comments and replacing just TITLE means that a comment
            // lost, added or altered makes the whole map differ.
            QMap<QString, QStringList> expected = before.Comments;
            expected.insert(QStringLiteral("TITLE"), {QStringLiteral("New title")});
            EXPECT_EQ(after.Comments, expected);
            EXPECT_EQ(after.AudioPages, before.AudioPages);
            break;
        }
        case TKind::Wma:
            // Read only here: the file stays, the row takes the title.
            EXPECT_EQ(zvtest::readAll(path), bytes);
            break;
        }
        const QMap<QString, QString> rowAfter = row(path);
        // Needs its own check, because changedColumns leaves the title out.
        EXPECT_EQ(rowAfter.value(QStringLiteral("title")), QStringLiteral("New title"));
        EXPECT_EQ(changedColumns(rowBefore, rowAfter), QStringList());
    }

    void roundTrip(const TFixture &fixture, const QString &folder, const std::function<void(const QString &)> &edit)
    {
        const QString path = store(fixture, folder);
        // Read back from disk after the file was added to the library and before the edit, so only
        // what the edit does is measured. The row has to be noted before the edit for the same
        // reason.
        const QByteArray bytes = zvtest::readAll(path);
        const QMap<QString, QString> rowBefore = row(path);
        edit(path);
        checkOnlyTheTitleChanged(fixture, path, bytes, rowBefore);
    }
};

TEST_F(RoundTripTest, ATitleSavedThroughTheEditPageAndFinishChangesNothingElse)
{
    // The WMA file takes part here too: its bytes must stay as they were while its row receives
    // the new title.
    for (const TFixture &fixture : kFixtures)
        roundTrip(fixture, QStringLiteral("editor"), [this](const QString &path) { editAndFinish(path); });
}

TEST_F(RoundTripTest, ATitleAppliedThroughTheQuickEditorChangesNothingElse)
{
    for (const TFixture &fixture : kFixtures) {
        // The quick editor shows a WMA file's fields disabled and writes nothing.
        if (fixture.Kind != TKind::Wma)
            roundTrip(fixture, QStringLiteral("quick"), [this](const QString &path) { quickEdit(path); });
    }
}

TEST_F(RoundTripTest, AMixedSelectionPassedWithoutTypingKeepsBothRows)
{
    // The WMA file first: leaving its step stores it, so Finish refreshes its row.
    const QString wma = store(kFixtures[3], QStringLiteral("mixed"));
    const QString mp3 = store(kFixtures[0], QStringLiteral("mixed"));
    const QMap<QString, QString> mp3Before = row(mp3);
    const QMap<QString, QString> wmaBefore = row(wma);
    const QByteArray wmaBytes = zvtest::readAll(wma);
    // The row must hold these values from the start; if they were empty, losing them would not
    // show up at the end.
    ASSERT_EQ(wmaBefore.value(QStringLiteral("album")), QStringLiteral("Record"));
    ASSERT_EQ(wmaBefore.value(QStringLiteral("comment")), QStringLiteral("Liner note"));

    TTagEditorWizardDialog &dialog = open({wma, mp3});
    toFirstFile();
    // Leaves the WMA step with nothing typed. It must still be marked as processed, which the next
    // line checks by its position in the selection.
    next();
    EXPECT_TRUE(dialog.GetFileList()->GetProcessed(0));
    // Gives Finish a real change to write for the MP3, while the WMA file beside it has none.
    type("TCOM", QStringLiteral("Typed on the MP3"));
    next();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(zvtest::readAll(wma), wmaBytes);
    const QMap<QString, QString> mp3After = row(mp3);
    const QMap<QString, QString> wmaAfter = row(wma);
    EXPECT_EQ(mp3After.value(QStringLiteral("composer")), QStringLiteral("Typed on the MP3"));
    // The typed composer is the one difference allowed, so it goes into the expected row before
    // the comparison.
    QMap<QString, QString> mp3Expected = mp3Before;
    mp3Expected.insert(QStringLiteral("composer"), QStringLiteral("Typed on the MP3"));
    EXPECT_EQ(changedColumns(mp3Expected, mp3After), QStringList());
    // Nobody typed a title in this test, yet changedColumns would skip a changed one, so it is
    // compared directly.
    EXPECT_EQ(wmaAfter.value(QStringLiteral("title")), wmaBefore.value(QStringLiteral("title")));
    EXPECT_EQ(changedColumns(wmaBefore, wmaAfter), QStringList());
}

TEST_F(RoundTripTest, ACommentTypedInEitherEditorChangesTheCommentWithoutDescriptionOnly)
{
    // The same expectations run for both editors; the name appears in failure messages and in the
    // file name.
    const std::pair<const char *, std::function<void(const QString &)>> editors[] = {
        {"edit page", [this](const QString &path) { editAndFinish(path, "TCOMM", QStringLiteral("Typed")); }},
        {"quick editor",
         [this](const QString &path) { quickEdit(path, TQuickTagField::Comment, QStringLiteral("Typed")); }},
    };
    for (const auto &[name, edit] : editors) {
        SCOPED_TRACE(name);
        // Gives each editor its own file, for example "foreign edit page.mp3". The fixture made
        // below only points into this array, so it must outlive the call to store().
        const QByteArray fileName = "foreign " + QByteArray(name) + ".mp3";
        const QString path =
            store({fileName.constData(), TKind::Mpeg, foreignMp3, true}, QStringLiteral("comment"));
        const QMap<QString, QString> rowBefore = row(path);
        // Shows that the library passes over the four described comments and takes the plain one,
        // and that the first of the two artists is used. Without this starting point the row check
        // at the end would mean little.
        ASSERT_EQ(rowBefore.value(QStringLiteral("comment")), QStringLiteral("English comment"));
        ASSERT_EQ(rowBefore.value(QStringLiteral("artist")), QStringLiteral("piman"));
        const taglibview::TMpegView before = taglibview::readMpeg(path);
        edit(path);
        const taglibview::TMpegView after = taglibview::readMpeg(path);
        // The four comments with a description have keys of their own, so an editor that overwrote
        // the first COMM, or merged them, would fail here.
        EXPECT_EQ(changedValues(before, after), QStringList{"COMM:"});
        EXPECT_EQ(after.Text(QStringLiteral("COMM:")), QStringLiteral("Typed"));
        EXPECT_EQ(after.AudioDigest, before.AudioDigest);
        QMap<QString, QString> rowExpected = rowBefore;
        rowExpected.insert(QStringLiteral("comment"), QStringLiteral("Typed"));
        // With the ID3v1 block the editors add.
        rowExpected.insert(QStringLiteral("tags"), QStringLiteral("3"));
        EXPECT_EQ(changedColumns(rowExpected, row(path)), QStringList());
    }
}

TEST_F(RoundTripTest, WithLyrics3SavedTheTimedLyricsStayUnlessTheMemoIsEdited)
{
    // The fixture holds two different lyrics, "[00:01]Timed words" in Lyrics3 and "La la la" in
    // USLT. Both passes change the title; only the second touches the memo.
    for (const bool editMemo : {false, true}) {
        const QString path = store(kFixtures[0], editMemo ? QStringLiteral("memo") : QStringLiteral("title"));
        TTagEditorWizardDialog &dialog = open({path});
        // Switched on before Finish, so that the Lyrics3 block is part of what gets saved.
        dialog.Action(QStringLiteral("actSaveLyrics3"))->setChecked(true);
        toFirstFile();
        type("TITL", QStringLiteral("New title"));
        if (editMemo) {
            // Looked up by object name, so renaming the control breaks the test at the check that
            // follows.
            TCLVMemo *memo = dialog.EditPage()->findChild<TCLVMemo *>(QStringLiteral("ctrl_memo_zzTLYRI"));
            ASSERT_NE(memo, nullptr);
            memo->SetEditText(QStringLiteral("Typed words"));
        }
        next();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        m_dialog.reset();
        // The written file is read back with the program's own tag class, which gives both kinds
        // of lyrics.
        TMP3Object written;
        ASSERT_TRUE(written.LoadTags(path, true, true, true, false));
        SCOPED_TRACE(editMemo);
        // Left alone, each of the two lyrics keeps its own text, so the untimed words must not
        // replace the timed ones. Once the memo is edited, "Typed words" goes to both.
        EXPECT_EQ(written.GetLyrics3Lyrics().trimmed(),
                  editMemo ? QStringLiteral("Typed words") : QStringLiteral("[00:01]Timed words"));
        EXPECT_EQ(written.GetID32Title(), QStringLiteral("New title"));
        EXPECT_EQ(written.GetLyricsText(0), editMemo ? QStringLiteral("Typed words") : QStringLiteral("La la la"));
    }
}

} // namespace
