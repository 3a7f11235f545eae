/*
 * These tests check the cells of the list as drawn, as described by the list's look queries, and
 * as clicked. The fixture builds a list with five known columns, and each test adds rows, then
 * either grabs the viewport as an image and counts matching pixels, or asks for a cell's colours
 * and font. Clicks and moves are sent to the viewport as mouse events, and a recorder listens on
 * the global event manager for what they raise. Pixel counts against a background depend on one
 * shared static colour, which has to be set before each such count.
 */
#include "ListTestSupport.h"

#include "foundation/core/EventManagerUnit.h"
#include "mainwindow/gui/ListItemDelegate.h"

#include <QMouseEvent>

using namespace listtest;

namespace {

struct RecordedEvent {
    quint8 event;
    qint32 x;
    qint32 y;
};

// Listens for as long as it lives: the constructor registers it and the destructor removes it by
// name. A test creates it after its rows are in place, so that only events raised from then on are
// recorded.
class CellEventRecorder : public IEventListener {
public:
    CellEventRecorder() { EventManager().AddListener(this); }
    ~CellEventRecorder() override { EventManager().RemoveListener(GetListenerName()); }
    QString GetListenerName() const override { return QStringLiteral("list cell test"); }
    void HandleEvent(quint8 event, QObject *sender) override
    {
        const auto *point = qobject_cast<TPointObject *>(sender);
        // A sender that is not a point object is still recorded, with -1 for both coordinates, so
        // an unexpected event shows up in the count instead of being lost.
        Events.push_back({event, point ? point->X : -1, point ? point->Y : -1});
    }
    std::vector<RecordedEvent> Events;
};

class CLVContainerCellTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        // The rating column is exactly five 16-pixel places wide (5 x 16 = 80), so the star tests
        // can address every star. The other widths leave room for a mark with text behind it, or
        // for a title.
        create(writeTemplate(QStringLiteral("cells.xml"), {{"cn_rating", 80},
                                                           {"cn_releasetype", 150},
                                                           {"cn_numpics", 60},
                                                           {"cn_artist", 150},
                                                           {"cn_title", 200}}));
        show();
    }

    QModelIndex add(const TListItemData &r, const QModelIndex &parent = QModelIndex())
    {
        return model()->AppendRow(r, parent);
    }

    QImage grab()
    {
        // The repaint runs at once, without waiting for the event loop. The picture is then
        // brought to one fixed 32-bit format, so that the colour tests read plain RGB values and
        // two grabs can be compared directly.
        m_tree->viewport()->repaint();
        return m_tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The pixels of a 16 x 16 picture place of the cell.
    static int countPixels(const QImage &image, const QRect &cell, int place, bool (*match)(QRgb))
    {
        // Counts the pixels of one place that the given test accepts, at most 16 x 16 = 256.
        int n = 0;
        // The last line of a cell is the grid line.
        for (int y = cell.top(); y < cell.top() + 16 && y < cell.bottom(); ++y) {
            // Places stand side by side from the cell's left edge: place 2 covers the offsets 32
            // to 47. Nothing here stops at the cell's right edge, so the caller must choose a
            // place that lies inside the cell and the image.
            for (int x = cell.left() + place * 16; x < cell.left() + place * 16 + 16; ++x)
                n += match(image.pixel(x, y)) ? 1 : 0;
        }
        return n;
    }
    // A range and not one colour, so that shaded star pixels count as well. Blue below 90 keeps
    // white and grey out, and the green range keeps out pure red and pure yellow.
    static bool gold(QRgb p) { return qRed(p) > 200 && qGreen(p) > 140 && qGreen(p) < 215 && qBlue(p) < 90; }
    static bool starEdge(QRgb p)
    {
        // Accepts greys whose channels each lie from 126 to 174.
        return qAbs(qRed(p) - 150) < 25 && qAbs(qGreen(p) - 150) < 25 && qAbs(qBlue(p) - 150) < 25;
    }
    // The row's colour, for telling drawn pixels from the cell's background.
    static inline QRgb s_background = 0;
    // countPixels takes a plain function pointer, which cannot carry a captured colour, so the
    // reference comes from s_background. The three channel differences are summed: 8 + 8 + 8 = 24
    // still counts as background, 10 + 10 + 10 = 30 does not.
    static bool notBackground(QRgb p)
    {
        return qAbs(qRed(p) - qRed(s_background)) + qAbs(qGreen(p) - qGreen(s_background)) +
                   qAbs(qBlue(p) - qBlue(s_background)) >
               24;
    }

    // Gives a point in viewport coordinates, x pixels right of the rating column's left edge and
    // at half the row's height. Taking x from the header section keeps it comparable with the x
    // the click event reports.
    QPoint ratingPoint(const QModelIndex &rowIndex, int x) const
    {
        const int rating = column("cn_rating");
        const QRect rect = m_tree->visualRect(rowIndex.siblingAtColumn(rating));
        return {m_tree->header()->sectionViewportPosition(rating) + x, rect.center().y()};
    }
};

