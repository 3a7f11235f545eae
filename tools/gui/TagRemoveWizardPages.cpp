/*
 * Builds the wizard's tag-kind page and the field page that the four kinds share, and works out
 * where Back and Next lead. A kind number from 0 to 3 ties the parts together: it picks the check
 * box on the tag-kind page, the index of the field page and the branch taken on leaving it. The
 * tag-kind page answers from its own controls, while a field page asks the owning wizard wherever
 * the answer depends on the other ticks. Choices live in the widgets themselves, and disabled
 * controls keep their ticks, so look at the radio button before trusting a tick.
 */
#include "TagRemoveWizardPages.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Widget has to offer a constructor taking caption and parent. The parent owns the new widget from
// the start, before it joins a layout.
template <typename Widget> Widget *rtwControl(QWidget *parent, const char *name, const QString &caption)
{
    auto *widget = new Widget(caption, parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Has to equal ID31Page in the wizard's Page enum, with the other field pages following in kind
// order: Ogg is kind 3, so 3 + 3 = 6, which is OggPage.
constexpr int kRTWFirstFieldPage = 3;

} // namespace

// ---- the tag-kind page

TTagRemoveSelectFrame::TTagRemoveSelectFrame(QWidget *wizard) : TAbstractWizardPageFrame(wizard)
{
    setObjectName(QStringLiteral("TagRemoveSelectFrame"));
    auto *layout = new QVBoxLayout(Content());
    AllTagsRadioButton = rtwControl<QRadioButton>(Content(), "AllTagsRadioButton",
                                                  QStringLiteral("Remove All Tags From The Files"));
    SpecificTagsRadioButton = rtwControl<QRadioButton>(
        Content(), "SpecificTagsRadioButton", QStringLiteral("Remove Only The Following Specific Tags"));
    ID31CheckBox = rtwControl<QCheckBox>(Content(), "ID31CheckBox", QStringLiteral("ID3 v1.x Tags"));
    ID32CheckBox = rtwControl<QCheckBox>(Content(), "ID32CheckBox", QStringLiteral("ID3 v2.x Tags"));
    L32CheckBox = rtwControl<QCheckBox>(Content(), "L32CheckBox", QStringLiteral("Lyrics 3 v2.0 Tags"));
    OggCheckBox =
        rtwControl<QCheckBox>(Content(), "OggCheckBox",
                              QStringLiteral("Ogg Vorbis Tags (Will only have effect on Ogg Vorbis files)"));
    HelpLabel =
        rtwControl<QLabel>(Content(), "HelpLabel",
                           QStringLiteral("Selecting ID3 v1.x, ID3 v2.x and Lyrics 3 v2.0 will only affect "
                                          "MPEG files.\r\rSelecting Ogg Vorbis will only affect Ogg Vorbis "
                                          "files."));
    HelpLabel->setWordWrap(true);
    layout->addWidget(AllTagsRadioButton);
    layout->addWidget(SpecificTagsRadioButton);
    auto *boxes = new QVBoxLayout;
    boxes->setContentsMargins(24, 0, 0, 0);
    for (QCheckBox *box : {ID31CheckBox, ID32CheckBox, L32CheckBox, OggCheckBox})
        boxes->addWidget(box);
    layout->addLayout(boxes);
    layout->addSpacing(12);
    layout->addWidget(HelpLabel);
    layout->addStretch(1);

    AllTagsRadioButton->setChecked(true);
    // clicked fires for the user's clicks but not for setChecked(), so code that calls
    // SetRemoveAll() has to call ApplyChoice() as well to bring the boxes and the caption in line.
    for (QRadioButton *button : {AllTagsRadioButton, SpecificTagsRadioButton})
        connect(button, &QRadioButton::clicked, this, &TTagRemoveSelectFrame::ApplyChoice);
    // Comes before the replacement below, so that carriage returns in a translated text become
    // line breaks too.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    // The label's breaks are the old carriage returns.
    HelpLabel->setText(HelpLabel->text().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Matches the initial remove-all choice without going through ApplyChoice(), which would also
    // reach for the wizard's caption during construction.
    for (QCheckBox *box : {ID31CheckBox, ID32CheckBox, L32CheckBox, OggCheckBox})
        box->setEnabled(false);
}

bool TTagRemoveSelectFrame::RemoveAll() const
{
    return AllTagsRadioButton->isChecked();
}

// Checking one button unchecks the other, because radio buttons with the same parent exclude each
// other.
void TTagRemoveSelectFrame::SetRemoveAll(bool removeAll)
{
    (removeAll ? AllTagsRadioButton : SpecificTagsRadioButton)->setChecked(true);
}

// Numbers outside 0 to 2 land on the Ogg box, so a wrong kind gives a valid pointer and no error.
QCheckBox *TTagRemoveSelectFrame::KindBox(int kind) const
{
    switch (kind) {
    case 0:
        return ID31CheckBox;
    case 1:
        return ID32CheckBox;
    case 2:
        return L32CheckBox;
    default:
        return OggCheckBox;
    }
}

// Reads the tick even while the box is disabled. Ticks made under the specific choice survive a
// switch to remove-all, so ask RemoveAll() first.
bool TTagRemoveSelectFrame::KindTicked(int kind) const
{
    return KindBox(kind)->isChecked();
}

void TTagRemoveSelectFrame::ApplyChoice()
{
    const bool specific = SpecificTagsRadioButton->isChecked();
    for (QCheckBox *box : {ID31CheckBox, ID32CheckBox, L32CheckBox, OggCheckBox})
        box->setEnabled(specific);
    // An owner that is not an IWizardMainForm goes without the caption; the boxes are set either
    // way.
    if (IWizardMainForm *wizard = dynamic_cast<IWizardMainForm *>(Owner()))
        wizard->SetFinishCaption(!specific);
}

int TTagRemoveSelectFrame::GetNextPageIndex()
{
    if (RemoveAll())
        return FinishPage;
    // The lowest ticked kind wins. With Lyrics3 and Ogg ticked the loop stops at kind 2 and
    // returns 3 + 2 = 5.
    for (int kind = 0; kind < 4; ++kind) {
        if (KindTicked(kind))
            return kRTWFirstFieldPage + kind;
    }
    return 0;
}

// ---- the field pages

TTagRemoveFieldsPageFrame::TTagRemoveFieldsPageFrame(QWidget *wizard, quint8 kind, const QString &name)
    : TAbstractWizardPageFrame(wizard), m_kind(kind)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(Content());
    AllRadioButton = rtwControl<QRadioButton>(Content(), "AllRadioButton", QStringLiteral("All"));
    SpecifiedRadioButton =
        rtwControl<QRadioButton>(Content(), "SpecifiedRadioButton", QStringLiteral("Specified"));
    auto *choice = new QHBoxLayout;
    choice->addWidget(AllRadioButton);
    choice->addWidget(SpecifiedRadioButton);
    choice->addStretch(1);
    layout->addLayout(choice);
    FieldsListBox = new QListWidget(Content());
    FieldsListBox->setObjectName(QStringLiteral("FieldsListBox"));
    layout->addWidget(FieldsListBox, 1);
    AllButton = rtwControl<QPushButton>(Content(), "AllButton", QStringLiteral("All"));
    NoneButton = rtwControl<QPushButton>(Content(), "NoneButton", QStringLiteral("None"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AllButton);
    buttons->addWidget(NoneButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Set before the connection exists, so the slot does not run here; the call at the end of the
    // constructor sets the first state.
    AllRadioButton->setChecked(true);
    // One connection is enough: the two buttons exclude each other, so this one toggles whenever
    // the choice changes in either direction.
    connect(AllRadioButton, &QRadioButton::toggled, this, &TTagRemoveFieldsPageFrame::applyChoice);
    connect(AllButton, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(NoneButton, &QPushButton::clicked, this, [this] { TickAll(false); });
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    applyChoice();
}

bool TTagRemoveFieldsPageFrame::Whole() const
{
    return AllRadioButton->isChecked();
}

void TTagRemoveFieldsPageFrame::SetWhole(bool whole)
{
    (whole ? AllRadioButton : SpecifiedRadioButton)->setChecked(true);
    // toggled stays silent when the button already has the wanted state, hence the direct call.
    applyChoice();
}

void TTagRemoveFieldsPageFrame::applyChoice()
{
    const bool specified = SpecifiedRadioButton->isChecked();
    // The casts give the braced list a single element type, which it needs because the controls
    // are of different classes.
    for (QWidget *control : {static_cast<QWidget *>(FieldsListBox), static_cast<QWidget *>(AllButton),
                             static_cast<QWidget *>(NoneButton)})
        control->setEnabled(specified);
}

// Deletes the items, so pointers to them go stale. The All or Specified choice is left alone.
void TTagRemoveFieldsPageFrame::ClearLines()
{
    FieldsListBox->clear();
}

void TTagRemoveFieldsPageFrame::AddLine(const QString &text, bool ticked)
{
    // Passing the list to the constructor appends the item and makes the list its owner.
    auto *item = new QListWidgetItem(text, FieldsListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Set for unticked lines too, because an item without a check state shows no box.
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

int TTagRemoveFieldsPageFrame::LineCount() const
{
    return FieldsListBox->count();
}

// The index has to lie between 0 and LineCount() - 1: item() returns null outside that range and
// the result is used directly. The same holds for LineTicked() and SetLineTicked().
QString TTagRemoveFieldsPageFrame::LineText(int index) const
{
    return FieldsListBox->item(index)->text();
}

bool TTagRemoveFieldsPageFrame::LineTicked(int index) const
{
    return FieldsListBox->item(index)->checkState() == Qt::Checked;
}

void TTagRemoveFieldsPageFrame::SetLineTicked(int index, bool ticked)
{
    FieldsListBox->item(index)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TTagRemoveFieldsPageFrame::TickAll(bool ticked)
{
    for (int i = 0; i < FieldsListBox->count(); ++i)
        SetLineTicked(i, ticked);
}

// Navigation cannot do without the wizard, so an owner lacking the interface raises an exception,
// where ApplyChoice() merely skips the caption.
ITagRemoveWizardForm *TTagRemoveFieldsPageFrame::form() const
{
    auto *wizard = dynamic_cast<ITagRemoveWizardForm *>(Owner());
    if (!wizard)
        throw EIntfCastError();
    return wizard;
}

// ID3v1 is the first kind, so Back from it can only mean the tag-kind page, index 2. The later
// kinds depend on which earlier ones are ticked and leave that to the wizard.
int TTagRemoveFieldsPageFrame::GetPreviousPageIndex()
{
    switch (m_kind) {
    case 0:
        return 2;
    case 1:
        return form()->GetPreviousBeforeID32();
    case 2:
        return form()->GetPreviousBeforeLyrics3();
    default:
        return form()->GetPreviousBeforeOgg();
    }
}

// Ogg is the last kind, so its page finishes without asking the wizard.
int TTagRemoveFieldsPageFrame::GetNextPageIndex()
{
    switch (m_kind) {
    case 0:
        return form()->GetNextAfterID31();
    case 1:
        return form()->GetNextAfterID32();
    case 2:
        return form()->GetNextAfterLyrics3();
    default:
        return FinishPage;
    }
}
