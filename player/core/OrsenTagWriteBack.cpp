// The data module's tag write-back and the tag model's services as the player
// sets them: ID3v2.4, read-only files written, 2048 bytes of padding, side files
// in the player's temp folder, and the module as the player that a writer stops
// and takes the file back after the write.

#include "OrsenDataModule.h"

#include "CacheHandlerEx.h"
#include "FMODClass.h"
#include "OrsenTagModelServices.h"

#include "foundation/core/MessageService.h"
#include "platform/LoggerUnit.h"
#include "tagmodel/MP3Object.h"
#include "tagmodel/MP3ObjectConstUnit.h"

#include <QFileInfo>

void TOrsenDataModule::installTagModelServices()
{
    m_tagServices = std::make_unique<TOrsenTagModelServices>(*this);
}

void TOrsenDataModule::removeTagModelServices()
{
    m_tagServices.reset();
}

namespace {

bool isMPEGAudioName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char *mpeg : {"mp3", "mp2", "mp1"})
        if (suffix.compare(QLatin1String(mpeg), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int TOrsenDataModule::WriteMixTag(const QString &mixText)
{
    Log(QStringLiteral("WriteMixTag"), LogLevel::Begin);
    const QString fileName = m_playingFile;
    // Only MPEG audio carries the mix tag: any other file would get its own tags
    // rebuilt from an ID3v2 tag it never had.
    if (fileName.isEmpty() || !isMPEGAudioName(fileName)) {
        MessageService::Show(
            TMessageKind::Information,
            QStringLiteral("The subtracks can only be saved into an MP3 or MP2 file.\r%1").arg(fileName),
            Caption());
        Log(QStringLiteral("WriteMixTag"), LogLevel::End);
        return kCommitFailed;
    }

    TagModelServices::BusyCursor busy;
    StopAndStore();
    int result = kCommitFailed;
    TMP3Object reader;
    if (!reader.LoadTags(fileName, true, true, true, true)) {
        MessageService::Show(TMessageKind::Error, reader.LastError, Caption());
    } else {
        const QString description = QString::fromLatin1(MP3ObjectConst::kUserTextMixTag);
        const int index = reader.IndexOfUserText(description);
        if (index >= 0)
            reader.SetUserTextAt(index, description, mixText);
        else
            reader.AddUserText(description, mixText);
        TCacheHandlerEx writer;
        result = writer.WriteTagViaSideFile(reader, fileName);
        Log(QStringLiteral("WriteMixTag result %1 %2").arg(result).arg(writer.LastError), LogLevel::Info);
    }
    ResumeStopped();
    if (result == kCommitDone) {
        m_mixText = mixText;
        m_nowPlaying.HasMix = !mixText.isEmpty();
    }
    Log(QStringLiteral("WriteMixTag"), LogLevel::End);
    return result;
}

void TOrsenDataModule::ResumeStoppedPaused()
{
    if (m_playingFile.isEmpty())
        return;
    const quint8 stoppedVolume = m_player->GetVolume();
    m_changingTrack = true;
    // Started at volume 0 the channel waits, unheard, for a fade-in; the pause keeps it waiting.
    m_player->SetVolume(0);
    m_player->PlayFileAt(m_playingFile, m_storedPosition);
    m_player->PauseToggle();
    m_player->UpdateLength();
    m_changingTrack = false;
    // Paused, the engine holds the user's volume again, as after any pause (the bus and the
    // slider read it there); the resume fades in to it from silence, where its fade-out left the
    // fade. A file that did not open again stays stopped, at the volume a stop leaves: the same.
    m_player->SetVolume(stoppedVolume);
}