// A row that differs from the default one only in its audio type, which decides whether a click on
// its rating is answered.
TListItemData kindRow(const QString &title, int audioType)
{
    TListItemData r = row(title);
    r.AudioType = audioType;
    return r;
}

} // namespace

TEST_F(CLVContainerCellTest, RatingsAreDrawnAsFiveStars)
{
    TListItemData none = row(QStringLiteral("none"));
    TListItemData full = row(QStringLiteral("full"));
    full.Rating = 5;
    TListItemData three = row(QStringLiteral("three"));
    three.Rating = 3;
    TListItemData bad = row(QStringLiteral("bad"));
    bad.Rating = 9;
    // The elements of a braced list are evaluated left to right, so the rows are appended in this
    // order and rows[r] belongs to filledStars[r].
    const QModelIndex rows[] = {add(none), add(full), add(three), add(bad)};
    const int ratingColumn = column("cn_rating");
    const QImage image = grab();
    // Golden stars expected for each row; -1 marks the row whose rating of 9 is out of range and
    // gets no stars at all, not even empty ones.
    const int filledStars[] = {0, 5, 3, -1};
    for (int r = 0; r < 4; ++r) {
        const QRect cell = m_tree->visualRect(rows[r].siblingAtColumn(ratingColumn));
        for (int place = 0; place < 5; ++place) {
            SCOPED_TRACE(QStringLiteral("row %1 star %2").arg(r).arg(place + 1).toStdString());
            const int golden = countPixels(image, cell, place, &gold);
            const int edge = countPixels(image, cell, place, &starEdge);
            if (filledStars[r] < 0) {
                // A rating beyond the table draws nothing.
                EXPECT_EQ(golden, 0);
                EXPECT_EQ(edge, 0);
            } else if (place < filledStars[r]) {
                // For rating 3 the places 0 to 2 must be golden and 3 and 4 only outlined. The
                // lower limits ask for a clearly visible star without fixing its exact shape.
                EXPECT_GT(golden, 40);
            } else {
                EXPECT_EQ(golden, 0);
                EXPECT_GT(edge, 10);
            }
        }
    }
}

