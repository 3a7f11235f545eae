// The WMA attribute exports over real files: FFmpeg-encoded audio under attribute headers built
// byte by byte. Every store is checked against the bytes on disk, FFmpeg, TagLib and the tag
// model's own reader.
#include "WmaFixture.h"
#include "muvolta/muvolta.h"
#include "tagmodel/WMAAudioType.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <taglib/asffile.h>
#include <taglib/tag.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace wmatest;

namespace {

// Frees the whole chain, so a List must hold the head node. Nodes inserted behind the head hang on
// the same chain and need no release of their own. unique_ptr does not call this for null.
struct ListFree {
    void operator()(WmaTag *list) const { FreeAllWmaTagStructs(list); }
};
using List = std::unique_ptr<WmaTag, ListFree>;

QString nameOf(const WmaTag *node)
{
    return QString::fromUtf16(node->name);
}

QStringList namesOf(const WmaTag *list)
{
    QStringList names;
    for (; list; list = list->next)
        names << nameOf(list);
    return names;
}

// Gives the first node of that name, or null. The node still belongs to the list, so the pointer
// is good only as long as its List lives.
WmaTag *find(WmaTag *list, const QString &name)
{
    for (; list; list = list->next)
        if (nameOf(list) == name)
            return list;
    return nullptr;
}

QString textOf(const WmaTag *node)
{
    return QString::fromUtf16(static_cast<const char16_t *>(node->value));
}

// Copies eight bytes whatever the node's type, so for a 32-bit value such as WM/TrackNumber the
// bytes behind it have to be zero. The buffers are at least 300 bytes, which keeps the copy inside
// them.
quint64 numberOf(const WmaTag *node)
{
    quint64 n;
    std::memcpy(&n, node->value, 8);
    return n;
}

// Edits a node the way a caller does: new text in the existing buffer, then a new count. The
// buffer is not grown, so with 300 bytes the longest text that passes is 148 characters, as (148 +
// 1) * 2 = 298.
void setText(WmaTag *node, const QString &text)
{
    ASSERT_LT(qint64(text.size() + 1) * 2, node->valueSize);
    std::memcpy(node->value, text.utf16(), size_t(text.size() + 1) * 2);
    // For text the count is in UTF-16 units and includes the NUL.
    node->count = int32_t(text.size() + 1);
}

// Joins each record's message and detail text, so anyErrorContains can match a part of either one.
std::vector<std::string> errorTexts()
{
    std::vector<std::string> texts;
    for (ErrorRecord *r = GetError(); r; r = r->next)
        texts.push_back(std::string(r->message) + " | " + r->text);
    return texts;
}

bool anyErrorContains(const char *part)
{
    for (const std::string &t : errorTexts())
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

// Gives everything behind the ASF header, which is where the audio is. Its position may shift when
// the header grows, so the tests compare these bytes and not offsets.
QByteArray dataObjectOnward(const QByteArray &file)
{
    AsfParts parts;
    return splitAsf(file, parts) ? parts.rest : QByteArray();
}

// Reads the title through FFmpeg's demuxer alone. The bracketed texts keep a file that did not
// open apart from one without a title, and neither can equal an expected title.
QString ffmpegTitle(const QString &path)
{
    AVFormatContext *context = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close on
    // this path.
    if (avformat_open_input(&context, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return QStringLiteral("<not opened>");
    const AVDictionaryEntry *title = av_dict_get(context->metadata, "title", nullptr, 0);
    // The entry belongs to the context, so its text is copied before the close.
    const QString result = title ? QString::fromUtf8(title->value) : QStringLiteral("<no title>");
    avformat_close_input(&context);
    return result;
}

// The error list outlives a single test. It is cleared on both sides so that checks such as
// GetError() == nullptr see only what the test itself caused.
class WmaToolkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ClearError();
    }
    void TearDown() override { ClearError(); }
    QString make(const char *name, int paddingBytes)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        const QString failure = makeWma(path, paddingBytes);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return path;
    }
    // Takes ownership of the returned chain. A null result is passed on as an empty List, which
    // the tests check before they use it.
    static List read(const QString &path, bool translate = false)
    {
        return List(GetAllWmaTags(QFile::encodeName(path).constData(), translate));
    }
    QTemporaryDir m_dir;
};

TEST_F(WmaToolkit, ReadsEveryAttributeInHeaderOrderWithWholeValues)
{
    const QString path = make("a.wma", 500);
    List list = read(path);
    ASSERT_TRUE(list);
    EXPECT_EQ(namesOf(list.get()), QStringList({"Duration",
                                                "Bitrate",
                                                "FileSize",
                                                "Seekable",
                                                "Broadcast",
                                                "HasAudio",
                                                "HasVideo",
                                                "Title",
                                                "Author",
                                                "Copyright",
                                                "WM/AlbumTitle",
                                                "WM/Genre",
                                                "WM/EncodingTime",
                                                "WM/TrackNumber",
                                                "IsVBR",
                                                "WM/Lyrics",
                                                "WM/Picture",
                                                "WM/Composer",
                                                "WM/MediaClassPrimaryID",
                                                "WM/Publisher"}));
    int index = 0;
    for (WmaTag *n = list.get(); n; n = n->next, ++index) {
        EXPECT_EQ(n->index, index) << nameOf(n).toStdString();
        EXPECT_STREQ(n->fileName, QFile::encodeName(path).constData());
        EXPECT_GE(n->valueSize, 300);
        // Compares the whole buffer, not just the counted part. A fresh node has to match its copy
        // as read, or an untouched list would look edited.
        EXPECT_EQ(std::memcmp(n->value, n->valueAsRead, size_t(n->valueSize)), 0);
    }
    const WmaTag *title = find(list.get(), "Title");
    EXPECT_EQ(textOf(title), QStringLiteral("Old Title"));
    EXPECT_EQ(title->type, 1);
    // Nine letters and the NUL.
    EXPECT_EQ(title->count, 10);
    // An empty text counts its NUL, so storing it unchanged keeps it.
    EXPECT_EQ(find(list.get(), "Copyright")->count, 1);
    EXPECT_EQ(find(list.get(), "WM/Lyrics")->count, 1);
    const WmaTag *time = find(list.get(), "WM/EncodingTime");
    EXPECT_EQ(time->type, 2);
    // The value needs more than 32 bits; a reader that kept only the low half would give 5.
    EXPECT_EQ(numberOf(time), (quint64(1) << 40) + 5);
    EXPECT_EQ(numberOf(find(list.get(), "WM/TrackNumber")), 7u);
    EXPECT_EQ(find(list.get(), "IsVBR")->type, 3);
    const WmaTag *picture = find(list.get(), "WM/Picture");
    EXPECT_EQ(picture->type, 4);
    // For binary values the count is in bytes, unlike the count of a text.
    EXPECT_EQ(picture->count, int(wmatest::picture().size()));
    EXPECT_EQ(QByteArray(static_cast<const char *>(picture->value), picture->count), wmatest::picture());
    // The first three groups are little-endian in the file, so the bytes BC 7D 60 D1 read as
    // D1607DBC; the last eight bytes keep their order.
    EXPECT_EQ(textOf(find(list.get(), "WM/MediaClassPrimaryID")),
              QStringLiteral("{D1607DBC-6323-4695-9B7B-1B9A2A8E9D90}"));
    EXPECT_EQ(find(list.get(), "WM/Publisher")->languageIndex, 1);
    EXPECT_EQ(numberOf(find(list.get(), "FileSize")), quint64(QFileInfo(path).size()));
    EXPECT_EQ(*static_cast<const char *>(find(list.get(), "HasAudio")->value), 1);
    EXPECT_EQ(GetError(), nullptr);
}

TEST_F(WmaToolkit, TranslationKeepsOnlyAttributesWithId3Names)
{
    List list = read(make("t.wma", 0), true);
    ASSERT_TRUE(list);
    // Eleven of the twenty attributes remain. WM/Genre and WM/Lyrics are among those left out.
    EXPECT_EQ(namesOf(list.get()),
              QStringList({"ID3/TLEN", "ID3/TSIZ", "ID3/TIT2", "ID3/TPE1", "ID3/TCOP", "ID3/TALB", "ID3/TDEN",
                           "ID3/TRCK", "ID3/APIC", "ID3/TCOM", "ID3/TPUB"}));
    EXPECT_EQ(textOf(find(list.get(), "ID3/TPE1")), QStringLiteral("Singer"));
    // Indexes stay those of the untranslated list.
    EXPECT_EQ(find(list.get(), "ID3/TIT2")->index, 7);
}

TEST_F(WmaToolkit, StoringAnUnchangedListWritesNothing)
{
    const QString path = make("u.wma", 0);
    const QByteArray before = readAll(path);
    QFile file(path);
    // Setting the time three days back makes a rewrite visible even when it would produce the same
    // bytes.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();
    // The translated list lacks nine of the attributes and carries other names. Storing it must
    // not take the missing ones for deletions or the new names for changes.
    for (bool translate : {false, true}) {
        List list = read(path, translate);
        ASSERT_TRUE(list);
        // New nodes the caller never filled in are no change either.
        ASSERT_NE(InsertNewWmaAttribute(list.get(), u"WM/Picture", 4, 0, 0), nullptr);
        // A new node starts with a count of -1, which marks it as not filled in; a count of 0
        // would ask for a deletion.
        ASSERT_NE(InsertNewWmaAttribute(list.get(), u"WM/Mood", 1, 0, 0), nullptr);
        EXPECT_EQ(StoreAllWmaTags(list.get()), 1);
    }
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), old);
    EXPECT_EQ(GetError(), nullptr);
}

