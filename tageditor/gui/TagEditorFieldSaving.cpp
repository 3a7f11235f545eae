// Writing the edit page's controls into the tag side files of the current file.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "foundation/gui/BusyCursor.h"

#include "tageditor/core/ITagEditorUnit.h"
#include "tageditor/core/MixTagFile.h"
#include "tageditor/core/TagEditorBaseTag.h"
#include "tageditor/core/TagEditorFieldWriter.h"

#include "controls/CLVCombo.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/ToolFileList.h"
#include "foundation/gui/ZvGlobal.h"
#include "tagmodel/MP3Object.h"

#include <QFileInfo>

#include <exception>

namespace {

// The tag's own error text is preferred because it is more specific; the fallback is for failures
// that left none.
void showFailure(const TMP3Object &tag, const QString &fallback)
{
    MessageService::ShowInformation(tag.LastError.isEmpty() ? fallback : tag.LastError);
}

} // namespace

// Reduces a container to a plain state, so the field writer needs no knowledge of the controls.
// Current has two meanings: the number of a number pair, or the item index of a combo.
TTagEditorFieldState TTagEditorEditWizardPageFrame::fieldState(const TAbstractContainer &container) const
{
    TTagEditorFieldState state;
    state.Modified = container.IsModified();
    state.Locked = container.IsLocked();
    state.SaveChecked = container.IsSaveChecked();
    container.GetText(state.Text);
    switch (container.Kind) {
    case TAbstractContainer::KindNumberPair: {
        const auto &pair = static_cast<const TTrackContainer &>(container);
        state.Current = pair.GetCurrent();
        state.Total = pair.GetTotal();
        break;
    }
    case TAbstractContainer::KindCombo:
        state.Current = static_cast<const TComboBoxContainer &>(container).GetItemIndex();
        break;
    case TAbstractContainer::KindYear:
        state.Empty = static_cast<const TSpinContainer &>(container).IsEmpty();
        break;
    case TAbstractContainer::KindMask:
        // A plain mask field (none of the built-in codes uses one) writes what it shows.
        state.Text = static_cast<const TMaskEditContainer &>(container).MaskEdit()->EditMaskText();
        break;
    default:
        break;
    }
    return state;
}

// Edits go into side files here, not into the audio file. The ID3v2 side file is written first,
// and the ID3v1 and Lyrics3 ones follow when asked for. A base tag that cannot be read ends the
// whole store.
void TTagEditorEditWizardPageFrame::StoreCurrentFile(bool saveID31, bool saveLyrics3)
{
    // Comes before the containers are read, so that fieldState sees the committed value.
    CommitFocusedCombo();
    // Without its library row a missing file has nothing to build on and no row
    // to take the edit: it is left alone.
    if (m_rowMissing)
        return;
    const TBusyCursor busy;
    TMP3Object tag;
    bool read = true;
    // An existing side file is the first choice of base, which keeps the edits of an earlier
    // store. After it come the library row and then the file itself.
    if (m_hasID32Side)
        read = tag.LoadTags(sideFileName(TSideFile::ID32), false, true, false, true);
    else if (m_databaseMode)
        read = BuildTagFromDatabase(tag);
    else
        read = TagEditorBaseTag::Load(tag, m_currentFile);
    // A side file built on a tag that could not be read would drop its frames.
    if (!read) {
        showFailure(tag, QStringLiteral("The tags of %1 could not be read.").arg(m_currentFile));
        return;
    }
    // An exception is reported but does not end the method. The file is then not marked as
    // processed, while the ID3v1 and Lyrics3 parts below still run.
    try {
        SaveFields(tag);
        // The file shown is the one stored (also when the step is stored without
        // being left), and Finish commits it only when its side file went in.
        if (tag.SaveID32ToFile(sideFileName(TSideFile::ID32)))
            tagEditor()->GetFileList()->SetProcessed(m_fileIndex, true);
        else
            showFailure(tag, QStringLiteral("The ID3v2 tag could not be stored."));
    } catch (const std::exception &e) {
        MessageService::ShowInformation(QString::fromLocal8Bit(e.what()));
    }

    // Both parts below may read from the audio file, which is not there in these modes, so just
    // the ID3v2 side file is written for them.
    if (m_databaseMode || m_notExisted)
        return;
    if (saveID31) {
        const QString side = sideFileName(TSideFile::ID31);
        TMP3Object id31;
        id31.LoadTags(m_hasID31Side ? side : m_currentFile, true, true, false, false);
        fillID31(id31);
        if (!id31.SaveID31ToFile(side))
            showFailure(id31, QStringLiteral("The ID3v1 tag could not be stored."));
    }
    if (saveLyrics3) {
        const QString side = sideFileName(TSideFile::Lyrics3);
        TMP3Object lyrics3;
        // As with the other tags, an earlier side file is preferred over the audio file, so
        // Lyrics3 edits add up across several stores.
        lyrics3.LoadTags(QFileInfo::exists(side) ? side : m_currentFile, false, true, true, false);
        fillLyrics3(lyrics3);
        if (!lyrics3.SaveLyrics3ToFile(side))
            showFailure(lyrics3, QStringLiteral("The Lyrics3 tag could not be stored."));
    }
}