// An empty star is an outline: a selected unrated row shows the selection's
// colour inside its five stars, not five white ones.
TEST_F(CLVContainerCellTest, EmptyStarsShowTheRowsColourInside)
{
    const QModelIndex rows[] = {add(row(QStringLiteral("plain"))), add(row(QStringLiteral("chosen")))};
    // Only the second row is selected, so the same checks run once on an ordinary row colour and
    // once on the selection's colour.
    m_tree->selectionModel()->select(rows[1], QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int ratingColumn = column("cn_rating");
    const QImage image = grab();
    for (const QModelIndex &at : rows) {
        const QRect cell = m_tree->visualRect(at.siblingAtColumn(ratingColumn));
        for (int place = 0; place < 5; ++place) {
            SCOPED_TRACE(QStringLiteral("row %1 star %2").arg(at.row()).arg(place + 1).toStdString());
            // The picture's corner is clear: the row's own colour there.
            const QRgb background = image.pixel(cell.left() + place * 16 + 1, cell.top() + 1);
            // Offset 8, 8 is the middle of the 16 x 16 picture. It must match the corner exactly,
            // because a filled star would cover it.
            const QRgb inside = image.pixel(cell.left() + place * 16 + 8, cell.top() + 8);
            EXPECT_EQ(QColor(inside), QColor(background));
            // Set anew for each star, since the two rows have different backgrounds. The count
            // that follows then proves that an outline is there and the place is not simply blank.
            s_background = background;
            EXPECT_GT(countPixels(image, cell, place, &notBackground), 10);
        }
    }
}

TEST_F(CLVContainerCellTest, ReleaseTypesAndPicturesShowAMarkAndTheirText)
{
    TListItemData album = row(QStringLiteral("album"));
    album.ReleaseType = 2;
    album.PictureCount = 3;
    TListItemData none = row(QStringLiteral("none"));
    TListItemData beyond = row(QStringLiteral("beyond"));
    beyond.ReleaseType = 9;
    beyond.PictureCount = 0;
    // Three cases: values with a picture, values left at their defaults, and a release type out of
    // range together with a picture count of zero.
    const QModelIndex rows[] = {add(album), add(none), add(beyond)};
    const QImage image = grab();
    // Both lambdas below count against this colour, so it has to be in place before either is
    // called.
    s_background = m_list->RowColour(2).rgb();
    // Looks at the first place of the cell, where the mark stands.
    auto marked = [&](const QModelIndex &r, const char *id) {
        return countPixels(image, m_tree->visualRect(r.siblingAtColumn(column(id))), 0, &notBackground) > 20;
    };
    auto written = [&](const QModelIndex &r, const char *id) {
        const QRect cell = m_tree->visualRect(r.siblingAtColumn(column(id)));
        // Moving the cell's left edge past the mark makes place 0 the 16 pixels where the text
        // begins. Text is thinner than a mark, hence the lower limit of 5.
        return countPixels(image, cell.adjusted(TListItemDelegate::TextAfterMark, 0, 0, 0), 0,
                           &notBackground) > 5;
    };
    EXPECT_TRUE(marked(rows[0], "cn_releasetype"));
    EXPECT_TRUE(written(rows[0], "cn_releasetype"));
    EXPECT_TRUE(marked(rows[0], "cn_numpics"));
    EXPECT_TRUE(written(rows[0], "cn_numpics"));
    for (const QModelIndex &r : {rows[1], rows[2]}) {
        for (const char *id : {"cn_releasetype", "cn_numpics"}) {
            EXPECT_FALSE(marked(r, id)) << id;
            EXPECT_FALSE(written(r, id)) << id;
            // The model's text is empty too, so an unset or out-of-range value does not appear as
            // a number.
            EXPECT_EQ(r.siblingAtColumn(column(id)).data().toString(), QString()) << id;
        }
    }
}

TEST_F(CLVContainerCellTest, AltClickOnTheRatingOfAnMPEGOrOggRowAsksForARating)
{
    const QModelIndex mpeg = add(kindRow(QStringLiteral("mpeg"), ZvAudioType::MPEG));
    const QModelIndex ogg = add(kindRow(QStringLiteral("ogg"), ZvAudioType::OggVorbis));
    const QModelIndex wma = add(kindRow(QStringLiteral("wma"), ZvAudioType::WMA));
    const QModelIndex mpc = add(kindRow(QStringLiteral("mpc"), ZvAudioType::Musepack));
    TListItemData sub = kindRow(QStringLiteral("sub"), ZvAudioType::MPEG);
    sub.IsSubtrack = true;
    // The subtrack is itself MPEG, so its being a subtrack is the only thing that can keep its
    // click from being answered. The tree has to be expanded, or the row would have no place to
    // click on.
    const QModelIndex subtrack = add(sub, mpeg);
    m_tree->expandAll();

    CellEventRecorder recorder;
    QWidget *viewport = m_tree->viewport();
    // An x of 17 falls into the second star (16 to 31) and is unlike any column edge, so the test
    // shows that the event reports the distance from the column's left edge.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier, ratingPoint(mpeg, 17));
    ASSERT_EQ(recorder.Events.size(), 1u);
    EXPECT_EQ(recorder.Events[0].event, ZvEvent::RatingCellClicked);
    EXPECT_EQ(recorder.Events[0].x, 17);
    // The y of the event is in the tree's coordinates, not the viewport's, so the expected value
    // is mapped from one to the other.
    EXPECT_EQ(recorder.Events[0].y, viewport->mapTo(m_tree, ratingPoint(mpeg, 17)).y());

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier, ratingPoint(ogg, 60));
    ASSERT_EQ(recorder.Events.size(), 2u);
    EXPECT_EQ(recorder.Events[1].x, 60);

    // Nothing without Alt, on a subtrack, on WMA or Musepack rows, or in another column.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, ratingPoint(mpeg, 17));
    for (const QModelIndex &r : {subtrack, wma, mpc})
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier, ratingPoint(r, 17));
    const QRect title = m_tree->visualRect(mpeg.siblingAtColumn(column("cn_title")));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::AltModifier, title.center());
    // The count stays at the two events already seen: none of the five clicks above added one.
    EXPECT_EQ(recorder.Events.size(), 2u);
}