// The padding decides how a store reaches the disk. With room to spare the header is rewritten in
// place and the inode stays; with none the larger header needs a new file, which takes the old
// one's name and has another inode.
struct LayoutCase {
    const char *name;
    int padding;
    bool sameInode;
};

class WmaToolkitLayouts : public WmaToolkit, public ::testing::WithParamInterface<LayoutCase> {};

// Makes one edit, one deletion and one insertion in a single store, then checks the result from
// the file, from the caller's own list and through other readers. It runs once for each layout.
TEST_P(WmaToolkitLayouts, EditInsertAndDeleteLandExactly)
{
    const LayoutCase c = GetParam();
    const QString path = make(c.name, c.padding);
    const QByteArray before = readAll(path);
    struct stat statBefore {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &statBefore), 0);

    List list = read(path);
    ASSERT_TRUE(list);
    // 34 characters replace 9, so this text alone needs 50 more bytes in the header.
    setText(find(list.get(), "Title"), QStringLiteral("New Title, longer than the old one"));
    // A count of 0 deletes the attribute on the next store.
    find(list.get(), "WM/Genre")->count = 0;
    // Inserted behind WM/Publisher in the list, although the file will place it elsewhere, as the
    // order expected below shows.
    WmaTag *mood = InsertNewWmaAttribute(find(list.get(), "WM/Publisher"), u"WM/Mood", 1, 0, 0);
    ASSERT_NE(mood, nullptr);
    setText(mood, QStringLiteral("Calm"));
    // The streamed part is evaluated only when the assertion fails, so an empty error list does no
    // harm here.
    ASSERT_EQ(StoreAllWmaTags(list.get()), 1) << errorTexts().front();
    EXPECT_EQ(GetError(), nullptr);

    const QByteArray after = readAll(path);
    struct stat statAfter {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &statAfter), 0);
    EXPECT_EQ(statAfter.st_ino == statBefore.st_ino, c.sameInode);
    // In place, the padding has to absorb the difference to the byte, or the audio behind the
    // header would move.
    if (c.sameInode)
        EXPECT_EQ(after.size(), before.size());
    // Not one audio byte moved.
    EXPECT_EQ(QCryptographicHash::hash(dataObjectOnward(after), QCryptographicHash::Sha256),
              QCryptographicHash::hash(dataObjectOnward(before), QCryptographicHash::Sha256));

    List again = read(path);
    ASSERT_TRUE(again);
    // WM/Genre is gone. WM/Mood follows WM/Picture, at the end of the extended content attributes
    // and before those from the header extension, so a new attribute does not keep its place in
    // the caller's list.
    EXPECT_EQ(namesOf(again.get()), QStringList({"Duration",
                                                 "Bitrate",
                                                 "FileSize",
                                                 "Seekable",
                                                 "Broadcast",
                                                 "HasAudio",
                                                 "HasVideo",
                                                 "Title",
                                                 "Author",
                                                 "Copyright",
                                                 "WM/AlbumTitle",
                                                 "WM/EncodingTime",
                                                 "WM/TrackNumber",
                                                 "IsVBR",
                                                 "WM/Lyrics",
                                                 "WM/Picture",
                                                 "WM/Mood",
                                                 "WM/Composer",
                                                 "WM/MediaClassPrimaryID",
                                                 "WM/Publisher"}));
    EXPECT_EQ(textOf(find(again.get(), "Title")), QStringLiteral("New Title, longer than the old one"));
    EXPECT_EQ(textOf(find(again.get(), "WM/Mood")), QStringLiteral("Calm"));
    // The size recorded in the header has to follow the file's new length.
    EXPECT_EQ(numberOf(find(again.get(), "FileSize")), quint64(after.size()));
    // The other attributes kept their values, the empty texts included.
    List original = List(nullptr);
    {
        // The path now holds the edited file, so the earlier bytes go to a second file to be read
        // for comparison.
        const QString copy = m_dir.filePath(QStringLiteral("original.wma"));
        ASSERT_TRUE(writeAll(copy, before));
        original = read(copy);
    }
    // Title and FileSize are left out because this store may change them. Indexes are not compared
    // either: WM/EncodingTime moves from 12 to 11 when WM/Genre goes.
    for (const char *name :
         {"Author", "Copyright", "WM/AlbumTitle", "WM/EncodingTime", "WM/TrackNumber", "IsVBR", "WM/Lyrics",
          "WM/Picture", "WM/Composer", "WM/MediaClassPrimaryID", "WM/Publisher", "Duration", "Bitrate"}) {
        const WmaTag *a = find(original.get(), QString::fromLatin1(name));
        const WmaTag *b = find(again.get(), QString::fromLatin1(name));
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->count, b->count) << name;
        EXPECT_EQ(a->type, b->type) << name;
        EXPECT_EQ(a->languageIndex, b->languageIndex) << name;
        // 300 is the smallest buffer a node gets, so this stays in bounds and also covers the
        // bytes behind the counted value.
        EXPECT_EQ(std::memcmp(a->value, b->value, 300), 0) << name;
    }
    // The stream-level record stays in the file, out of the list.
    EXPECT_TRUE(after.contains(utf16(QStringLiteral("StreamOnly"))));

    // The nodes were renumbered and now read as stored: a second store writes nothing.
    EXPECT_EQ(mood->index, find(again.get(), "WM/Mood")->index);
    // Stays at 19, since one deletion and one insertion before it cancel out.
    EXPECT_EQ(find(list.get(), "WM/Publisher")->index, find(again.get(), "WM/Publisher")->index);
    EXPECT_EQ(StoreAllWmaTags(list.get()), 1);
    EXPECT_EQ(readAll(path), after);

    // Independent readers see the new title.
    EXPECT_EQ(ffmpegTitle(path), QStringLiteral("New Title, longer than the old one"));
    TagLib::ASF::File taglibFile(QFile::encodeName(path).constData());
    ASSERT_TRUE(taglibFile.isValid());
    EXPECT_EQ(QString::fromStdWString(taglibFile.tag()->title().toWString()),
              QStringLiteral("New Title, longer than the old one"));
    EXPECT_EQ(QString::fromStdWString(taglibFile.tag()->album().toWString()), QStringLiteral("Album"));
    // The deletion is seen from outside too, not just in the toolkit's own list.
    EXPECT_TRUE(taglibFile.tag()->genre().isEmpty());
    QFile device(path);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    TWMAAudioType wma;
    wma.ReadFromStream(&device, 0, false, path);
    EXPECT_TRUE(wma.Valid);
    EXPECT_EQ(wma.Title, QStringLiteral("New Title, longer than the old one"));
    EXPECT_EQ(wma.FileSize, after.size());
}

