/*
 * Lays out the simple search form and turns its controls into SQL statements. Choice takes a
 * snapshot of the controls and BuildSQL hands it to SimpleSearch, so nothing is cached between
 * searches. The radio buttons of each class enable or grey out the editors for a specified value,
 * and ResetClasses brings both groups and their editors back into step. User actions leave the
 * frame in two ways: Enter clicks the search button, whose action is supplied from outside, and
 * the label at the bottom emits AdvancedModeClicked. Both are caught in eventFilter.
 */
#include "DBSearchSimpleFrame.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/NamedObjects.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <climits>

namespace {

// Bold at all times, underlined only while the mouse is over the label, so that it looks like a
// link. The label's current font is the starting point, which keeps its family and size.
void setSimpleLabelFont(QLabel *label, bool hovered)
{
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(hovered);
    label->setFont(font);
}

} // namespace

TDBSearchSimpleFrame::TDBSearchSimpleFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DBSearchSimpleFrame"));
    FormTranslation::MarkAsFrame(this);
    // Must be set before ResetClasses runs at the end, because setEditColours paints disabled
    // editors with it.
    m_panelColour = GetExplorerBarColor();
    setFrameShape(QFrame::StyledPanel);
    // Without this a child widget does not paint its own Window colour, and the palette set below
    // would not show.
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, m_panelColour);
    setPalette(panel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(new QLabel(QStringLiteral("Search for:"), this));
    SearchWordEdit = WithObjectName(new QLineEdit(this), "SearchWordEdit");
    layout->addWidget(SearchWordEdit);
    SearchCLVSpeedButton = WithObjectName(new QToolButton(this), "SearchCLVSpeedButton");
    SearchCLVSpeedButton->setText(QStringLiteral("Search"));
    SearchCLVSpeedButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(SearchCLVSpeedButton, 0, Qt::AlignRight);
    ExactMDFlatCheckBox = WithObjectName(new QCheckBox(QStringLiteral("E&xact matches"), this), "ExactMDFlatCheckBox");
    SubtracksCLVFlatCheckBox =
        WithObjectName(new QCheckBox(QStringLiteral("Search in s&ubtracks"), this), "SubtracksCLVFlatCheckBox");
    layout->addWidget(ExactMDFlatCheckBox);
    layout->addWidget(SubtracksCLVFlatCheckBox);

    // Boxes are added to the layout as they are made, so the order of the calls is the order on
    // screen.
    const auto group = [this, layout](const char *name, const QString &title) {
        auto *box = WithObjectName(new QGroupBox(title, this), name);
        layout->addWidget(box);
        return box;
    };
    QGroupBox *sizeBox = group("SizeGroupBox", QStringLiteral("What size is the file?"));
    auto *sizeLayout = new QVBoxLayout(sizeBox);
    SizeIgnoreCLVFlatRadioButton =
        WithObjectName(new QRadioButton(QStringLiteral("Don't remember"), sizeBox), "SizeIgnoreCLVFlatRadioButton");
    SizeSmallCLVFlatRadioButton = WithObjectName(new QRadioButton(QStringLiteral("Small (less than 1 MB)"), sizeBox),
                                        "SizeSmallCLVFlatRadioButton");
    SizeMediumCLVFlatRadioButton = WithObjectName(new QRadioButton(QStringLiteral("Medium (less than 4 MB)"), sizeBox),
                                         "SizeMediumCLVFlatRadioButton");
    SizeLargeCLVFlatRadioButton = WithObjectName(new QRadioButton(QStringLiteral("Large (more than 8 MB)"), sizeBox),
                                        "SizeLargeCLVFlatRadioButton");
    SpecifySizeCLVFlatRadioButton = WithObjectName(new QRadioButton(QStringLiteral("Specify size (in KB)"), sizeBox),
                                          "SpecifySizeCLVFlatRadioButton");
    SizeComboBox = WithObjectName(new QComboBox(sizeBox), "SizeComboBox");
    SizeCLVFlatSpinEdit = WithObjectName(new QSpinBox(sizeBox), "SizeCLVFlatSpinEdit");
    // A QSpinBox stops at 99 by default, too small for sizes in KB. The upper limit is the largest
    // value its int can hold, and negative sizes cannot be entered.
    SizeCLVFlatSpinEdit->setRange(0, INT_MAX);
    auto *sizeButtons = new QButtonGroup(sizeBox);
    for (QRadioButton *b :
         {SizeIgnoreCLVFlatRadioButton, SizeSmallCLVFlatRadioButton, SizeMediumCLVFlatRadioButton,
          SizeLargeCLVFlatRadioButton, SpecifySizeCLVFlatRadioButton}) {
        sizeButtons->addButton(b);
        sizeLayout->addWidget(b);
        // clicked is not emitted by setChecked, so code that selects a button must call
        // sizeClassChanged itself, as ResetClasses does.
        connect(b, &QRadioButton::clicked, this, [this] { sizeClassChanged(); });
    }
    auto *sizeRow = new QHBoxLayout();
    sizeRow->addWidget(SizeComboBox);
    sizeRow->addWidget(SizeCLVFlatSpinEdit, 1);
    sizeLayout->addLayout(sizeRow);

    QGroupBox *lengthBox = group("LengthGroupBox", QStringLiteral("How long is the song?"));
    auto *lengthLayout = new QVBoxLayout(lengthBox);
    LengthIgnoreCLVFlatRadioButton = WithObjectName(new QRadioButton(QStringLiteral("Don't remember"), lengthBox),
                                           "LengthIgnoreCLVFlatRadioButton");
    LengthShortCLVFlatRadioButton =
        WithObjectName(new QRadioButton(QStringLiteral("Short (less than 1 minute)"), lengthBox),
              "LengthShortCLVFlatRadioButton");
    LengthMediumCLVFlatRadioButton =
        WithObjectName(new QRadioButton(QStringLiteral("Medium (less than 4 minutes)"), lengthBox),
              "LengthMediumCLVFlatRadioButton");
    LengthLongCLVFlatRadioButton =
        WithObjectName(new QRadioButton(QStringLiteral("Long (more than 8 minutes)"), lengthBox),
              "LengthLongCLVFlatRadioButton");
    SpecifyLengthCLVFlatRadioButton =
        WithObjectName(new QRadioButton(QStringLiteral("Specify length (HH:MM:SS)"), lengthBox),
              "SpecifyLengthCLVFlatRadioButton");
    LengthComboBox = WithObjectName(new QComboBox(lengthBox), "LengthComboBox");
    LengthMaskEdit = WithObjectName(new QLineEdit(lengthBox), "LengthMaskEdit");
    // The mask keeps the colons fixed and accepts digits in the other six places. It does not
    // limit their values, so 99 minutes can be typed.
    LengthMaskEdit->setInputMask(QStringLiteral("99:99:99"));
    auto *lengthButtons = new QButtonGroup(lengthBox);
    for (QRadioButton *b :
         {LengthIgnoreCLVFlatRadioButton, LengthShortCLVFlatRadioButton, LengthMediumCLVFlatRadioButton,
          LengthLongCLVFlatRadioButton, SpecifyLengthCLVFlatRadioButton}) {
        lengthButtons->addButton(b);
        lengthLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { lengthClassChanged(); });
    }
    auto *lengthRow = new QHBoxLayout();
    lengthRow->addWidget(LengthComboBox);
    lengthRow->addWidget(LengthMaskEdit, 1);
    lengthLayout->addLayout(lengthRow);

    AdvancedModeLabel =
        WithObjectName(new QLabel(QStringLiteral("Switch to advanced search"), this), "AdvancedModeLabel");
    AdvancedModeLabel->setCursor(Qt::PointingHandCursor);
    setSimpleLabelFont(AdvancedModeLabel, false);
    // A QLabel has no clicked signal, so hovering and clicking are picked up in eventFilter.
    AdvancedModeLabel->installEventFilter(this);
    layout->addWidget(AdvancedModeLabel);
    layout->addStretch(1);

    SearchWordEdit->installEventFilter(this);

    // Translation comes before the comparison boxes are filled, so their items are set last and
    // are exactly the two texts below.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    // The comparisons are told apart by position; the texts only name them.
    auto engine = TTranslationEngine::Create();
    const QStringList comparisons = {
        engine->GetTextDef(QStringLiteral("DBSearchSimpleFrame"), 1, QStringLiteral("at least")),
        engine->GetTextDef(QStringLiteral("DBSearchSimpleFrame"), 2, QStringLiteral("at most"))};
    for (QComboBox *box : {SizeComboBox, LengthComboBox}) {
        // Clearing first guarantees that "at least" is at 0 and "at most" at 1, the positions
        // Choice depends on. A new comparison would need a change there too.
        box->clear();
        box->addItems(comparisons);
        box->setCurrentIndex(0);
    }
    // Needs all radio buttons and editors in place, so it stays at the end. It selects the first
    // button of each group and disables the editors.
    ResetClasses();
}

