// Loading a file into the edit page's controls.
#include "TagEditorEditWizardPageFrameUnit.h"

#include "tageditor/core/ITagEditorUnit.h"

#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVGenre.h"
#include "controls/CLVMemo.h"
#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"
#include "controls/EllipsLabel.h"
#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/ToolFileList.h"
#include "tagmodel/MP3Object.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>

using K = TFieldValueKind;

namespace {

// TBPM stores five digits; the field shows them around the separator.
QString shownBPM(const QString &stored)
{
    static const QRegularExpression fiveDigits(QStringLiteral("^\\d{5}$"));
    if (!fiveDigits.match(stored).hasMatch())
        return stored;
    // The first three digits are the whole part and the last two the fraction, so a stored 12850
    // is shown as 128.50, with the decimal sign of the user's locale. Text of another shape is
    // returned unchanged above.
    return stored.left(3) + QLocale().decimalPoint() + stored.mid(3);
}

// The requested state is combined with that of the button's command, so switching the fields back
// on after an Ogg file does not revive a button whose action is disabled. A null button is
// ignored, which lets callers pass optional buttons.
void enableButton(QAbstractButton *button, bool enabled)
{
    if (!button)
        return;
    // A button bound to a command that is off stays off.
    const QList<QAction *> actions = button->actions();
    // The action named in the "action" property takes precedence. The first entry of the widget's
    // own action list is the fallback, and a button with neither simply follows the requested
    // state.
    const QVariant bound = button->property("action");
    auto *action = qobject_cast<QAction *>(bound.value<QObject *>());
    if (!action && !actions.isEmpty())
        action = actions.first();
    button->setEnabled(enabled && (!action || action->isEnabled()));
}

} // namespace

// Names are built from m_fileIndex, so the index has to be set before this is called; LoadFields
// does that in its first lines. Although const, the method can change the shared file list by
// filling in its cache folder.
QString TTagEditorEditWizardPageFrame::sideFileName(TSideFile kind) const
{
    TToolFileList *list = tagEditor()->GetFileList();
    // The folder must be in place before the names are asked for. A folder that is already set is
    // kept, so later calls go on using the same side files.
    if (list->CacheFolder.isEmpty())
        list->CacheFolder = m_sideFileFolder;
    switch (kind) {
    case TSideFile::ID32:
        return list->GetID32CacheName(m_fileIndex);
    case TSideFile::ID31:
        return list->GetID31CacheName(m_fileIndex);
    case TSideFile::Lyrics3:
        break;
    }
    return list->GetL3CacheName(m_fileIndex);
}

// Puts controls into a neutral state through their Load calls. With keepTrack the TRCK pair is
// skipped, because automatic numbering in loadTrack computes the next number from the one still
// displayed.
void TTagEditorEditWizardPageFrame::ClearFields(bool keepTrack)
{
    for (const auto &container : m_containers) {
        switch (container->Kind) {
        case TAbstractContainer::KindCombo: {
            TCLVCombo *combo = static_cast<TComboBoxContainer &>(*container).Combo();
            // A pure drop-down list goes back to its first entry, while the other combo styles get
            // empty text.
            if (combo->Style() == TComboStyle::csDropDownList)
                combo->LoadItemIndex(0);
            else
                combo->LoadText(QString(), false);
            break;
        }
        case TAbstractContainer::KindMask: {
            TCLVSpeedButtonMaskEdit *mask = static_cast<TMaskEditContainer &>(*container).MaskEdit();
            mask->LoadText(QString());
            mask->LoadSaveField(false);
            break;
        }
        case TAbstractContainer::KindNumberPair: {
            // The test is on the code, not on the kind, so other number pairs such as the disc
            // number are still reset to 1 of 1.
            if (keepTrack && container->Code == QLatin1String("TRCK"))
                break;
            TCLVTrack *track = static_cast<TTrackContainer &>(*container).Track();
            track->LoadCurrent(1);
            track->LoadTotal(1);
            // A lock on either half is enough to keep the pair marked for saving and coloured
            // after the reset. With no lock, both marks are taken off.
            const bool locked = track->Locked1() || track->Locked2();
            track->SetSaveField(locked);
            track->SetStateColor(locked);
            break;
        }
        case TAbstractContainer::KindYear:
            // The false flag is the one loadField also passes for a file without a year, so this
            // number does not count as a loaded year.
            static_cast<TSpinContainer &>(*container).Spin()->LoadValue(2002, false);
            break;
        case TAbstractContainer::KindGenre:
            static_cast<TGenreContainer &>(*container).Genre()->LoadGenre(QString());
            break;
        default:
            break;
        }
    }
}

