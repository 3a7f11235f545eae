// The album filter's condition: which parts go into the album list's condition
// and which into the file lists'.
#include "dbexplorer/core/AlbumFilterCondition.h"

#include <gtest/gtest.h>

namespace {

// Leaves the field part of Base at its defaults, so the cases below vary just the library, the
// release types and the picture choice.
TAlbumFilterChoice choice(const QString &library, QList<int> types, TAlbumFilterChoice::TPictures pictures)
{
    TAlbumFilterChoice c;
    c.Base.Library = library;
    c.ReleaseTypes = std::move(types);
    c.Pictures = pictures;
    return c;
}

} // namespace

// Builds two conditions from one choice. With false as second argument the result is for the album
// list and may test the picture; with true it is for file lists and leaves that part out.
TEST(AlbumFilterCondition, PartsForAlbumsAndForFileLists)
{
    using P = TAlbumFilterChoice;
    struct Case {
        const char *name;
        TAlbumFilterChoice choice;
        const char *albums;
        QVariantList albumValues;
        const char *files;
    };
    const QString lib = QStringLiteral("Lib");
    // Parts are joined one after another, and each join puts parentheses around both sides. With
    // all three, library and release types are joined first and that pair is then joined to the
    // picture test, hence the double parenthesis at the start. Release type 0 counts as chosen: an
    // empty list, not a zero, means no restriction.
    const Case cases[] = {
        {"nothing chosen", choice({}, {}, P::WithAndWithoutPictures), "", {}, ""},
        // "None" with a library: the library alone, plus the picture part for albums.
        {"None with a library",
         choice(lib, {}, P::WithAndWithoutPictures),
         "tblCollections.DisplayName=?",
         {lib},
         "tblCollections.DisplayName=?"},
        {"None, library, pictures only",
         choice(lib, {}, P::PicturesOnly),
         "(tblCollections.DisplayName=?) AND (tblPictures.picture IS NOT NULL)",
         {lib},
         "tblCollections.DisplayName=?"},
        {"no pictures only", choice({}, {}, P::NoPicturesOnly), "tblPictures.picture IS NULL", {}, ""},
        {"two release types",
         choice({}, {2, 5}, P::WithAndWithoutPictures),
         "tblDetail.ReleaseType IN (?, ?)",
         {2, 5},
         "tblDetail.ReleaseType IN (?, ?)"},
        {"every part",
         choice(lib, {0}, P::PicturesOnly),
         "((tblCollections.DisplayName=?) AND (tblDetail.ReleaseType IN (?))) AND (tblPictures.picture IS "
         "NOT NULL)",
         {lib, 0},
         "(tblCollections.DisplayName=?) AND (tblDetail.ReleaseType IN (?))"},
    };
    // The picture part binds no value, so it changes the fragment but adds nothing to albumValues.
    for (const Case &c : cases) {
        const TSqlCondition albums = AlbumFilterCondition(c.choice, false);
        const TSqlCondition files = AlbumFilterCondition(c.choice, true);
        EXPECT_EQ(albums.Fragment(), QString::fromUtf8(c.albums)) << c.name;
        EXPECT_EQ(albums.Values(), c.albumValues) << c.name;
        EXPECT_EQ(files.Fragment(), QString::fromUtf8(c.files)) << c.name;
        // Checked in every case, including those that ask for pictures, so the part cannot slip
        // into a file list.
        EXPECT_FALSE(files.Fragment().contains(QLatin1String("picture"))) << c.name;
    }
}

TEST(AlbumFilterCondition, FieldConditionFollowsTheLibraryAndPrecedesReleaseTypes)
{
    TAlbumFilterChoice c;
    c.Base.Library = QStringLiteral("Lib");
    c.Base.Column = QStringLiteral("artist");
    // Kind 2 is a text field, and ExactMatch is left unset, so the typed text is bound with a
    // wildcard at both ends.
    c.Base.Kind = 2;
    c.Base.Text = QStringLiteral("it's");
    c.ReleaseTypes = {1};
    const TSqlCondition where = AlbumFilterCondition(c, false);
    const QString text = where.Fragment();
    // The order matters beyond looks: placeholders are filled by position, so the parts must stand
    // in the same order as Lib, the pattern and 1 in the values.
    EXPECT_LT(text.indexOf(QLatin1String("DisplayName")), text.indexOf(QLatin1String("artist")));
    EXPECT_LT(text.indexOf(QLatin1String("artist")), text.indexOf(QLatin1String("ReleaseType")));
    // The typed text travels bound, quote and all.
    EXPECT_EQ(where.Values(), (QVariantList{QStringLiteral("Lib"), QStringLiteral("%it's%"), 1}));
}