void TDBSearchSimpleFrame::ResetClasses()
{
    // Each button belongs to an exclusive group, so checking it unchecks the others. The two calls
    // below then update the editors, since setChecked emits no clicked. The search word, the check
    // boxes and the values in the disabled editors stay as they were.
    SizeIgnoreCLVFlatRadioButton->setChecked(true);
    LengthIgnoreCLVFlatRadioButton->setChecked(true);
    sizeClassChanged();
    lengthClassChanged();
}

void TDBSearchSimpleFrame::setEditColours(QWidget *edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette p = edit->palette();
    // The frame's own palette supplies the normal colour: the constructor changed just its Window
    // role, so Base is still the usual one. Active is named because the frame's current colour
    // group may be another. A disabled editor takes the panel's colour and blends into the
    // background.
    p.setColor(QPalette::Base, enabled ? palette().color(QPalette::Active, QPalette::Base) : m_panelColour);
    edit->setPalette(p);
}

void TDBSearchSimpleFrame::sizeClassChanged()
{
    const bool specified = SpecifySizeCLVFlatRadioButton->isChecked();
    setEditColours(SizeComboBox, specified);
    setEditColours(SizeCLVFlatSpinEdit, specified);
}

void TDBSearchSimpleFrame::lengthClassChanged()
{
    const bool specified = SpecifyLengthCLVFlatRadioButton->isChecked();
    setEditColours(LengthComboBox, specified);
    setEditColours(LengthMaskEdit, specified);
}