// Chooses where the tag comes from, then hands it to the controls. Side files from an earlier
// store win over the audio file, so edits already made reappear when the user returns to a file.
// The library is used when the file does not exist and it has no ID3v2 or ID3v1 side file.
void TTagEditorEditWizardPageFrame::LoadFields(const QString &fileName, const QString &cacheGuid,
                                               int direction, bool autoOriginalFileName,
                                               bool autoTrackNumbering, bool autoSortOrder, bool isFirstFile,
                                               int databaseId, bool notExisted, bool autoTotalTracks,
                                               int fileCount, int fileIndex)
{
    // These members come first because the helpers below read them: sideFileName needs the index.
    // The two mode flags are cleared so that nothing from the previous file steers
    // StoreCurrentFile, which branches on both.
    m_notExisted = notExisted;
    m_fileIndex = fileIndex;
    m_databaseId = databaseId;
    m_databaseMode = false;
    m_rowMissing = false;
    // Runs while m_currentFile still has its earlier value; the new name is assigned on the next
    // line.
    keepLockedPictures();
    m_currentFile = fileName;
    m_cacheGuid = cacheGuid;
    UpdatePictureActions();
    const QString id32Side = sideFileName(TSideFile::ID32);
    const QString id31Side = sideFileName(TSideFile::ID31);
    m_hasID32Side = QFileInfo::exists(id32Side);
    m_hasID31Side = QFileInfo::exists(id31Side);
    // One existing side file is enough to stay out of this branch, even for a missing file. The
    // return skips the rest of the method, so the library path has to fill the controls by itself.
    if (!m_hasID32Side && !m_hasID31Side && m_notExisted) {
        LoadFromDatabase(databaseId, autoTrackNumbering, direction, isFirstFile, autoSortOrder);
        return;
    }
    // Kept for SaveFields, which assigns the sort orders again just before writing.
    m_autoSortOrder = autoSortOrder;

    TMP3Object tag;
    // ID3v2 and ID3v1 lie in separate side files. The ID3v1 part is read into its own object and
    // copied over, so that the code below works with a single tag whatever the source was.
    if (m_hasID32Side || m_hasID31Side) {
        if (m_hasID32Side)
            tag.LoadTags(id32Side, false, true, false, true);
        if (m_hasID31Side) {
            TMP3Object id31;
            id31.LoadTags(id31Side, true, false, false, false);
            id31.CopyID31To(tag);
        }
        // Duration, size and bit rate are taken from the audio file and not from the side files.
        // When the audio file is gone, the library's figures stand in for them.
        if (QFileInfo::exists(fileName)) {
            TMP3Object audio;
            audio.LoadAudioInfo(fileName);
            m_durationSeconds = audio.GetDurationSeconds();
            m_fileSize = audio.GetFileSize();
            m_bitRate = audio.GetBitRate();
        } else {
            // What the library knew of the file while it was there.
            m_durationSeconds = GetDatabaseSongLength();
            m_fileSize = GetDatabaseFileSize();
            m_bitRate = GetDatabaseBitRate();
        }
    } else {
        tag.LoadTags(fileName, true, true, false, true);
        m_durationSeconds = tag.GetDurationSeconds();
        m_fileSize = tag.GetFileSize();
        m_bitRate = tag.GetBitRate();
    }

    // Fields are switched back on only if an earlier Ogg file restricted them. Between two files
    // of other types their enabled state is left as it is.
    if (IsOggFileName(fileName))
        DisableNonOggFields();
    else if (m_oggRestricted)
        EnableAllFields();

    // A snapshot of the values as read, taken before the controls are touched. SaveFields passes
    // it to the field writer together with the edited tag.
    m_loadedValues = TTagEditorLoadedValues::From(tag);
    // The first picture container takes the pictures. A further one would fall through to
    // loadField, which does nothing for that kind.
    bool picturesLoaded = false;
    for (const auto &container : m_containers) {
        const TTagEditorFieldRule *rule = TagEditorFieldRules::Find(container->Code);
        // Containers without a rule are skipped here, and loadField relies on that: it
        // dereferences the result of the same lookup without a check.
        if (!rule)
            continue;
        if (container->Kind == TAbstractContainer::KindNumberPair && rule->Kind == K::Track)
            loadTrack(static_cast<TTrackContainer &>(*container), tag, autoTrackNumbering, isFirstFile,
                      direction);
        else if (container->Kind == TAbstractContainer::KindNumberPair && rule->Kind == K::PartOfSet)
            loadPartOfSet(static_cast<TTrackContainer &>(*container), tag);
        else if (container->Kind == TAbstractContainer::KindFileData)
            fillFileData(static_cast<TStaticContainer &>(*container));
        else if (container->Kind == TAbstractContainer::KindPictures && !picturesLoaded) {
            loadPictures(static_cast<TPictureContainer &>(*container), tag);
            picturesLoaded = true;
        } else
            loadField(*container, tag, autoOriginalFileName, autoSortOrder);
    }

    // Done after the loop so that the file count replaces the total loadTrack has just shown. With
    // 12 files, a track stored as 3 of 10 appears as 3 of 12.
    if (autoTotalTracks)
        if (auto *track = dynamic_cast<TTrackContainer *>(FindContainer(QStringLiteral("TRCK"))))
            track->Track()->LoadTotal(fileCount);
    selectFocusedText();
}

