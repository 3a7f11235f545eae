/*
 * Answers the edit page's questions about a field by casting the container's generic control
 * pointer to the concrete control and forwarding the call. The typed accessors, such as Combo() or
 * Spin(), repeat that cast on each call; nothing is cached, so the control itself holds the state.
 * The forwarding methods use the accessor's result without a null test, so a live control of the
 * matching class must be set before they are called. Pictures work differently: they go through
 * arrays of guarded pointers and skip the null ones. Two free functions at the end add a field's
 * current text to its drop-down list.
 */
#include "AbstractContainer.h"

#include "controls/CLVCombo.h"
#include "controls/CLVEdit.h"
#include "controls/CLVGenre.h"
#include "controls/CLVMemo.h"
#include "controls/CLVSpeedButtonEdit.h"
#include "controls/CLVSpeedButtonMaskEdit.h"
#include "controls/CLVSpeedButtonMonthEdit.h"
#include "controls/CLVSpeedButtonSpin.h"
#include "controls/CLVTrack.h"

#include <QCheckBox>
#include <QLabel>

namespace {

// Null when the control has been destroyed, as QPointer then clears itself, and also when the
// control is of another class than T.
template <class T> T *controlAs(const QPointer<QWidget> &control)
{
    return qobject_cast<T *>(control.data());
}

// Searches in array order, so when several names contain the text the lowest index wins. The match
// is case-sensitive, and parts that were never set or are already destroyed are skipped.
template <class T, size_t N> T *firstNamed(const std::array<QPointer<T>, N> &parts, const QString &text)
{
    for (const QPointer<T> &part : parts)
        if (part && part->objectName().contains(text))
            return part;
    return nullptr;
}

} // namespace

// --- combo

TCLVCombo *TComboBoxContainer::Combo() const
{
    return controlAs<TCLVCombo>(Control);
}
bool TComboBoxContainer::IsLocked() const
{
    return Combo()->Locked();
}
bool TComboBoxContainer::IsModified() const
{
    return Combo()->State();
}
void TComboBoxContainer::GetText(QString &text) const
{
    text = Combo()->EditText();
}
int TComboBoxContainer::GetItemIndex() const
{
    return Combo()->ItemIndex();
}

// --- year

TCLVSpeedButtonSpin *TSpinContainer::Spin() const
{
    return controlAs<TCLVSpeedButtonSpin>(Control);
}
bool TSpinContainer::IsLocked() const
{
    return Spin()->Locked();
}
bool TSpinContainer::IsModified() const
{
    return Spin()->State();
}
void TSpinContainer::GetText(QString &text) const
{
    // The number is written whatever IsEmpty() says; a caller that must tell an empty year from a
    // real one has to ask IsEmpty() as well.
    text = QString::number(Spin()->Value());
}
bool TSpinContainer::IsSaveChecked() const
{
    return Spin()->SaveField();
}
bool TSpinContainer::IsEmpty() const
{
    return Spin()->IsEmpty();
}

// --- mask edit and BPM

TCLVSpeedButtonMaskEdit *TMaskEditContainer::MaskEdit() const
{
    return controlAs<TCLVSpeedButtonMaskEdit>(Control);
}
bool TMaskEditContainer::IsLocked() const
{
    return MaskEdit()->Locked();
}
bool TMaskEditContainer::IsModified() const
{
    return MaskEdit()->State();
}
bool TMaskEditContainer::IsSaveChecked() const
{
    return MaskEdit()->SaveField();
}

void TBPMContainerEx::GetText(QString &text) const
{
    // For a text such as 120.50 the two cuts give 120 and 50, and since 12050 is not 00000 the
    // full text is returned. 000.00 joins to 00000 and comes out empty.
    const QString full = MaskEdit()->EditFullText();
    // Digits 1-3 and 5-6 around the separator.
    if (IsSaveChecked() && full.mid(0, 3) + full.mid(4, 2) != QLatin1String("00000"))
        text = full;
    else
        text.clear();
}

// --- number pair

TCLVTrack *TTrackContainer::Track() const
{
    return controlAs<TCLVTrack>(Control);
}
bool TTrackContainer::IsLocked() const
{
    return Track()->Locked1() || Track()->Locked2();
}
bool TTrackContainer::IsModified() const
{
    return Track()->State();
}
bool TTrackContainer::IsSaveChecked() const
{
    return Track()->SaveField();
}
int TTrackContainer::GetCurrent() const
{
    return Track()->CurrentTrack();
}
int TTrackContainer::GetTotal() const
{
    return Track()->TotalTrack();
}

// --- genre

TAbstractCLVGenre *TGenreContainer::Genre() const
{
    return controlAs<TAbstractCLVGenre>(Control);
}
bool TGenreContainer::IsLocked() const
{
    return Genre()->Locked();
}
bool TGenreContainer::IsModified() const
{
    return Genre()->State();
}
void TGenreContainer::GetText(QString &text) const
{
    text = Genre()->GetGenreText();
}

// --- memo

TCLVMemo *TMemoContainer::Memo() const
{
    return controlAs<TCLVMemo>(Control);
}
bool TMemoContainer::IsLocked() const
{
    return Memo()->Locked();
}
bool TMemoContainer::IsModified() const
{
    return Memo()->State();
}
void TMemoContainer::GetText(QString &text) const
{
    text = Memo()->Content();
}

// --- pictures

bool TPictureContainer::IsModified() const
{
    // The flag set through SetModified() and the edits' own states are separate, so
    // SetModified(false) alone does not make the field unmodified while a description edit still
    // reports a change.
    if (PicturesChanged)
        return true;
    for (const QPointer<TCLVEdit> &edit : DescriptionEdits)
        if (edit && edit->State())
            return true;
    return false;
}

TCLVEdit *TPictureContainer::FindDescriptionEdit(const QString &text) const
{
    return firstNamed(DescriptionEdits, text);
}

QLabel *TPictureContainer::FindImage(const QString &text) const
{
    return firstNamed(Images, text);
}
QCheckBox *TPictureContainer::FindKeepBox(const QString &text) const
{
    return firstNamed(KeepBoxes, text);
}

// --- URL and people list

TCLVSpeedButtonEdit *TWEBContainer::Edit() const
{
    return controlAs<TCLVSpeedButtonEdit>(Control);
}
bool TWEBContainer::IsLocked() const
{
    return Edit()->Locked();
}
bool TWEBContainer::IsModified() const
{
    return Edit()->State();
}
void TWEBContainer::GetText(QString &text) const
{
    text = Edit()->EditText();
}
bool TWEBContainer::IsSaveChecked() const
{
    return Edit()->SaveField();
}

// --- item lists

void AddComboTextToItems(const TComboBoxContainer &container)
{
    TCLVCombo *combo = container.Combo();
    const QString text = combo->EditText();
    // MatchFixedString alone ignores case; with MatchCaseSensitive a listed "Rock" does not stop
    // "rock" from being added. The list is handed back as a whole, with the new text last.
    if (combo->Combo()->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        combo->SetItems(combo->Items() << text);
}

void AddGenreTextToItems(const TGenreContainer &container)
{
    TAbstractCLVGenre *genre = container.Genre();
    const QString text = genre->GetGenreText();
    QStringList items = genre->ComboItems();
    // QStringList::contains compares whole strings and case by default, the same rule as for the
    // combo. The control's list is replaced only when there is something to add.
    if (!items.contains(text)) {
        items << text;
        genre->SetComboItems(items);
    }
}