// 400 bytes of padding are enough for these edits, so that case stays in place; 0 forces the new
// file.
INSTANTIATE_TEST_SUITE_P(Layouts, WmaToolkitLayouts,
                         ::testing::Values(LayoutCase{"padded.wma", 400, true},
                                           LayoutCase{"tight.wma", 0, false}),
                         [](const auto &info) { return info.param.padding > 0 ? "Padded" : "NoPadding"; });

TEST_F(WmaToolkit, QwordsAreKeptAndWrittenWhole)
{
    const QString path = make("q.wma", 300);
    {
        // The first store changes a different attribute, so the 64-bit value has to come through a
        // rewrite it had no part in.
        List list = read(path);
        setText(find(list.get(), "WM/AlbumTitle"), QStringLiteral("Other"));
        ASSERT_EQ(StoreAllWmaTags(list.get()), 1);
    }
    {
        List list = read(path);
        WmaTag *time = find(list.get(), "WM/EncodingTime");
        EXPECT_EQ(numberOf(time), (quint64(1) << 40) + 5);
        // Only the high half changes: still a change.
        const quint64 changed = (quint64(3) << 40) + 5;
        // The low half stays 5, so a comparison of 32 bits would see no change and skip the write.
        std::memcpy(time->value, &changed, 8);
        ASSERT_EQ(StoreAllWmaTags(list.get()), 1);
    }
    List list = read(path);
    EXPECT_EQ(numberOf(find(list.get(), "WM/EncodingTime")), (quint64(3) << 40) + 5);
    EXPECT_EQ(textOf(find(list.get(), "WM/AlbumTitle")), QStringLiteral("Other"));
}