TSimpleSearchChoice TDBSearchSimpleFrame::Choice() const
{
    using C = TSimpleSearchChoice;
    C choice;
    choice.Word = SearchWordEdit->text();
    choice.Exact = ExactMDFlatCheckBox->isChecked();
    // The first checked button wins, and Ignore also covers the case that none is checked.
    // Specifying at most 500 KB gives SizeClass Specified, SizeAtMost true and SizeKB 500.
    choice.SizeClass = SizeSmallCLVFlatRadioButton->isChecked()     ? C::Small
                       : SizeMediumCLVFlatRadioButton->isChecked()  ? C::Medium
                       : SizeLargeCLVFlatRadioButton->isChecked()   ? C::Large
                       : SpecifySizeCLVFlatRadioButton->isChecked() ? C::Specified
                                                                    : C::Ignore;
    // Filled in whatever the class is, so these two values mean something only when SizeClass is
    // Specified. Position 0, or no selection, counts as "at least".
    choice.SizeAtMost = SizeComboBox->currentIndex() == 1;
    choice.SizeKB = SizeCLVFlatSpinEdit->value();
    choice.LengthClass = LengthShortCLVFlatRadioButton->isChecked()     ? C::Small
                         : LengthMediumCLVFlatRadioButton->isChecked()  ? C::Medium
                         : LengthLongCLVFlatRadioButton->isChecked()    ? C::Large
                         : SpecifyLengthCLVFlatRadioButton->isChecked() ? C::Specified
                                                                        : C::Ignore;
    choice.LengthAtMost = LengthComboBox->currentIndex() == 1;
    // displayText keeps the mask's full width, with spaces for missing digits, where text would
    // drop them. If just the hours 03 are typed, the result is "03:  :  ", so each part stays at
    // its place.
    choice.Length = LengthMaskEdit->displayText();
    return choice;
}

TSqlStatement TDBSearchSimpleFrame::BuildSQL() const
{
    return SimpleSearch::Statement(Choice());
}

TSqlStatement TDBSearchSimpleFrame::BuildSubtrackSQL() const
{
    // Takes the word and the exact flag alone: the size and length classes do not narrow the
    // subtracks.
    return SimpleSearch::SubtrackStatement(SearchWordEdit->text(), ExactMDFlatCheckBox->isChecked());
}

bool TDBSearchSimpleFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on afterwards, so the editor still handles the key. click does nothing
    // while the button is disabled, which means that disabling the search action also blocks
    // Enter.
    if (watched == SearchWordEdit && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            SearchCLVSpeedButton->click();
    } else if (watched == AdvancedModeLabel) {
        switch (event->type()) {
        case QEvent::Enter:
            setSimpleLabelFont(AdvancedModeLabel, true);
            break;
        case QEvent::Leave:
            setSimpleLabelFont(AdvancedModeLabel, false);
            break;
        // Any mouse button counts. The event ends here, while Enter and Leave go on to the base
        // class after the font change.
        case QEvent::MouseButtonRelease:
            emit AdvancedModeClicked();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