// The edit text is set only when capitalising changes it. Setting it registers as a user change,
// so text that is already right must not pass through here. Locked fields keep their text.
void TTagEditorEditWizardPageFrame::showCapitalised(TAbstractContainer &container, const QString &value)
{
    if (container.Kind != TAbstractContainer::KindCombo || container.IsLocked())
        return;
    TCLVCombo *combo = static_cast<TComboBoxContainer &>(container).Combo();
    const QString capitalised = Capitalize(value);
    if (capitalised != combo->EditText())
        combo->SetEditText(capitalised);
}

// Load calls show what the file holds, and a Set call on top of them records a change to be
// written. Keep the two apart, or unchanged fields would count as edited. Track, disc, picture and
// file data containers are handled by LoadFields.
void TTagEditorEditWizardPageFrame::loadField(TAbstractContainer &container, const TMP3Object &tag,
                                              bool autoOriginalFileName, bool autoSortOrder)
{
    const TTagEditorFieldRule &rule = *TagEditorFieldRules::Find(container.Code);
    const QString value = rule.Get ? (tag.*rule.Get)() : QString();
    switch (container.Kind) {
    case TAbstractContainer::KindCombo: {
        TCLVCombo *combo = static_cast<TComboBoxContainer &>(container).Combo();
        if (rule.Kind == K::ItemIndex) {
            combo->LoadItemIndex(rule.GetNumber(tag));
            return;
        }
        // The stored name is looked up in the combo's own items. A name that is not among them
        // gives index -1, which means no selection.
        if (rule.Kind == K::MediaName) {
            combo->LoadItemIndex(combo->Items().indexOf(value));
            return;
        }
        // A rule marked OnlyIntoEmpty gives way to text already in the combo and to a lock, so it
        // cannot replace a value shown there before.
        if (!rule.Get || (rule.OnlyIntoEmpty && (!combo->EditText().isEmpty() || combo->Locked())))
            return;
        combo->LoadText(value);
        // Shown as a change, so that it is written.
        if (rule.FromFileName && autoOriginalFileName && !combo->Locked())
            combo->SetEditText(QFileInfo(m_currentFile).fileName());
        if (rule.Capitalise)
            showCapitalised(container, value);
        // The sort field is derived from this value only when the tag has no sort value of its
        // own, so one stored in the file is kept. The sort rule is used unchecked: a SortOrderCode
        // must name a rule that has a getter.
        if (autoSortOrder && rule.SortOrderCode) {
            const TTagEditorFieldRule *sortRule =
                TagEditorFieldRules::Find(QLatin1String(rule.SortOrderCode));
            auto *sort = dynamic_cast<TComboBoxContainer *>(FindContainer(QLatin1String(rule.SortOrderCode)));
            if (sort && !sort->IsLocked() && (tag.*sortRule->Get)().isEmpty())
                sort->Combo()->SetEditText(Capitalize(value));
        }
        return;
    }
    case TAbstractContainer::KindGenre: {
        TAbstractCLVGenre *genre = static_cast<TGenreContainer &>(container).Genre();
        genre->LoadGenre(value);
        const QString capitalised = Capitalize(value);
        // Compared with the value from the tag, so a genre that is already capitalised is not
        // turned into a change.
        if (!genre->Locked() && capitalised != value)
            genre->SetGenreText(capitalised);
        return;
    }
    case TAbstractContainer::KindMemo: {
        // Only the first lyrics entry is shown. The count is checked first because entry 0 does
        // not exist in a tag without lyrics.
        const QString text =
            rule.Kind == K::Lyrics ? (tag.GetLyricsCount() < 1 ? QString() : tag.GetLyricsText(0)) : value;
        static_cast<TMemoContainer &>(container).Memo()->LoadText(text);
        return;
    }
    case TAbstractContainer::KindMask:
    case TAbstractContainer::KindBPM:
        loadMask(static_cast<TMaskEditContainer &>(container), value, rule.Kind == K::BPM);
        return;
    case TAbstractContainer::KindYear: {
        if (!rule.GetNumber)
            return;
        const int year = rule.GetNumber(tag);
        auto *spin = static_cast<TSpinContainer &>(container).Spin();
        // Both -1 and 0 stand for no year and leave the field at 0 with the flag off, while a year
        // such as 1999 is loaded with the flag on.
        if (year != -1 && year != 0)
            spin->LoadValue(year, true);
        else
            spin->LoadValue(0, false);
        return;
    }
    case TAbstractContainer::KindURL:
    case TAbstractContainer::KindPeopleList:
        static_cast<TWEBContainer &>(container).Edit()->LoadText(value);
        return;
    default:
        return;
    }
}