// The cursor is decided when the mouse enters another column, so the result depends on the order
// of the moves. Each step sets up the column that the next one comes from.
TEST_F(CLVContainerCellTest, AltOverTheRatingColumnShowsAHand)
{
    const QModelIndex r = add(row(QStringLiteral("a")));
    QWidget *viewport = m_tree->viewport();
    // The event is built by hand because QTest::mouseMove takes no keyboard modifiers.
    auto move = [&](const QPoint &pos, Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                          modifiers);
        QApplication::sendEvent(viewport, &event);
    };
    const QPoint title = m_tree->visualRect(r.siblingAtColumn(column("cn_title"))).center();
    // Starting over the title makes the next move a change of column, without which the hand would
    // not appear.
    move(title, Qt::NoModifier);
    move(ratingPoint(r, 10), Qt::AltModifier);
    EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    move(title, Qt::AltModifier);
    EXPECT_NE(viewport->cursor().shape(), Qt::PointingHandCursor);
    move(ratingPoint(r, 10), Qt::NoModifier); // a new column without Alt changes nothing
    EXPECT_NE(viewport->cursor().shape(), Qt::PointingHandCursor);
    move(ratingPoint(r, 10), Qt::AltModifier); // the same column again: no change either
    EXPECT_NE(viewport->cursor().shape(), Qt::PointingHandCursor);
    // Leaving the column and coming back with Alt held counts as a new entry, so the hand returns.
    move(title, Qt::AltModifier);
    move(ratingPoint(r, 10), Qt::AltModifier);
    ASSERT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
    // Below the rows, in the same column, the hand goes away.
    move(QPoint(ratingPoint(r, 10).x(), viewport->height() - 5), Qt::AltModifier);
    EXPECT_NE(viewport->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CLVContainerCellTest, MissingFilesAndID3v1FieldsHaveTheirOwnLook)
{
    TListItemData present = row(QStringLiteral("present"), 1);
    present.Artist = QStringLiteral("From v1");
    present.setFromID3v1(TFromID3v1::Artist, true);
    TListItemData missing = row(QStringLiteral("missing"), 2);
    missing.FileExists = false;
    missing.Artist = QStringLiteral("Also v1");
    missing.setFromID3v1(TFromID3v1::Artist, true);
    TListItemData noFile = row(QStringLiteral("entry"), 2);
    noFile.FileExists = false;
    noFile.ItemType = 2;
    const QModelIndex p = add(present), m = add(missing), n = add(noFile);
    const QPalette palette = m_tree->palette();
    // Asks the list for a cell's look without painting, as an unselected row unless told
    // otherwise.
    auto look = [&](const QModelIndex &r, const char *id, bool selected = false) {
        return m_list->CellLook(r.siblingAtColumn(column(id)), selected);
    };

    EXPECT_FALSE(look(p, "cn_title").Italic);
    EXPECT_EQ(look(p, "cn_title").Text, palette.color(QPalette::Text));
    // The ID3v1 mark belongs to a single field: the artist takes the special colour while the
    // title of the same row keeps the palette's text colour.
    EXPECT_EQ(look(p, "cn_artist").Text, m_list->RowColour(ListColourID3v1Text));

    EXPECT_TRUE(look(m, "cn_title").Italic);
    EXPECT_EQ(look(m, "cn_title").Text, m_list->MissingFileColour(2));
    const QColor kindColour = m_list->RowColour(2);
    // Each channel is halved by integer division, so 255 becomes 127. The artist of a missing file
    // gets the same treatment, starting from the ID3v1 text colour.
    EXPECT_EQ(m_list->MissingFileColour(2),
              QColor(kindColour.red() / 2, kindColour.green() / 2, kindColour.blue() / 2));
    EXPECT_EQ(look(m, "cn_artist").Text, m_list->MissingFileColour(ListColourID3v1Text));
    // An entry without a file counts as present.
    EXPECT_FALSE(look(n, "cn_title").Italic);

    // Selected rows: the selection's text colour, italic still telling the missing file.
    EXPECT_FALSE(look(m, "cn_title", true).Background.isValid());
    EXPECT_EQ(look(m, "cn_title", true).Text, palette.color(QPalette::HighlightedText));
    EXPECT_TRUE(look(m, "cn_title", true).Italic);

    // The in-place player's row keeps the tree's font.
    m_list->SetCurrentRow(m);
    EXPECT_FALSE(look(m, "cn_title").Italic);
    EXPECT_FALSE(look(m, "cn_title").Text.isValid());
    // The current row has to be cleared again, or the checks of the same row that follow would
    // still get the player row's empty look.
    m_list->SetCurrentRow(QModelIndex());

    // With the second option off the italic goes, but the darkened text colour still tells the
    // missing file.
    m_list->SetDisplayOptions(false, false, false);
    EXPECT_FALSE(look(m, "cn_title").Italic);
    EXPECT_EQ(look(m, "cn_title").Text, m_list->MissingFileColour(2));

    // What the user sees: the italic font of the missing row.
    m_list->SetDisplayOptions(false, true, false);
    const QImage italic = grab();
    m_list->SetDisplayOptions(false, false, false);
    const QImage upright = grab();
    const QRect missingTitle = m_tree->visualRect(m.siblingAtColumn(column("cn_title")));
    const QRect presentTitle = m_tree->visualRect(p.siblingAtColumn(column("cn_title")));
    // The two grabs differ only in the second option. The missing row's title must change and the
    // present row's title must stay the same to the pixel.
    EXPECT_NE(italic.copy(missingTitle), upright.copy(missingTitle));
    EXPECT_EQ(italic.copy(presentTitle), upright.copy(presentTitle));
}

