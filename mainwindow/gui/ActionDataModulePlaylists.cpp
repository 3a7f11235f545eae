// The playlist parts of the command list: the playlists pop-up of the tool bar,
// "Add To New Playlist..." and the additions that other parts of the window ask for.

#include "ActionDataModule.h"

#include "ActionImages.h"
#include "CLVContainer.h"
#include "IMainForm.h"
#include "PlaylistTarget.h"

#include "controls/ImageList.h"
#include "controls/NewPlaylistDialogBaseForm.h"
#include "foundation/core/EventNumbers.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/gui/OrsenPlayer3.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/MenuCaptions.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSet>

#include <utility>

namespace {

// The playlist picture with a padlock in its lower right corner; a red one for a
// playlist locked with a password.
QImage lockedPlaylistImage(bool password)
{
    QImage image = DrawActionGlyph(TActionGlyph::Playlist, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 52, 74), 1.2));
    p.setBrush(Qt::NoBrush);
    // QPainter counts angles in sixteenths of a degree, so 180 * 16 is a half circle, here the
    // upper half of the box: the padlock's shackle. Its ends lie at the middle of the box, 7.5 + 6
    // / 2 = 10.5, which is where the body drawn next begins.
    p.drawArc(QRectF(2.5, 7.5, 5, 6), 0, 180 * 16);
    p.setBrush(password ? QColor(200, 50, 45) : QColor(236, 190, 50));
    p.drawRect(QRectF(1.5, 10.5, 7, 5));
    return image;
}

} // namespace

// The menu code finds these pictures by fixed index, so each must land exactly on its constant.
// padTo fills up with blanks first: with 40 pictures present and an index of 45 it adds five. It
// cannot go back, so this must run while the list is no longer than PlaylistImage.
void TActionDataModule::addPlaylistImages()
{
    const auto padTo = [this](int index) {
        while (SmallImageList->Count() < index)
            SmallImageList->Add(DrawActionGlyph(TActionGlyph::Blank, 16));
    };
    padTo(PlaylistImage);
    SmallImageList->Add(DrawActionGlyph(TActionGlyph::Playlist, 16));
    padTo(LockedPlaylistImage);
    SmallImageList->Add(lockedPlaylistImage(false));
    // Added without padding, so PasswordLockedPlaylistImage has to be the index right after
    // LockedPlaylistImage.
    SmallImageList->Add(lockedPlaylistImage(true));
}

// The event tells where the playlists changed, and the menu is rebuilt from that source: the
// player for one event, the playlist object for the other. Other events, and those that come
// before there is a main window, are ignored.
void TActionDataModule::HandleEvent(quint8 event, QObject *)
{
    if (!m_main)
        return;
    if (event == ZvEvent::PlaylistsChangedPlayer)
        rebuildPlaylistsMenu(TPlaylistTarget(m_main->GetPlayer(false)));
    else if (event == ZvEvent::PlaylistsChangedObject)
        rebuildPlaylistsMenu(TPlaylistTarget(m_main->GetPlaylistObject()));
}

void TActionDataModule::rebuildPlaylistsMenu(const TPlaylistTarget &source)
{
    FillPlaylistMenu(PlaylistsToolbarPopupMenu, source);
    // Sent after the filling, so listeners find the finished menu.
    EventManager().Broadcast(ZvEvent::PopupMenuBuilt, PlaylistsToolbarPopupMenu);
}

void TActionDataModule::FillPlaylistMenu(QMenu *menu, const TPlaylistTarget &source)
{
    // A source that cannot be asked leaves only the command to make a playlist.
    QList<std::pair<QString, int>> playlists;
    // Names and lock states are all read before the menu is touched. If one request throws, the
    // part already collected is dropped, so the menu does not show half a list.
    try {
        for (const QString &name : source.PlaylistNames())
            playlists.append({name, source.LockState(name)});
    } catch (const std::exception &e) {
        Log(QStringLiteral("Playlists menu: ") + QString::fromUtf8(e.what()), LogLevel::Error);
        playlists.clear();
    }
    // Also deletes the playlist items of the last filling, because the menu is their parent.
    // Pointers to them must not be kept across a refill.
    menu->clear();
    menu->addAction(actAddToNewPlaylist);
    menu->addSeparator();
    for (const auto &[name, lockState] : playlists) {
        auto *item = new QAction(menu);
        SetupPlaylistMenuItem(item, name, lockState);
        menu->addAction(item);
    }
    menu->setEnabled(true);
}

