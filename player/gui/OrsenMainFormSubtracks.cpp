// The main window's subtrack display and rating stars: the subtrack icon with its
// menu, the previous and next subtrack buttons, the three lines and the stars that
// follow the playing subtrack, and the stars' clicks that rate it (or the file).

#include "OrsenMainFormUnit.h"

#include "player/core/FMODClass.h"
#include "player/core/OrsenDataModule.h"

#include "controls/EllipsLabel.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/CacheHandler.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

// The property of a subtrack item that holds its index (its data is the start second).
constexpr char kSubtrackIndexProperty[] = "SubtrackIndex";

void showSubtrackError(const QString &text)
{
    Log(text, LogLevel::Warning);
    MessageService::Show(TMessageKind::Error, text, TOrsenDataModule::Caption());
}

} // namespace

// Called by buildActions, after buildComponents has given each star its Tag. The tag is read once
// and captured by value, so changing the property later has no effect on the clicks.
void TOrsenMainForm::connectSubtrackControls()
{
    connect(actNextSubTrack, &QAction::triggered, this, &TOrsenMainForm::actNextSubTrackExecute);
    connect(actPrevSubTrack, &QAction::triggered, this, &TOrsenMainForm::actPrevSubTrackExecute);
    connect(SubtracksIconDIBImage, &TOrsenDIBImage::clicked, this,
            &TOrsenMainForm::SubtracksIconDIBImageClick);
    for (TOrsenDIBImage *star : RatingDIBImages) {
        const int tag = star->property("Tag").toInt();
        connect(star, &TOrsenDIBImage::clicked, this, [this, tag] { HandleRatingClick(tag); });
        connect(star, &TOrsenDIBImage::entered, this, [this, tag] { RatingImageMouseEnter(tag); });
        connect(star, &TOrsenDIBImage::left, this, &TOrsenMainForm::RatingImageMouseLeave);
    }
}

// --- what the display reads of the playing track ------------------------------------

QString TOrsenMainForm::mixText() const
{
    // Like its three neighbours this answers with an empty value when there is no module. That
    // happens during destruction too, where m_module is cleared before the module is deleted.
    return m_module ? m_module->MixText() : QString();
}

qint64 TOrsenMainForm::totalSeconds() const
{
    return m_module ? qint64(m_module->TotalSeconds()) : 0;
}

qint64 TOrsenMainForm::positionSeconds() const
{
    return m_module ? m_module->ElapsedSeconds() : 0;
}

qint64 TOrsenMainForm::trackMilliseconds() const
{
    return m_module ? m_module->TrackMilliseconds() : 0;
}

// --- the subtrack controls ------------------------------------------------------------