TEST_F(CLVContainerCellTest, RowsArePaintedInTheColourOfTheirTagKind)
{
    TListItemData noTag = row(QStringLiteral("a"), 0);
    TListItemData mix = row(QStringLiteral("b"), 2);
    mix.IsSubtrack = true;
    // A subtrack with a mix master takes the mix colour in place of that of its tag kind 2.
    mix.MixMaster = 1;
    // Tag kind 11 has no colour of its own, so the cell's background stays invalid.
    TListItemData odd = row(QStringLiteral("c"), 11);
    const QModelIndex a = add(noTag), b = add(mix), c = add(odd);
    auto background = [&](const QModelIndex &r, const char *id) {
        return m_list->CellLook(r.siblingAtColumn(column(id)), false).Background;
    };
    EXPECT_EQ(background(a, "cn_title"), m_list->RowColour(0));
    EXPECT_EQ(background(b, "cn_title"), m_list->RowColour(ListColourMix));
    EXPECT_FALSE(background(c, "cn_title").isValid());
    // Sorting gives only the sorted column its own shade. The titles already stand in the order a,
    // b, c, which matters because the indexes taken before the sort are used after it.
    m_list->HeaderClick(column("cn_title"));
    EXPECT_EQ(background(a, "cn_title"), m_list->SortColour(0));
    EXPECT_EQ(background(a, "cn_artist"), m_list->RowColour(0));
    EXPECT_EQ(background(b, "cn_title"), m_list->SortColour(ListColourMix));

    const QImage image = grab();
    const QRect artist = m_tree->visualRect(a.siblingAtColumn(column("cn_artist")));
    EXPECT_EQ(QColor(image.pixel(artist.center())), m_list->RowColour(0));
    const QRect title = m_tree->visualRect(a.siblingAtColumn(column("cn_title")));
    // Sampled near the right edge of the 200-pixel column, clear of the one-letter title.
    EXPECT_EQ(QColor(image.pixel(title.right() - 3, title.center().y())), m_list->SortColour(0));
}
