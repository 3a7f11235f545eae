/*
 * Locks and unlocks the selected playlist. Both kinds of lock start from the normal state only, so
 * changing one kind into the other means unlocking in between. A successful change ends in
 * afterLockChange, which reports the row to the model, refreshes the actions and tells the
 * clients; a refused or cancelled one returns before the playlist is altered.
 */
#include "PlaylistManagerCards.h"

#include "LockDialogForm.h"

#include "player/core/OrsenDataModule.h"
#include "player/core/PlaylistHandler.h"
#include "player/core/PlaylistLock.h"

#include "foundation/core/MessageService.h"

// --- locks -------------------------------------------------------------------------------------

void TPlaylistManagerForm::afterLockChange()
{
    m_model->Changed(SelectedRow());
    UpdatePlaylistActions();
    UpdateLockActions();
    m_module.NotifyClientsPlaylistRebuild();
}

void TPlaylistManagerForm::LockPlaylist()
{
    TPlaylistItem *playlist = selectedPlaylist();
    if (!playlist || playlist->LockedState != TLockedState::lsNormal || m_module.IsMainProgramPlaylist())
        return;
    playlist->LockedState = TLockedState::lsLocked;
    afterLockChange();
}

void TPlaylistManagerForm::PasswordLockPlaylist()
{
    TPlaylistItem *playlist = selectedPlaylist();
    if (!playlist || playlist->LockedState != TLockedState::lsNormal || m_module.IsMainProgramPlaylist())
        return;
    QString password;
    if (!TLockDialogForm::Execute(this, password))
        return;
    // The selection may have changed while the dialog was open. The old pointer is only compared
    // here, not followed.
    if (selectedPlaylist() != playlist)
        return;
    // Keeps what MakeVerifier returns; UnlockPlaylist hands it to Unlocks together with the
    // password typed then.
    playlist->Password = PlaylistLock::MakeVerifier(password);
    playlist->LockedState = TLockedState::lsPasswordLocked;
    afterLockChange();
}

void TPlaylistManagerForm::UnlockPlaylist()
{
    TPlaylistItem *playlist = selectedPlaylist();
    if (!playlist || playlist->LockedState == TLockedState::lsNormal)
        return;
    // A plain lock skips this block and opens without a question.
    if (playlist->LockedState == TLockedState::lsPasswordLocked) {
        QString password;
        if (!TLockDialogForm::Execute(this, password, Text(4, "Unlock Playlist"),
                                      Text(5, "Enter the password of the playlist"),
                                      Text(6, "The playlist is unlocked with its password")))
            return;
        if (selectedPlaylist() != playlist)
            return;
        if (!PlaylistLock::Unlocks(playlist->Password, password)) {
            MessageService::Show(TMessageKind::Information, Text(7, "The password is not correct."),
                                 TOrsenDataModule::Caption());
            return;
        }
        // The verifier goes with the lock, so an unlocked playlist carries no leftover from it.
        playlist->Password.clear();
    }
    playlist->LockedState = TLockedState::lsNormal;
    afterLockChange();
}