void TOrsenMainForm::SetupSubtracks()
{
    // Reads the subtracks of the playing file afresh and rebuilds everything that depends on them:
    // the menu, the three controls, the two actions and the place of the stars. Both indexes
    // return to -1, which stands for no subtrack shown and no jump pending.
    m_lastSubtrackShown = -1;
    m_jumpedSubtrack = -1;
    // An empty text would leave the handler's old list active.
    m_cuePoints = TCUEPointsHandler();
    m_subtracksPresent = false;
    const QString mix = mixText();
    if (!mix.isEmpty()) {
        // Text that cannot be read is logged, and the file is then treated like one without
        // subtracks.
        if (m_cuePoints.SetXML(mix))
            m_subtracksPresent = true;
        else
            Log(QStringLiteral("The subtracks of %1 cannot be read: %2")
                    .arg(nowPlaying().FileName, m_cuePoints.Error()),
                LogLevel::Warning);
    }

    // Clearing deletes the entries the menu made itself. The previous and next actions belong to
    // the window and survive, so they can be added again below.
    CUEPointsPopupMenu->clear();
    CUEPointsPopupMenu->setDefaultAction(nullptr);
    QWidget *const controls[] = {SubtracksIconDIBImage, PSTDIBButton, NSTDIBButton};
    if (m_subtracksPresent) {
        for (QWidget *w : controls) {
            w->setCursor(Qt::PointingHandCursor);
            w->show();
        }
        const int count = m_cuePoints.Count();
        SubtracksIconDIBImage->setToolTip(
            FormatLogText(TTranslationEngine::Create()->GetTextDef(QStringLiteral("Orsen"), 32,
                                                                   QStringLiteral("%d subtracks")),
                          {count}));
        // The entry at position i is subtrack i. FollowSubtrack picks the default entry by that
        // position, so nothing may be put in front of these entries.
        for (int i = 0; i < count; ++i) {
            // A single "&" would underline the next letter instead of showing.
            QString caption = m_cuePoints.Caption(i);
            caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
            const QString length = m_cuePoints.LengthText(i);
            QAction *item = CUEPointsPopupMenu->addAction(QStringLiteral("%1 [%2]").arg(caption, length));
            // The entry carries its start second, and its index as a property, because
            // SubtrackMenuClick needs both. With ends at 180 and 420 seconds, the first three
            // entries carry 0, 180 and 420.
            item->setData(subtrackStartSecond(i));
            item->setProperty(kSubtrackIndexProperty, i);
            item->setToolTip(length);
            connect(item, &QAction::triggered, this, [this, item] { SubtrackMenuClick(item); });
        }
        // Separator and actions follow the subtracks so that the positions above stay equal to the
        // subtrack indexes.
        CUEPointsPopupMenu->addSeparator();
        CUEPointsPopupMenu->addAction(actPrevSubTrack);
        CUEPointsPopupMenu->addAction(actNextSubTrack);
        CUEPointsPopupMenu->setToolTipsVisible(true);
        // A starting value for a track at its beginning. FollowSubtrack sets both actions properly
        // as soon as it shows a subtrack.
        actPrevSubTrack->setEnabled(false);
        actNextSubTrack->setEnabled(true);
    } else {
        SubtracksIconDIBImage->setToolTip(QString());
        for (QWidget *w : controls) {
            w->hide();
            w->unsetCursor();
        }
        actPrevSubTrack->setEnabled(false);
        actNextSubTrack->setEnabled(false);
    }
    // The subtrack controls need room, so the stars move to the skin's alternative places while
    // those are visible.
    PlaceRatingImages(m_subtracksPresent);
}

void TOrsenMainForm::RefreshSubtracks()
{
    SetupSubtracks();
}

// A subtrack begins where the one before it ends; the first one, and any negative index, begins at
// 0.
qint64 TOrsenMainForm::subtrackStartSecond(int index) const
{
    return index <= 0 ? 0 : m_cuePoints.EndSeconds(index - 1);
}

// Finds the subtrack that holds the present second, or -1 when there are none, or the position
// lies past the last end or below 0.
int TOrsenMainForm::CurrentSubtrackIndex() const
{
    if (!m_subtracksPresent || mixText().isEmpty())
        return -1;
    const int count = m_cuePoints.Count();
    if (count == 0)
        return -1;
    // Both ends of a range count, and the earlier subtrack wins a shared second. With ends at 180
    // and 420, second 180 belongs to subtrack 0, 181 to subtrack 1, and 421 to none.
    const qint64 p = positionSeconds();
    qint64 end = m_cuePoints.EndSeconds(0);
    if (p >= 0 && p <= end)
        return 0;
    for (int i = 1; i < count; ++i) {
        const qint64 start = end;
        end = m_cuePoints.EndSeconds(i);
        if (start <= p && p <= end)
            return i;
    }
    return -1;
}

int TOrsenMainForm::shownSubtrackIndex() const
{
    // A jump lands on the start second, which the boundary rule still counts to the
    // subtrack before; without this the next press of Next would land there again.
    if (m_jumpedSubtrack >= 0 && m_jumpedSubtrack < m_cuePoints.Count()) {
        const qint64 start = subtrackStartSecond(m_jumpedSubtrack);
        const qint64 p = positionSeconds();
        // The position may still read one second early after a seek. After a jump to a start at
        // 180, both 179 and 180 count as the target; from 181 the ordinary rule gives the same
        // answer.
        if (p >= start - 1 && p <= start)
            return m_jumpedSubtrack;
    }
    return CurrentSubtrackIndex();
}