// Carries the mix tag from the audio file over into an existing ID3v2 side file. Without a side
// file there is nothing to update, because LoadFields then reads the audio file directly.
void TTagEditorEditWizardPageFrame::TakeMixTagFromFile()
{
    const QString side = sideFileName(TSideFile::ID32);
    if (m_currentFile.isEmpty() || !QFileInfo::exists(side))
        return;
    TMP3Object file;
    TMP3Object tag;
    if (!file.LoadTags(m_currentFile, false, true, false, false)) {
        showFailure(file, m_currentFile);
        return;
    }
    if (!tag.LoadTags(side, false, true, false, true)) {
        showFailure(tag, side);
        return;
    }
    // When CopyMixTag returns false, the side file is not rewritten and no message appears. The
    // message is for a save that failed.
    if (MixTagFile::CopyMixTag(file, tag) && !tag.SaveID32ToFile(side))
        showFailure(tag, QStringLiteral("The ID3v2 tag could not be stored."));
}

void TTagEditorEditWizardPageFrame::SaveFields(TMP3Object &tag)
{
    // Has to precede the loop, which reads each container once; sort values assigned later would
    // miss this store.
    if (m_autoSortOrder)
        AutoAssignSortOrders();
    TTagEditorFieldWriter writer(tag, m_loadedValues, IsOggFileName(m_currentFile));
    for (const auto &container : m_containers) {
        const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(container->Code);
        if (!rule)
            continue;
        // Pictures bypass the field writer and go straight into the tag, because a field state has
        // no place for them.
        if (container->Kind == TAbstractContainer::KindPictures) {
            savePictures(static_cast<const TPictureContainer &>(*container), tag);
            continue;
        }
        const TTagEditorFieldState state = fieldState(*container);
        // A value is offered to the pick lists only if the writer reports true for its field.
        if (writer.WriteID32(*rule, state))
            listValue(*rule, *container, state.Text);
    }
    TRegZelvar *settings = ZvGlobal() ? &ZvGlobal()->Settings() : nullptr;
    // Finish runs after the last field. If there are no settings, true ID3v2.3 counts as off and
    // TDTG as on.
    writer.Finish(settings && settings->GetTrueID3v23(), !settings || settings->GetSaveTDTG());
}

// A written value can reach two lists: the standard data lookup, if the rule has one and that data
// is present, and the items of the combo or genre control itself.
void TTagEditorEditWizardPageFrame::listValue(const TTagEditorFieldRule &rule, TAbstractContainer &container,
                                              const QString &text)
{
    // A value already listed is refused there without a message.
    if (rule.HasLookup && m_standardData)
        m_standardData->AddLookupValue(rule.Lookup, text);
    if (container.Kind == TAbstractContainer::KindCombo)
        AddComboTextToItems(static_cast<TComboBoxContainer &>(container));
    else if (container.Kind == TAbstractContainer::KindGenre)
        AddGenreTextToItems(static_cast<TGenreContainer &>(container));
}

// Takes the field states from the same controls as the ID3v2 pass, so the tags agree. Unlike in
// SaveFields, no lists are updated and no snapshot of loaded values takes part.
void TTagEditorEditWizardPageFrame::fillID31(TMP3Object &tag)
{
    for (const auto &container : m_containers)
        if (const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(container->Code))
            TTagEditorFieldWriter::WriteID31(tag, *rule, fieldState(*container), m_allMode);
}

void TTagEditorEditWizardPageFrame::fillLyrics3(TMP3Object &tag)
{
    for (const auto &container : m_containers)
        if (const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(container->Code))
            TTagEditorFieldWriter::WriteLyrics3(tag, *rule, fieldState(*container), m_allMode);
}