// The save mark follows the stored value, not the reformatted text. A locked BPM field is marked
// even if this file has no BPM, so that the locked value is carried into it.
void TTagEditorEditWizardPageFrame::loadMask(TMaskEditContainer &container, const QString &value, bool bpm)
{
    TCLVSpeedButtonMaskEdit *mask = container.MaskEdit();
    mask->LoadText(bpm ? shownBPM(value) : value);
    mask->LoadSaveField(!value.isEmpty());
    if (bpm && mask->Locked())
        mask->SetSaveField(true);
}

// Automatic numbering is tried first, then the file's own numbers in the order ID3v2, Vorbis,
// ID3v1, and finally the locks. The first branch that fits decides both the numbers and the save
// mark.
void TTagEditorEditWizardPageFrame::loadTrack(TTrackContainer &container, const TMP3Object &tag,
                                              bool autoTrackNumbering, bool isFirstFile, int direction)
{
    TCLVTrack *track = container.Track();
    const bool ogg = IsOggFileName(m_currentFile);
    auto loadPair = [track](int current, int total) {
        track->LoadCurrent(current);
        track->LoadTotal(total);
        track->SetSaveField(true);
    };
    if (autoTrackNumbering && isFirstFile) {
        if (tag.HasID32Track()) {
            // The first file sets the starting point for those that follow, so a missing number
            // becomes 1: a stored 0 of 12 is loaded as 1 of 12, while 5 of 12 stays.
            loadPair(tag.GetID32TrackNumber() == 0 ? 1 : tag.GetID32TrackNumber(), tag.GetID32TrackTotal());
        } else if (ogg) {
            loadPair(tag.GetVorbisTrackNumber() == 0 ? 1 : tag.GetVorbisTrackNumber(),
                     tag.GetVorbisTrackTotal());
        } else {
            // ID3v1 has a track number but no total, so the number is used for both halves: 7
            // gives 7 of 7, and 0 gives 1 of 1.
            const int id31 = tag.GetID31TrackNumber();
            loadPair(id31 != 0 ? id31 : 1, id31 != 0 ? id31 : 1);
        }
    } else if (autoTrackNumbering) {
        // The number carries over from the previous file's step.
        if (!track->Locked1()) {
            // The file's own number is not consulted here. From 5, a direction of 1 gives 6 and a
            // direction of -1 gives 4. The total stays as shown, and a locked number is not
            // advanced.
            track->LoadCurrent(track->CurrentTrack() + direction);
            track->SetSaveField(true);
        }
    } else if (tag.HasID32Track()) {
        loadPair(tag.GetID32TrackNumber(), tag.GetID32TrackTotal());
    } else if (ogg) {
        loadPair(tag.GetVorbisTrackNumber(), tag.GetVorbisTrackTotal());
    } else if (const int id31 = tag.GetID31TrackNumber(); id31 != 0) {
        track->LoadCurrent(id31);
        // Without automatic numbering the total is emptied, so one left from the previous file is
        // not taken for this file's.
        track->ClearTotal();
        track->SetSaveField(true);
    } else if (track->Locked1() && track->Locked2()) {
        // With both halves locked, the displayed pair is left as it is and marked, so it is
        // written to a file that has no track number.
        track->SetSaveField(true);
    } else {
        track->LoadCurrent(1);
        track->SetSaveField(track->Locked1() || track->Locked2());
    }
    // With automatic numbering, the colour marks numbers that were counted on, which is the case
    // from the second file onwards. Otherwise it shows that a half is locked.
    track->SetStateColor(autoTrackNumbering ? !isFirstFile : track->Locked1() || track->Locked2());
}