// Brings the three lines, the stars, the menu's default entry and the two actions to the present
// subtrack. UpdateTimeDisplay calls it each time, so it returns early while the subtrack is
// unchanged.
void TOrsenMainForm::FollowSubtrack()
{
    if (!m_subtracksPresent)
        return;
    // Once the position has left the jump's subtrack, the jump is forgotten. Kept, it would claim
    // the boundary second again when playback comes past it later.
    if (m_jumpedSubtrack >= 0 && shownSubtrackIndex() != m_jumpedSubtrack)
        m_jumpedSubtrack = -1;
    const int i = shownSubtrackIndex();
    if (i == m_lastSubtrackShown)
        return;
    // Outside all subtracks, such as after the last end, the lines of the file itself come back.
    if (i < 0) {
        showFileLines();
    } else {
        ArtistLabel->setText(m_cuePoints.Artist(i));
        const bool withNumber = m_module && m_module->Settings().ShowTrackNumber;
        const QString title = m_cuePoints.Title(i);
        // Numbers are counted from 1 for the user: subtrack 0 is shown as 1 in front of its title.
        TitleLabel->setText(withNumber ? QString::number(i + 1) + QStringLiteral(" - ") + title : title);
        RemixLabel->setText(m_cuePoints.Remix(i));
        ShowRating(m_cuePoints.Rating(i));
    }
    const QList<QAction *> items = CUEPointsPopupMenu->actions();
    CUEPointsPopupMenu->setDefaultAction(i >= 0 && i < items.size() ? items.at(i) : nullptr);
    // Playback moving on into another subtrack moves the buttons' ends with it.
    const int count = m_cuePoints.Count();
    // With no current subtrack i is -1, so Next stays enabled if there is at least one subtrack,
    // and Previous is disabled.
    actNextSubTrack->setEnabled(i < count - 1);
    actPrevSubTrack->setEnabled(i > 0);
    m_lastSubtrackShown = i;
}

// Writes the same texts and stars as ShowTrackInfo, but leaves cover, tray and balloon alone,
// since the track has not changed.
void TOrsenMainForm::showFileLines()
{
    const TOrsenNowPlaying np = nowPlaying();
    ArtistLabel->setText(np.Artist);
    const bool withNumber = m_module && m_module->Settings().ShowTrackNumber && !np.Track.isEmpty();
    TitleLabel->setText(withNumber ? np.Track + QStringLiteral(" - ") + np.Title : np.Title);
    RemixLabel->setText(np.Album);
    ShowRating(np.Rating);
}

// --- jumps ------------------------------------------------------------------------------

void TOrsenMainForm::jumpToSecond(qint64 second)
{
    // The second is turned into milliseconds and scaled from the track's length onto the stream's
    // length, the unit in which the module seeks.
    const qint64 position = TPlayerBaseClass::PositionAt(second * 1000, trackMilliseconds(), streamLength());
    trackSeek(position);
    SetPosition(position);
    // The engine's position is read at the next tick; the subtrack is decided now.
    if (TFMODClass *engine = m_module ? m_module->Player() : nullptr)
        engine->UpdatePosition();
}

void TOrsenMainForm::SubtrackMenuClick(QAction *item)
{
    if (!item)
        return;
    // The jump is marked before seeking, so that FollowSubtrack below already sees it. A start at
    // 0 needs no mark, because the boundary rule gives second 0 to the first subtrack anyway.
    const qint64 second = item->data().toLongLong();
    const QVariant index = item->property(kSubtrackIndexProperty);
    m_jumpedSubtrack = second > 0 && index.isValid() ? index.toInt() : -1;
    jumpToSecond(second);
    FollowSubtrack();
}

// Next, Previous and GotoSubtrack come together here. A target of 0 or below goes to the start of
// the file without a jump mark.
void TOrsenMainForm::jumpToSubtrack(int target)
{
    const int count = m_cuePoints.Count();
    m_jumpedSubtrack = target > 0 ? target : -1;
    jumpToSecond(target > 0 ? subtrackStartSecond(target) : 0);
    FollowSubtrack();
    // FollowSubtrack leaves the actions alone when the shown subtrack did not change, so they are
    // set for the target here too.
    actNextSubTrack->setEnabled(target < count - 1);
    actPrevSubTrack->setEnabled(target > 0);
    FollowSubtrack();
}