// Lock state 0 is an open playlist, which gets the plain picture and reacts to a click. States 1
// and 2, locked and locked with a password, are disabled and show a padlock. Another value gets no
// picture and no connection here.
void TActionDataModule::SetupPlaylistMenuItem(QAction *item, const QString &playlistName, int lockState)
{
    item->setText(EscapeMenuAccelerators(playlistName));
    item->setEnabled(lockState != 1 && lockState != 2);
    const int image = lockState == 0   ? PlaylistImage
                      : lockState == 1 ? LockedPlaylistImage
                      : lockState == 2 ? PasswordLockedPlaylistImage
                                       : -1;
    item->setIcon(image < 0 ? QIcon() : QIcon(QPixmap::fromImage(SmallImageList->Image(image))));
    // An item set up again must not add twice.
    disconnect(item, &QAction::triggered, this, nullptr);
    if (lockState == 0)
        connect(item, &QAction::triggered, this, [this, item] { PlaylistMenuItemClick(item); });
}

void TActionDataModule::PlaylistMenuItemClick(QAction *item)
{
    // The item's text is the only place the name is kept, so stripping must exactly undo the
    // escaping done in SetupPlaylistMenuItem: "Rock & Roll" is shown from "Rock && Roll" and has
    // to come back with one ampersand.
    const QString name = StripMenuAccelerators(item->text());
    runShowingErrors([this, &name] { AddSelectionToPlaylist(name, 1); });
}

void TActionDataModule::addSelectedFiles(TCLVContainer &list, const TPlaylistTarget &target,
                                         const QString &playlistName, bool existCheck)
{
    // A selected subtrack stands for its file, which goes in once with its subtracks.
    TListItemModel *model = list.Model();
    // Holds the rows of files already added. If two subtracks of the file in row 4 are selected,
    // both lead to row 4 and the second is skipped; the same holds for a file selected together
    // with its subtracks.
    QSet<int> added;
    for (const QModelIndex &node : list.SelectedNodes()) {
        const QModelIndex file = node.parent().isValid() ? node.parent() : node;
        if (added.contains(file.row()))
            continue;
        added.insert(file.row());
        // A row without data is passed over. The last value given to the entry says whether the
        // file has rows below it, that is, subtracks.
        if (const TListItemData *item = list.GetItemData(file))
            target.AddItem(
                TPlaylistEntryValues::OfListItem(playlistName, *item, existCheck, model->rowCount(file) > 0));
    }
}

// Mode 1, used by the playlists menu, adds without the check for existing entries; other modes
// turn the check on.
void TActionDataModule::AddSelectionToPlaylist(const QString &playlistName, int mode)
{
    TCLVContainer *list = m_main ? m_main->GetActiveContainer() : nullptr;
    if (!list)
        return;
    const TPlaylistTarget target = TPlaylistTarget::Of(*m_main);
    // The window always holds the playlist object; without it there is nowhere to add.
    if (!target.IsValid() || !m_main->EnsureSelection(true, true, true, true))
        return;
    addSelectedFiles(*list, target, playlistName, mode != 1);
    // With a player as target its active playlist is set up again to take in the new entries;
    // without one the playlist object has to be saved here.
    if (target.Player())
        target.Player()->ReInitActivePlaylist();
    else
        target.Save();
}

void TActionDataModule::AddFileToPlaylist(const QString &fileName, const QString &playlistName)
{
    const TPlaylistTarget target = m_main ? TPlaylistTarget::Of(*m_main) : TPlaylistTarget();
    if (!target.IsValid())
        return;
    // The file need not be in a list, so the entry's values come from its tags, read here, and not
    // from list data.
    TMP3Object mp3;
    mp3.LoadTagsChecked(fileName, true, true, false, true);
    target.AddItem(TPlaylistEntryValues::OfFile(playlistName, fileName, mp3));
}

void TActionDataModule::actAddToNewPlaylistExecute()
{
    if (!m_main)
        return;
    const TPlaylistTarget target = TPlaylistTarget::Of(*m_main);
    if (!target.IsValid())
        return;
    // Read again first, so that the names handed to the dialog include playlists made since the
    // last reading.
    target.ReRead();
    TNewPlaylistDialogBaseForm dialog(m_owner);
    dialog.SetPlaylistNames(target.PlaylistNames());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.PlaylistName();
    // The playlist must exist before files are added under its name. It stays, empty, when there
    // is no list to take files from.
    target.AddPlaylist(name, dialog.PlaylistComment(), dialog.PlaylistPicture());
    if (TCLVContainer *list = m_main->GetActiveContainer()) {
        // With nothing selected the user's setting decides: either the whole list goes in, or
        // addSelectedFiles finds no rows and the new playlist stays empty.
        if (list->GetSelectedCount() == 0 && ZvGlobal()->Settings().GetAutoSelectItems())
            list->SelectAll();
        // No check for existing entries is asked for, as the playlist was only just made.
        addSelectedFiles(*list, target, name, false);
    }
    if (target.Player())
        target.Player()->RefreshSelectedPlaylist();
    else
        target.Save();
}