void TTagEditorEditWizardPageFrame::loadPartOfSet(TTrackContainer &container, const TMP3Object &tag)
{
    TCLVTrack *track = container.Track();
    // The stored text decides, not the parsed number. Without it the displayed numbers stay and
    // only the save mark is dropped, unless the container is locked.
    if (!tag.GetCDText().isEmpty()) {
        track->LoadCurrent(tag.GetCDNumber());
        track->LoadTotal(tag.GetCDTotal());
        track->SetSaveField(true);
    } else if (!container.IsLocked()) {
        track->SetSaveField(false);
    }
    track->SetStateColor(false);
}

void TTagEditorEditWizardPageFrame::fillFileData(TStaticContainer &container)
{
    const QFileInfo info(m_currentFile);
    // The order must match that of ValueLabels, since the loop pairs them by index, and there may
    // be no more labels than entries. The size is clamped before the unsigned conversion, where -1
    // would turn into a huge number.
    const QString values[] = {
        FormatDuration(m_durationSeconds, false),
        FormatBytesAsMb(quint64(qMax<qint64>(m_fileSize, 0))),
        QString::number(m_bitRate),
        info.path() + QLatin1Char('/'),
        info.fileName(),
        tagEditor()->GetNextFileName(),
    };
    for (size_t i = 0; i < container.ValueLabels.size(); ++i) {
        if (TEllipsLabel *label = container.ValueLabels[i]) {
            label->setText(values[i]);
            label->setToolTip(values[i]);
        }
    }
}

// Fields that Ogg files can hold are skipped for both values of the flag, so their state is not
// touched when moving between file types.
void TTagEditorEditWizardPageFrame::setFieldsEnabled(bool enabled)
{
    for (const auto &container : m_containers) {
        if (TagEditorFieldRules::IsOggEditable(container->Code))
            continue;
        switch (container->Kind) {
        case TAbstractContainer::KindCombo:
            static_cast<TComboBoxContainer &>(*container).Combo()->SetcEnabled(enabled);
            break;
        case TAbstractContainer::KindYear:
            static_cast<TSpinContainer &>(*container).Spin()->SetcEnabled(enabled);
            break;
        case TAbstractContainer::KindMask:
            static_cast<TMaskEditContainer &>(*container).MaskEdit()->SetcEnabled(enabled);
            break;
        case TAbstractContainer::KindBPM: {
            auto &bpm = static_cast<TBPMContainerEx &>(*container);
            bpm.MaskEdit()->SetcEnabled(enabled);
            enableButton(bpm.GetBPMButton, enabled);
            break;
        }
        case TAbstractContainer::KindNumberPair:
            static_cast<TTrackContainer &>(*container).Track()->SetcEnabled(enabled);
            break;
        case TAbstractContainer::KindPictures: {
            auto &pictures = static_cast<TPictureContainer &>(*container);
            // Each of the three picture slots may lack any of its controls, so every pointer is
            // tested.
            for (size_t i = 0; i < 3; ++i) {
                if (pictures.DescriptionEdits[i])
                    pictures.DescriptionEdits[i]->SetcEnabled(enabled);
                if (pictures.KeepBoxes[i])
                    pictures.KeepBoxes[i]->setEnabled(enabled);
                if (pictures.Images[i])
                    pictures.Images[i]->setEnabled(enabled);
            }
            break;
        }
        case TAbstractContainer::KindMemo: {
            auto &memo = static_cast<TMemoContainer &>(*container);
            for (const QPointer<QAbstractButton> &button : memo.Buttons)
                enableButton(button, enabled);
            memo.Memo()->SetcEnabled(enabled);
            break;
        }
        default:
            break;
        }
    }
}

void TTagEditorEditWizardPageFrame::DisableNonOggFields()
{
    setFieldsEnabled(false);
    m_oggRestricted = true;
}

void TTagEditorEditWizardPageFrame::EnableAllFields()
{
    setFieldsEnabled(true);
    m_oggRestricted = false;
}