void TOrsenMainForm::actNextSubTrackExecute()
{
    if (!m_subtracksPresent)
        return;
    // With no current subtrack this is -1, and Next leads to subtrack 0. On the last one there is
    // nowhere to go.
    const int c = shownSubtrackIndex();
    if (c >= m_cuePoints.Count() - 1)
        return;
    jumpToSubtrack(c + 1);
}

void TOrsenMainForm::actPrevSubTrackExecute()
{
    if (!m_subtracksPresent)
        return;
    // In the first subtrack, or in none, the target is negative, which jumpToSubtrack takes as the
    // start of the file.
    jumpToSubtrack(shownSubtrackIndex() - 1);
}

// An index past the end is ignored, while a negative one goes to the start.
void TOrsenMainForm::GotoSubtrack(int index)
{
    if (!m_subtracksPresent || index >= m_cuePoints.Count())
        return;
    jumpToSubtrack(index);
}

void TOrsenMainForm::SubtracksIconDIBImageClick()
{
    CUEPointsPopupMenu->popup(QCursor::pos());
}

// --- stars ------------------------------------------------------------------------------

void TOrsenMainForm::PlaceRatingImages(bool subtracksPresent)
{
    for (int i = 0; i < kSkinRatingCount; ++i)
        RatingDIBImages[i]->move(subtracksPresent ? m_runtimeSkin.RatingAltPositions[size_t(i)]
                                                  : m_runtimeSkin.RatingPositions[size_t(i)]);
}

// With tag 3 the first three stars take the hover look and the others the off look. Lit and
// m_ratingShown stay untouched, so the real rating is not lost by hovering.
void TOrsenMainForm::ShowRatingHover(int tag)
{
    for (int i = 0; i < kSkinRatingCount; ++i) {
        const TRatingOpacity &opacity = m_runtimeSkin.RatingOpacities[size_t(i)];
        RatingDIBImages[i]->SetOpacity(i < tag ? opacity.HoverOpacity : opacity.OffOpacity);
    }
}

// False when there is no manager or RateFiles returns false; the callers then tell the user.
bool TOrsenMainForm::rateThroughManager(const QString &file, int rating)
{
    IPlaylistManager *manager = FindPlaylistManager();
    return manager && manager->RateFiles(file, rating, true);
}

// Tags run from 1 to 5. When a subtrack is shown, the click rates that one and writes the whole
// subtrack text into the file; otherwise it rates the file through the playlist manager. The new
// stars appear just after the write was confirmed.
void TOrsenMainForm::HandleRatingClick(int tag)
{
    if (!m_module || tag < 1 || tag > kSkinRatingCount)
        return;
    const int index = shownSubtrackIndex();
    if (index >= 0) {
        // The rating goes into the list first because the text to write is generated from that
        // list. If the write fails, the list has to be read again, or it would differ from the
        // file.
        m_cuePoints.SetRating(index, tag);
        const int result = m_module->WriteMixTag(m_cuePoints.GetXML());
        if (result != kCommitDone) {
            // The list goes back to what the file holds.
            m_cuePoints.SetXML(mixText());
            showSubtrackError(QStringLiteral("The rating of subtrack %1 was not written to %2.")
                                  .arg(index + 1)
                                  .arg(nowPlaying().FileName));
            return;
        }
    } else {
        const QString file = nowPlaying().FileName;
        if (file.isEmpty())
            return;
        if (!rateThroughManager(file, tag)) {
            showSubtrackError(
                QStringLiteral("Rating the file needs the playlist manager, which is not available yet."));
            return;
        }
        // A refused write (a WMA file keeps no rating) was reported by the manager; the
        // stars keep what the file holds.
        const int rating = nowPlaying().Rating;
        // The manager can take the request and the file still keep its old rating, so the value
        // read back decides, not the return value.
        if (rating != tag) {
            ShowRating(rating);
            return;
        }
    }
    // The text format may contain the rating, so tip and title are built again.
    UpdateTrayTexts();
    ShowRating(tag);
}