TEST_F(WmaToolkit, UnwritableNodesAreRecordedAndTheOthersWritten)
{
    const QString path = make("g.wma", 300);
    List list = read(path);
    // A GUID shows up as text in the list but cannot be stored from it, so this edit is recorded
    // and skipped.
    setText(find(list.get(), "WM/MediaClassPrimaryID"),
            QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    const quint64 bitrate = 1;
    std::memcpy(find(list.get(), "Bitrate")->value, &bitrate, 8);
    setText(find(list.get(), "Author"), QStringLiteral("Other Singer"));
    // Returns 1 although two nodes were refused. Unlike a node that does not match the file, an
    // unwritable one does not stop the store, so a caller learns of it only from the error list.
    EXPECT_EQ(StoreAllWmaTags(list.get()), 1);
    EXPECT_TRUE(anyErrorContains("Unsupported data type for SetAttribute (WM/MediaClassPrimaryID)"));
    EXPECT_TRUE(anyErrorContains("read-only attribute Bitrate"));
    List again = read(path);
    EXPECT_EQ(textOf(find(again.get(), "Author")), QStringLiteral("Other Singer"));
    EXPECT_EQ(textOf(find(again.get(), "WM/MediaClassPrimaryID")),
              QStringLiteral("{D1607DBC-6323-4695-9B7B-1B9A2A8E9D90}"));
    // The encoder's real rate is not fixed here; it is enough that the 1 did not get through.
    EXPECT_NE(numberOf(find(again.get(), "Bitrate")), 1u);
}

// A node that no longer matches the file stops the store before anything is written, even
// when nodes before it were fine.
TEST_F(WmaToolkit, AFailurePartWayWritesNothing)
{
    const QString path = make("f.wma", 300);
    const QByteArray before = readAll(path);
    List list = read(path);
    // A valid edit in front of the bad node; it must not reach the file on its own.
    setText(find(list.get(), "Title"), QStringLiteral("Never Written"));
    WmaTag *stale = find(list.get(), "WM/AlbumTitle");
    // The index now points at an attribute with another name, and that mismatch is what the store
    // has to notice.
    stale->index = 3; // "Seekable" in the file
    setText(stale, QStringLiteral("x"));
    EXPECT_EQ(StoreAllWmaTags(list.get()), 0);
    EXPECT_TRUE(anyErrorContains("Error when writing attributes"));
    EXPECT_TRUE(anyErrorContains("failed to modify an attribute"));
    EXPECT_EQ(readAll(path), before);
    // The nodes still hold what they held: a corrected retry writes both.
    stale->index = 10;
    ClearError();
    // The failed store must not have marked Title as stored. Otherwise this call would see no
    // change in it and leave the old title in the file.
    EXPECT_EQ(StoreAllWmaTags(list.get()), 1);
    List again = read(path);
    EXPECT_EQ(textOf(find(again.get(), "Title")), QStringLiteral("Never Written"));
    EXPECT_EQ(textOf(find(again.get(), "WM/AlbumTitle")), QStringLiteral("x"));
}

TEST_F(WmaToolkit, NewNodesAndBuffers)
{
    // A null list gives -1, apart from 0 for a failed store and 1 for success.
    EXPECT_EQ(FreeAllWmaTagStructs(nullptr), -1);
    EXPECT_EQ(StoreAllWmaTags(nullptr), -1);
    // With no list to join, the new node is the head of one of its own.
    WmaTag *first = InsertNewWmaAttribute(nullptr, u"WM/Text", 1, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, -1);
    EXPECT_EQ(first->index, MUVOLTA_WMA_NOT_IN_FILE);
    EXPECT_EQ(first->valueSize, 300);
    EXPECT_EQ(textOf(first), QString());
    WmaTag *second = InsertNewWmaAttribute(first, u"WM/Year", 1, 0, 0);
    // Goes directly behind the node it is given, ahead of the one inserted there earlier.
    WmaTag *between = InsertNewWmaAttribute(first, u"WM/Mood", 1, 0, 0);
    EXPECT_EQ(namesOf(first), QStringList({"WM/Text", "WM/Mood", "WM/Year"}));
    EXPECT_EQ(between->next, second);

    setText(between, QStringLiteral("kept"));
    // For this text node a request for 10 takes the buffer from 300 to 600 bytes, and the text has
    // to survive the move.
    EXPECT_EQ(ReallocWmaData(between, 10), 1);
    EXPECT_EQ(between->valueSize, 600);
    EXPECT_EQ(textOf(between), QStringLiteral("kept"));
    // As a binary node the same buffer gets exactly the 1000 asked for.
    between->type = 4;
    EXPECT_EQ(ReallocWmaData(between, 1000), 1);
    EXPECT_EQ(between->valueSize, 1000);
    EXPECT_EQ(textOf(between), QStringLiteral("kept"));

    // One character more than the 99 a name may have, so no node is made and the reason is
    // recorded.
    const std::u16string longName(100, u'x');
    EXPECT_EQ(InsertNewWmaAttribute(nullptr, longName.c_str(), 1, 0, 0), nullptr);
    EXPECT_TRUE(anyErrorContains("Error when adding new attribute"));
    // Frees the two nodes behind it as well, so neither may be used or freed after this.
    EXPECT_EQ(FreeAllWmaTagStructs(first), 1);
}

TEST_F(WmaToolkit, OverlongNamesStayInTheFileOutOfTheList)
{
    const QString path = m_dir.filePath(QStringLiteral("long.wma"));
    ASSERT_TRUE(makeWma(path, 200).isEmpty());
    // Rebuild with one more descriptor whose name has 120 characters.
    AsfParts parts;
    ASSERT_TRUE(splitAsf(readAll(path), parts));
    const QString longName(120, QLatin1Char('N'));
    // Swaps only the extended content object. The other objects and the audio stay as they were,
    // and assemble corrects the file size in the header.
    for (QByteArray &o : parts.objects)
        if (o.left(16) == extendedContentGuid())
            o = extendedContent({text(longName, QStringLiteral("v")),
                                 text(QStringLiteral("WM/Year"), QStringLiteral("1999"))});
    ASSERT_TRUE(writeAll(path, assemble(parts.objects, parts.rest)));
    List list = read(path);
    ASSERT_TRUE(list);
    EXPECT_FALSE(namesOf(list.get()).contains(longName));
    EXPECT_TRUE(anyErrorContains("longer than 99 characters"));
    // The hidden attribute comes before WM/Year in the file, so the edit also checks that leaving
    // it out of the list does not lead the store to the wrong attribute.
    setText(find(list.get(), "WM/Year"), QStringLiteral("2001"));
    ClearError();
    ASSERT_EQ(StoreAllWmaTags(list.get()), 1);
    const QByteArray after = readAll(path);
    // A store must carry over what the list could not show, instead of writing back only what the
    // caller saw.
    EXPECT_TRUE(after.contains(utf16(longName)));
    List again = read(path);
    EXPECT_EQ(textOf(find(again.get(), "WM/Year")), QStringLiteral("2001"));
}

// Damages one field at a time in a good file and expects the reader to refuse the whole file, with
// no partial list.
TEST_F(WmaToolkit, DamagedHeadersGiveNoListAndARecord)
{
    const QString path = make("m.wma", 100);
    const QByteArray good = readAll(path);
    const qint64 headerSize = qint64(qFromLittleEndian<quint64>(good.constData() + 16));
    // Each object starts with a 16-byte GUID and an 8-byte size, so the mutations find the size at
    // +16 and the entry count at +24 from these positions.
    const qint64 ecd = good.indexOf(extendedContentGuid());
    const qint64 meta = good.indexOf(metadataGuid());
    ASSERT_GT(ecd, 0);
    ASSERT_GT(meta, 0);
    // The lambdas refer to headerSize, ecd and meta above, which were measured on the good file
    // and hold for each fresh copy of it.
    struct Mutation {
        const char *what;
        std::function<void(QByteArray &)> apply;
    } const mutations[] = {
        {"cut inside the header", [&](QByteArray &f) { f.truncate(headerSize - 10); }},
        {"header size past the end",
         [](QByteArray &f) { qToLittleEndian<quint64>(quint64(f.size()) + 1, f.data() + 16); }},
        {"object size past the header",
         [&](QByteArray &f) { qToLittleEndian<quint64>(quint64(headerSize), f.data() + ecd + 16); }},
        {"object smaller than its own header",
         [&](QByteArray &f) { qToLittleEndian<quint64>(10, f.data() + ecd + 16); }},
        {"descriptor count beyond the bytes",
         [&](QByteArray &f) { qToLittleEndian<quint16>(500, f.data() + ecd + 24); }},
        {"record count beyond the bytes",
         [&](QByteArray &f) { qToLittleEndian<quint16>(900, f.data() + meta + 24); }},
        {"more objects declared than present",
         [](QByteArray &f) {
             // The header's object count is the 32-bit number at offset 24, right behind its GUID
             // and size. One more than present sends the reader past the last object.
             qToLittleEndian<quint32>(qFromLittleEndian<quint32>(f.constData() + 24) + 1, f.data() + 24);
         }},
        {"not an ASF file", [](QByteArray &f) { f[0] = 'X'; }},
    };
    for (const Mutation &m : mutations) {
        // Starts from the good bytes each time, so the damage does not add up from one case to the
        // next.
        QByteArray bad = good;
        m.apply(bad);
        ASSERT_TRUE(writeAll(path, bad));
        ClearError();
        EXPECT_EQ(GetAllWmaTags(QFile::encodeName(path).constData(), 0), nullptr) << m.what;
        EXPECT_TRUE(anyErrorContains("Error when getting tags from wma file")) << m.what;
    }
    ClearError();
    // A file that is not there takes the same way out: a null list and a record, here with its own
    // reason.
    EXPECT_EQ(GetAllWmaTags(QFile::encodeName(m_dir.filePath(QStringLiteral("missing.wma"))).constData(), 0),
              nullptr);
    EXPECT_TRUE(anyErrorContains("failed to open the wma file"));
}

} // namespace
