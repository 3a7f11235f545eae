/*
 * Builds the form for a detailed search and turns its controls into conditions of the SQL manager,
 * which makes the statements and reads and writes the templates. buildControls registers each
 * condition as a text row or a number row, and the filling, loading and clearing methods loop over
 * these two lists. FillConditions carries values from the controls to the manager,
 * putSlotsIntoControls carries them back after a template is loaded. Library, volume and genre
 * names come from the data modules through FillLists and libraryChanged, and HandleEvent keeps the
 * library and volume lists current afterwards. List positions serve as stored values, so the order
 * of the fixed lists matters.
 */
#include "CustomQueryFrame.h"

#include "controls/CollapsibleSection.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/DataTypesUnit.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "mainwindow/core/ViewFields.h"
#include "mainwindow/gui/ToolFactory.h"
#include "tagmodel/GenreObject.h"
#include "foundation/gui/NamedObjects.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>

#include <climits>

namespace {

constexpr int kStartYear = 2003;
// The template kind of stored queries in the template dialog.
constexpr int kQueryTemplateKind = 6;

// Zero in the shape of the BPM input mask, with the locale's decimal sign: 000.00 or 000,00. It
// must keep the same shape as bpmMask in buildControls.
QString bpmZero()
{
    return QStringLiteral("000") + QLocale().decimalPoint() + QStringLiteral("00");
}

// Only the underline and the cursor follow the mouse; the label is bold in both states.
void setLabelFont(QLabel *label, bool hovered)
{
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(hovered);
    label->setFont(font);
    label->setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The first entry after the empty one with that name, any case; -1 for none.
int indexOfName(const QComboBox *box, const QString &name)
{
    // Row 0 is passed over because it is the empty "no choice" entry, which must not be renamed or
    // removed.
    for (int i = 1; i < box->count(); ++i) {
        if (box->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Text that is no whole number gives 0, which the callers that use it as a list index take as the
// first entry. " 7 " gives 7, "7.5" gives 0.
int number(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// The order counts: BetweenText is needed by InitLists for the operator lists, buildControls must
// exist before anything is translated or filled, and ClearConditions chooses entries that
// InitLists has added. The library, volume and genre lists stay empty until FillLists is called.
TCustomQueryFrame::TCustomQueryFrame(QWidget *parent) : TSubViewFrame(parent)
{
    setObjectName(QStringLiteral("CustomQueryFrame"));
    FormTranslation::MarkAsFrame(this);
    BetweenText = TTranslationEngine::Create()->GetTextDef(QStringLiteral("CustomQueryFrame"), 2,
                                                           QStringLiteral("between"));
    buildControls();
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    InitLists();
    ClearConditions();
}

// Creates the sections and registers their rows. A new condition added through textRow or
// numberRow is picked up by FillConditions and putSlotsIntoControls without further code; a start
// value for a number row has to be added in ClearConditions.
void TCustomQueryFrame::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    SimpleModeLabel = WithObjectName(new QLabel(QStringLiteral("Switch to simple search"), this), "SimpleModeLabel");
    setLabelFont(SimpleModeLabel, false);
    SimpleModeLabel->installEventFilter(this);
    outer->addWidget(SimpleModeLabel);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *sections = new QVBoxLayout(body);
    sections->setContentsMargins(2, 2, 2, 2);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Returns the panel with the grid of its content. The callers get the content widget back
    // through the grid's parentWidget() and use it as the owner of the section's controls.
    const auto section = [&](const char *name, const QString &title) {
        auto *panel = WithObjectName(new TCollapsibleSection(title, body), name);
        auto *content = new QWidget;
        auto *grid = new QGridLayout(content);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setVerticalSpacing(2);
        grid->setColumnStretch(1, 1);
        panel->SetContent(content);
        sections->addWidget(panel);
        return std::pair{panel, grid};
    };
    const auto expr = [](QWidget *owner, const char *name) {
        auto *box = WithObjectName(new QComboBox(owner), name);
        box->setProperty("tag", 20);
        return box;
    };
    const auto lineEdit = [](QWidget *owner, const char *name) { return WithObjectName(new QLineEdit(owner), name); };
    const auto spin = [](QWidget *owner, const char *name, int maximum) {
        auto *box = WithObjectName(new QSpinBox(owner), name);
        box->setRange(0, maximum);
        return box;
    };
    const auto mask = [](QWidget *owner, const char *name, const QString &inputMask) {
        auto *edit = WithObjectName(new QLineEdit(owner), name);
        edit->setInputMask(inputMask);
        return edit;
    };
    const auto list = [](QWidget *owner, const char *name) { return WithObjectName(new QComboBox(owner), name); };

    // A text row: label, edit, expression list.
    const auto textRow = [this](QGridLayout *grid, const QString &caption, TSQLManager::Slot slot,
                                QWidget *edit, QComboBox *exprBox) {
        // An empty QGridLayout already counts one row, so the first condition of a section lands
        // in row 1 and row 0 stays empty.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(caption, edit->parentWidget()), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(exprBox, row, 2);
        m_textRows.append({slot, edit, exprBox});
    };
    // A number row: label, operator, first value; the second value below.
    const auto numberRow = [this](QGridLayout *grid, const QString &caption, TSQLManager::Slot slot,
                                  QWidget *first, QWidget *second, QComboBox *op) {
        // Takes two grid rows, the second value standing under the first. The next rowCount() is
        // therefore two higher, even while the second value is hidden.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(caption, first->parentWidget()), row, 0);
        grid->addWidget(first, row, 1);
        grid->addWidget(op, row, 2);
        grid->addWidget(second, row + 1, 1);
        m_numberRows.append({slot, first, second, op});
    };

    using S = TSQLManager;
    // In a Qt mask, 0 is a digit that may be left out and 9 is a digit that is required. The
    // decimal sign comes from the locale, as in bpmZero.
    const QString bpmMask = QStringLiteral("000") + QLocale().decimalPoint() + QStringLiteral("00");
    const QString lengthMask = QStringLiteral("99:99:99");

    auto [recording, r] = section("RecordingPanel", QStringLiteral("Song/Title/Album"));
    RecordingPanel = recording;
    QWidget *rc = r->parentWidget();
    // The assignments inside the arguments set the members while the row is registered, so each
    // control is created, stored and placed in one statement.
    textRow(r, QStringLiteral("Artist:"), S::Artist, ArtistEdit = lineEdit(rc, "ArtistEdit"),
            ArtistExprComboBox = expr(rc, "ArtistExprComboBox"));
    textRow(r, QStringLiteral("Featured artist:"), S::FeaturedArtist,
            FeatArtistEdit = lineEdit(rc, "FeatArtistEdit"), FarExprComboBox = expr(rc, "FarExprComboBox"));
    textRow(r, QStringLiteral("Title:"), S::Title, TitleEdit = lineEdit(rc, "TitleEdit"),
            TitleExprComboBox = expr(rc, "TitleExprComboBox"));
    textRow(r, QStringLiteral("Subtitle:"), S::Subtitle, SubtitleEdit = lineEdit(rc, "SubtitleEdit"),
            SubtitleExprComboBox = expr(rc, "SubtitleExprComboBox"));
    textRow(r, QStringLiteral("Remix:"), S::Remix, RemixEdit = lineEdit(rc, "RemixEdit"),
            RemixExprComboBox = expr(rc, "RemixExprComboBox"));
    textRow(r, QStringLiteral("Album:"), S::Album, AlbumEdit = lineEdit(rc, "AlbumEdit"),
            AlbumExprComboBox = expr(rc, "AlbumExprComboBox"));
    textRow(r, QStringLiteral("Composer:"), S::Composer, ComposerEdit = lineEdit(rc, "ComposerEdit"),
            ComposerExprComboBox = expr(rc, "ComposerExprComboBox"));
    textRow(r, QStringLiteral("Lyricist:"), S::Lyricist, LyricistEdit = lineEdit(rc, "LyricistEdit"),
            LyricistExprComboBox = expr(rc, "LyricistExprComboBox"));
    textRow(r, QStringLiteral("Band/Orchestra:"), S::BandOrch, BandEdit = lineEdit(rc, "BandEdit"),
            BandExprComboBox = expr(rc, "BandExprComboBox"));
    textRow(r, QStringLiteral("Publisher:"), S::Publisher, PublisherEdit = lineEdit(rc, "PublisherEdit"),
            PublisherExprComboBox = expr(rc, "PublisherExprComboBox"));
    textRow(r, QStringLiteral("Comment:"), S::Comment, CommentEdit = lineEdit(rc, "CommentEdit"),
            CommentExprComboBox = expr(rc, "CommentExprComboBox"));
    textRow(r, QStringLiteral("Language:"), S::Language, LanguageEdit = lineEdit(rc, "LanguageEdit"),
            LanguageOPComboBox = expr(rc, "LanguageOPComboBox"));
    textRow(r, QStringLiteral("Part of series:"), S::PartOfSeries, SeriesEdit = lineEdit(rc, "SeriesEdit"),
            SeriesOPComboBox = expr(rc, "SeriesOPComboBox"));
    numberRow(r, QStringLiteral("Recording year:"), S::RecYear,
              RecYearSpinEdit = spin(rc, "RecYearSpinEdit", 9999),
              RecYearSpinEdit2 = spin(rc, "RecYearSpinEdit2", 9999),
              RecYearOPComboBox = list(rc, "RecYearOPComboBox"));
    numberRow(r, QStringLiteral("Release year:"), S::RelYear,
              RelYearSpinEdit = spin(rc, "RelYearSpinEdit", 9999),
              RelYearSpinEdit2 = spin(rc, "RelYearSpinEdit2", 9999),
              RelYearOPComboBox = list(rc, "RelYearOPComboBox"));

    auto [categories, c] = section("CategoriesPanel", QStringLiteral("Genre/Categories"));
    CategoriesPanel = categories;
    QWidget *cc = c->parentWidget();
    GenreComboBox = list(cc, "GenreComboBox");
    GenreComboBox->setEditable(true);
    // Typed genres stay in the edit field and are not added to the list on Enter. Being editable
    // also makes controlValue and setControlValue work with the text of this box and not with an
    // index.
    GenreComboBox->setInsertPolicy(QComboBox::NoInsert);
    textRow(c, QStringLiteral("Genre:"), S::Genre, GenreComboBox,
            GenreExprComboBox = expr(cc, "GenreExprComboBox"));
    textRow(c, QStringLiteral("Mood:"), S::Mood, MoodEdit = lineEdit(cc, "MoodEdit"),
            MoodExprComboBox = expr(cc, "MoodExprComboBox"));
    textRow(c, QStringLiteral("Preference:"), S::Preference, PreferenceEdit = lineEdit(cc, "PreferenceEdit"),
            PreferenceExprComboBox = expr(cc, "PreferenceExprComboBox"));
    textRow(c, QStringLiteral("Situation:"), S::Situation, SituationEdit = lineEdit(cc, "SituationEdit"),
            SituationExprComboBox = expr(cc, "SituationExprComboBox"));
    textRow(c, QStringLiteral("Tempo:"), S::Tempo, TempoEdit = lineEdit(cc, "TempoEdit"),
            TempoExprComboBox = expr(cc, "TempoExprComboBox"));
    // Lists used as number values are not editable, so their position is what goes into the
    // condition.
    numberRow(c, QStringLiteral("Rating:"), S::Rating, RatingComboBox = list(cc, "RatingComboBox"),
              RatingComboBox2 = list(cc, "RatingComboBox2"), RatingOpComboBox = list(cc, "RatingOpComboBox"));
    numberRow(c, QStringLiteral("BPM:"), S::Bpm, BPMMaskEdit = mask(cc, "BPMMaskEdit", bpmMask),
              BPMMaskEdit2 = mask(cc, "BPMMaskEdit2", bpmMask), BPMOPComboBox = list(cc, "BPMOPComboBox"));
    numberRow(c, QStringLiteral("Release type:"), S::ReleaseType,
              ReleaseTypeComboBox = list(cc, "ReleaseTypeComboBox"),
              ReleaseTypeComboBox2 = list(cc, "ReleaseTypeComboBox2"),
              ReleaseTypeOpComboBox = list(cc, "ReleaseTypeOpComboBox"));
    numberRow(c, QStringLiteral("Quality:"), S::Quality, QualityComboBox = list(cc, "QualityComboBox"),
              QualityComboBox2 = list(cc, "QualityComboBox2"),
              QualityOPComboBox = list(cc, "QualityOPComboBox"));

    auto [file, f] = section("FilePanel", QStringLiteral("File/Recording"));
    FilePanel = file;
    QWidget *fc = f->parentWidget();
    textRow(f, QStringLiteral("Path:"), S::Path, PathEdit = lineEdit(fc, "PathEdit"),
            PathExprComboBox = expr(fc, "PathExprComboBox"));
    textRow(f, QStringLiteral("File name:"), S::FileName, FilenameEdit = lineEdit(fc, "FilenameEdit"),
            FilenameExprComboBox = expr(fc, "FilenameExprComboBox"));
    numberRow(f, QStringLiteral("Bit rate (kbit/s):"), S::Bitrate,
              BRSpinEdit = spin(fc, "BRSpinEdit", 100000), BRSpinEdit2 = spin(fc, "BRSpinEdit2", 100000),
              BROpComboBox = list(fc, "BROpComboBox"));
    numberRow(
        f, QStringLiteral("Frequency (Hz):"), S::Frequency, FreqSpinEdit = spin(fc, "FreqSpinEdit", 10000000),
        FreqSpinEdit2 = spin(fc, "FreqSpinEdit2", 10000000), FreqOPComboBox = list(fc, "FreqOPComboBox"));
    numberRow(f, QStringLiteral("Length:"), S::SongLength,
              LengthMaskEdit = mask(fc, "LengthMaskEdit", lengthMask),
              LengthMaskEdit2 = mask(fc, "LengthMaskEdit2", lengthMask),
              LengthOPComboBox = list(fc, "LengthOPComboBox"));
    numberRow(f, QStringLiteral("File size:"), S::FileSize,
              FileSizeSpinEdit = spin(fc, "FileSizeSpinEdit", INT_MAX),
              FileSizeSpinEdit2 = spin(fc, "FileSizeSpinEdit2", INT_MAX),
              FileSizeOPComboBox = list(fc, "FileSizeOPComboBox"));
    FileSizeSizeComboBox = list(fc, "FileSizeSizeComboBox");
    // The position of the unit is what the manager gets as its size format and what templates
    // bring back, so the entries must keep this order.
    FileSizeSizeComboBox->addItems(
        {QStringLiteral("B"), QStringLiteral("kB"), QStringLiteral("MB"), QStringLiteral("GB")});
    FileSizeSizeComboBox->setCurrentIndex(2);
    // The last row used is the one of the second file size value. Here the size condition takes
    // rows 9 and 10 and rowCount() is 11, so the unit box goes to row 10, under the operator, and
    // stays visible when the second value is hidden.
    f->addWidget(FileSizeSizeComboBox, f->rowCount() - 1, 2);
    auto *encoding = new QHBoxLayout();
    VBRRadioButton = WithObjectName(new QRadioButton(QStringLiteral("VBR"), fc), "VBRRadioButton");
    CBRRadioButton = WithObjectName(new QRadioButton(QStringLiteral("CBR"), fc), "CBRRadioButton");
    AnyRadioButton = WithObjectName(new QRadioButton(QStringLiteral("Any"), fc), "AnyRadioButton");
    auto *encodingGroup = new QButtonGroup(fc);
    for (QRadioButton *b : {VBRRadioButton, CBRRadioButton, AnyRadioButton}) {
        encodingGroup->addButton(b);
        encoding->addWidget(b);
    }
    // Goes into a new row below the file size and spans the value and operator columns.
    f->addLayout(encoding, f->rowCount(), 1, 1, 2);

    auto [original, o] = section("OriginalPanel", QStringLiteral("Original"));
    OriginalPanel = original;
    QWidget *oc = o->parentWidget();
    textRow(o, QStringLiteral("Original artist:"), S::OrgArtist,
            OrgArtistEdit = lineEdit(oc, "OrgArtistEdit"),
            OrgArtExprComboBox = expr(oc, "OrgArtExprComboBox"));
    textRow(o, QStringLiteral("Original title:"), S::OrgTitle, OrgTitleEdit = lineEdit(oc, "OrgTitleEdit"),
            OrgTitleExprComboBox = expr(oc, "OrgTitleExprComboBox"));
    textRow(o, QStringLiteral("Original lyricist:"), S::OrgLyricist,
            OrgLyricistEdit = lineEdit(oc, "OrgLyricistEdit"),
            OrgLyricistExprComboBox = expr(oc, "OrgLyricistExprComboBox"));
    numberRow(o, QStringLiteral("Original year:"), S::OrgYear,
              OrgYearSpinEdit = spin(oc, "OrgYearSpinEdit", 9999),
              OrgYearSpinEdit2 = spin(oc, "OrgYearSpinEdit2", 9999),
              OrgYearOPComboBox = list(oc, "OrgYearOPComboBox"));

    auto [location, l] = section("FilterrmPanel", QStringLiteral("Database Location"));
    FilterrmPanel = location;
    QWidget *lc = l->parentWidget();
    // The library row must be registered before the volume row: putSlotsIntoControls goes through
    // the rows in this order, and choosing a library rebuilds the volume list.
    textRow(l, QStringLiteral("Library:"), S::Library, CollectionComboBox = list(lc, "CollectionComboBox"),
            LibExprComboBox = expr(lc, "LibExprComboBox"));
    textRow(l, QStringLiteral("Volume:"), S::Volume, AliasComboBox = list(lc, "AliasComboBox"),
            VolExprComboBox = expr(lc, "VolExprComboBox"));
    sections->addStretch(1);

    for (const NumberRow &row : std::as_const(m_numberRows)) {
        // The lambda holds its own copy of the row, which contains only the slot and pointers, so
        // it does not depend on where m_numberRows keeps its elements.
        connect(row.op, &QComboBox::currentIndexChanged, this, [this, row] { operatorChanged(row); });
        // Hides the second value at once; the operator lists are still empty and would send no
        // signal for it.
        operatorChanged(row);
    }
    // activated comes only from a choice by the user. Code that sets the library itself has to
    // call libraryChanged, as putSlotsIntoControls does.
    connect(CollectionComboBox, &QComboBox::activated, this, [this] { libraryChanged(); });

    // Enter in any value control runs the search.
    for (QWidget *control : body->findChildren<QWidget *>()) {
        // findChildren searches all levels below the body, so the line edits inside the spin boxes
        // and the genre box get the filter as well. The mode label lies outside the body and has
        // its own.
        if (qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control) ||
            qobject_cast<QAbstractSpinBox *>(control))
            control->installEventFilter(this);
    }
}

// Fills the lists whose entries do not depend on the database. Each is cleared first, so a second
// call replaces the entries and does not add to them.
void TCustomQueryFrame::InitLists()
{
    auto engine = TTranslationEngine::Create();
    // The position is stored as the row's Expr: 0 for equals, 1 for is not.
    const QStringList expressions = {
        engine->GetTextDef(QStringLiteral("Misc Strings"), 79, QStringLiteral("Equals")),
        engine->GetTextDef(QStringLiteral("Misc Strings"), 80, QStringLiteral("Is not"))};
    for (const TextRow &row : std::as_const(m_textRows)) {
        row.expr->clear();
        row.expr->addItems(expressions);
    }
    QStringList ratings = {QString()};
    const char *const ratingDefaults[] = {"Awesome", "Very Good", "Good", "Poor", "Bad", "No Rating"};
    // The text numbers start at 1 and the array at 0, so i = 1 takes "Awesome" and i = 6 takes "No
    // Rating". With the empty entry in front, the list index equals i.
    for (int i = 1; i <= 6; ++i)
        ratings << engine->GetTextDef(QStringLiteral("Ratings"), i,
                                      QString::fromLatin1(ratingDefaults[i - 1]));
    for (QComboBox *box : {RatingComboBox, RatingComboBox2}) {
        box->clear();
        box->addItems(ratings);
    }
    for (QComboBox *box : {ReleaseTypeComboBox, ReleaseTypeComboBox2}) {
        box->clear();
        box->addItems(TReleaseTypeFields().Lines());
    }
    for (QComboBox *box : {QualityComboBox, QualityComboBox2}) {
        box->clear();
        box->addItems(TQualityTypeFields().Lines());
    }
    // The position is the stored operator: 0 for none, 1 for equal to, up to 7 for between.
    // BetweenIndex has to name that last position, and inserting an entry in the middle would
    // change the meaning of saved conditions.
    const QStringList operators = {
        QString(),
        engine->GetTextDef(QStringLiteral("DBEQ"), 1, QStringLiteral("equal to")),
        engine->GetTextDef(QStringLiteral("DBEQ"), 2, QStringLiteral("greater than")),
        engine->GetTextDef(QStringLiteral("DBEQ"), 3, QStringLiteral("less than")),
        engine->GetTextDef(QStringLiteral("DBEQ"), 4, QStringLiteral("at least")),
        engine->GetTextDef(QStringLiteral("DBEQ"), 5, QStringLiteral("at most")),
        engine->GetTextDef(QStringLiteral("DBEQ"), 6, QStringLiteral("not equal to")),
        BetweenText};
    for (const NumberRow &row : std::as_const(m_numberRows)) {
        // Clearing and refilling would otherwise send index changes in between. With the signals
        // blocked, operatorChanged has to be called by hand below.
        const QSignalBlocker quiet(row.op);
        row.op->clear();
        row.op->addItems(operators);
        row.op->setCurrentIndex(0);
        operatorChanged(row);
    }
}

// The second value is shown only for "between". Hiding it keeps its content, and FillConditions
// reads it in either case.
void TCustomQueryFrame::operatorChanged(const NumberRow &row)
{
    row.second->setVisible(row.op->currentIndex() == BetweenIndex);
}

void TCustomQueryFrame::GetStatusText(int, QString &text)
{
    text.clear();
}

// Modules set here go before those of the gui context; a null pointer brings the context's module
// back into use.
void TCustomQueryFrame::SetDataModules(TZelvarDataModule *library, TStandardDatabaseDataModule *standard)
{
    m_library = library;
    m_standard = standard;
}

// Looks the context up on each call, so a module that is set there later is found. The result can
// be null, and the callers here test it.
TZelvarDataModule *TCustomQueryFrame::library() const
{
    return m_library ? m_library : DatabaseGuiContext().Main;
}

TStandardDatabaseDataModule *TCustomQueryFrame::standard() const
{
    return m_standard ? m_standard : DatabaseGuiContext().Standard;
}

// The value of a control as the text a condition stores: the number of a spin box, the text of an
// edit or an editable box, the index of any other box. An unknown or null control gives an empty
// string.
QString TCustomQueryFrame::controlValue(QWidget *control)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return QString::number(spin->value());
    // For a masked edit text() drops the blanks, which would shift the digits; displayText() keeps
    // every position. A length with missing digits still has its eight characters, with spaces in
    // the gaps.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->isEditable() ? box->currentText() : QString::number(box->currentIndex());
    return QString();
}

// The counterpart of controlValue. A spin box limits the number to its own range, and text that is
// not a number becomes 0.
void TCustomQueryFrame::setControlValue(QWidget *control, const QString &value)
{
    if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->setValue(number(value));
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value);
    } else if (auto *box = qobject_cast<QComboBox *>(control)) {
        if (box->isEditable()) {
            box->setEditText(value);
        } else {
            const int index = number(value);
            // An index outside the list falls back to the first entry: in the rating list with
            // seven entries "6" is taken, while "7" and "-1" give 0.
            box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
        }
    }
}

// Copies the whole form into the manager, overwriting what each slot held. The statement and
// template methods call it first, so the manager follows the controls as they are at that moment.
// Note the order of the two flags, exact before mixed.
void TCustomQueryFrame::FillConditions(bool exact, bool mixed)
{
    m_manager.SetExact(exact);
    m_manager.SetMixed(mixed);
    m_manager.SetCombinator(Combinator);
    for (const TextRow &row : std::as_const(m_textRows)) {
        TSQLArgument &slot = m_manager.Condition(row.slot);
        // The library and volume lists give their text, not their index.
        auto *box = qobject_cast<QComboBox *>(row.edit);
        // Names are stored because an index would change its meaning as libraries and volumes come
        // and go. The genre box takes this path too, with its typed text.
        slot.Value = box ? box->currentText() : controlValue(row.edit);
        slot.Expr = row.expr->currentIndex();
    }
    for (const NumberRow &row : std::as_const(m_numberRows)) {
        TSQLArgument &slot = m_manager.Condition(row.slot);
        slot.Value = controlValue(row.first);
        slot.Value2 = controlValue(row.second);
        // The operator travels as the text of its list position, so "between" is stored as "7";
        // putSlotsIntoControls turns it back into an index.
        slot.Operator = QString::number(row.op->currentIndex());
    }
    // Stores 1 for VBR, 0 for CBR and 2 when neither is checked. putSlotsIntoControls reads the
    // same codes.
    m_manager.Condition(TSQLManager::VbrCbr).Value = VBRRadioButton->isChecked()   ? QStringLiteral("1")
                                                     : CBRRadioButton->isChecked() ? QStringLiteral("0")
                                                                                   : QStringLiteral("2");
    m_manager.SetSizeFormat(FileSizeSizeComboBox->currentIndex());
}

// Reads the controls again on each call, with the flags of the frame, so no earlier FillConditions
// is needed.
TSqlStatement TCustomQueryFrame::BuildDetailSQL()
{
    FillConditions(ExactFlag, MixedFlag);
    return m_manager.BuildDetailSQL();
}

// Fills the conditions itself and so does not rely on BuildDetailSQL having run before.
TSqlStatement TCustomQueryFrame::BuildSubtrackSQL()
{
    FillConditions(ExactFlag, MixedFlag);
    return m_manager.BuildSubtrackSQL();
}

// The flags come in as mixed, exact but go on to FillConditions as exact, mixed; both are bool, so
// the compiler would not notice a swap. They apply to the manager for this save, while ExactFlag
// and MixedFlag of the frame keep their values. The combinator is still the frame's.
QString TCustomQueryFrame::SaveTemplate(const QString &folder, const QString &name, bool mixed, bool exact)
{
    FillConditions(exact, mixed);
    return m_manager.SaveQueryTemplate(folder, name);
}

// False covers both a chooser that gave no template and a file that could not be loaded; callers
// cannot tell the two apart.
bool TCustomQueryFrame::LoadTemplate()
{
    QString path;
    QString description;
    if (!ToolFactory().ChooseTemplate(this, kQueryTemplateKind, false, path, description))
        return false;
    return LoadTemplateFile(path);
}

// When loading fails, the controls and the frame's flags stay as they were.
bool TCustomQueryFrame::LoadTemplateFile(const QString &fileName)
{
    if (!m_manager.LoadQueryTemplate(fileName))
        return false;
    putSlotsIntoControls();
    // The frame's copies must follow the template: the next FillConditions writes them back into
    // the manager and would otherwise replace the loaded settings with the old ones.
    ExactFlag = m_manager.Exact();
    MixedFlag = m_manager.Mixed();
    Combinator = m_manager.Combinator();
    return true;
}

// Shows the manager's conditions in the controls, row by row in the order of registration. That
// order lets the library be chosen and its volumes be read before the volume row looks for its
// name.
void TCustomQueryFrame::putSlotsIntoControls()
{
    for (const TextRow &row : std::as_const(m_textRows)) {
        const TSQLArgument &slot = m_manager.Condition(row.slot);
        if (row.edit == CollectionComboBox || row.edit == AliasComboBox) {
            auto *box = static_cast<QComboBox *>(row.edit);
            // An empty value chooses the blank entry. A name that is not in the list gives -1, so
            // nothing is chosen, and libraryChanged treats that like the blank entry.
            box->setCurrentIndex(slot.Value.isEmpty() ? 0 : box->findText(slot.Value));
            if (row.edit == CollectionComboBox)
                libraryChanged();
        } else {
            setControlValue(row.edit, slot.Value);
        }
        // Any stored expression other than 1 is shown as "Equals".
        row.expr->setCurrentIndex(slot.Expr == 1 ? 1 : 0);
    }
    for (const NumberRow &row : std::as_const(m_numberRows)) {
        const TSQLArgument &slot = m_manager.Condition(row.slot);
        setControlValue(row.first, slot.Value);
        setControlValue(row.second, slot.Value2);
        const int op = number(slot.Operator);
        // A stored operator outside the list, or one that is no number, becomes the empty
        // operator.
        row.op->setCurrentIndex(op >= 0 && op <= BetweenIndex ? op : 0);
        // Called directly because the combo box sends no signal when the index stays the same.
        operatorChanged(row);
    }
    // Any value besides 0 and 1 selects "Any", an empty one included.
    const QString encoding = m_manager.Condition(TSQLManager::VbrCbr).Value;
    (encoding == QLatin1String("0")   ? CBRRadioButton
     : encoding == QLatin1String("1") ? VBRRadioButton
                                      : AnyRadioButton)
        ->setChecked(true);
    FileSizeSizeComboBox->setCurrentIndex(m_manager.SizeFormat());
}

// Puts the start values into the form and then into the manager. ExactFlag, MixedFlag and
// Combinator are left alone.
void TCustomQueryFrame::ClearConditions()
{
    for (const TextRow &row : std::as_const(m_textRows)) {
        // The library and volume lists keep their choice; only their expression goes back to
        // "Equals".
        if (row.edit != CollectionComboBox && row.edit != AliasComboBox)
            setControlValue(row.edit, QString());
        row.expr->setCurrentIndex(0);
    }
    for (QSpinBox *year : {RecYearSpinEdit, RecYearSpinEdit2, RelYearSpinEdit, RelYearSpinEdit2,
                           OrgYearSpinEdit, OrgYearSpinEdit2})
        year->setValue(kStartYear);
    BRSpinEdit->setValue(128);
    BRSpinEdit2->setValue(128);
    FreqSpinEdit->setValue(44100);
    FreqSpinEdit2->setValue(44100);
    LengthMaskEdit->setText(QStringLiteral("00:00:00"));
    LengthMaskEdit2->setText(QStringLiteral("00:00:00"));
    FileSizeSpinEdit->setValue(4000000);
    FileSizeSpinEdit2->setValue(4000000);
    // Uses the locale's decimal sign, so the text fits the mask position by position.
    BPMMaskEdit->setText(bpmZero());
    BPMMaskEdit2->setText(bpmZero());
    for (QComboBox *box : {RatingComboBox, RatingComboBox2, QualityComboBox, QualityComboBox2,
                           ReleaseTypeComboBox, ReleaseTypeComboBox2})
        box->setCurrentIndex(0);
    // Operator 0 is the empty entry, which also hides the second value of the row.
    for (const NumberRow &row : std::as_const(m_numberRows)) {
        row.op->setCurrentIndex(0);
        operatorChanged(row);
    }
    AnyRadioButton->setChecked(true);
    // Brings the manager into line with the cleared controls, so that it does not hold the
    // conditions of an earlier search.
    FillConditions(ExactFlag, MixedFlag);
}

// Reads the names anew from the data modules. No library is chosen afterwards, so the volume list
// is emptied and gets its entries from libraryChanged.
void TCustomQueryFrame::FillLists()
{
    CollectionComboBox->clear();
    // The blank entry must stay first: libraryChanged takes index 0 as "no library", and
    // indexOfName starts its search behind it.
    CollectionComboBox->addItem(QString());
    AliasComboBox->clear();
    QStringList genres;
    // One handler covers both modules. An error while reading the libraries also skips the genres
    // from the database, but the built-in ones are still added below.
    try {
        if (TZelvarDataModule *module = library()) {
            QStringList names;
            module->GetLibraryNames(names);
            CollectionComboBox->addItems(names);
        }
        if (TStandardDatabaseDataModule *module = standard())
            module->GetGenres(genres);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
    QStringList tableGenres;
    TGenreObject().AssignNames(tableGenres);
    // Clearing the box wipes its edit field, and refilling it puts the first entry there, so the
    // typed text is saved and set again at the end.
    const QString typed = GenreComboBox->currentText();
    GenreComboBox->clear();
    GenreComboBox->addItems(genres + tableGenres);
    GenreComboBox->setEditText(typed);
}

// Rebuilds the volume list for the chosen library. The blank entry is added before any early
// return or failure, so at least "no volume" can be chosen.
void TCustomQueryFrame::libraryChanged()
{
    AliasComboBox->clear();
    AliasComboBox->addItem(QString());
    TZelvarDataModule *module = library();
    // Index 0 is the blank entry and -1 means nothing is chosen; in both cases the list ends with
    // the blank entry alone.
    if (CollectionComboBox->currentIndex() <= 0 || !module)
        return;
    try {
        QStringList volumes;
        const int id = module->GetLibraryId(CollectionComboBox->currentText());
        // Volumes are asked for only with a positive id; otherwise volumes stays empty and the
        // list keeps just its blank entry.
        if (id > 0)
            module->GetVolumeNames(id, volumes, true);
        AliasComboBox->addItems(volumes);
    } catch (const EDatabaseError &e) {
        MessageService::ShowError(e.message());
    }
}

// Applies a library or volume event to the lists without reading the database, apart from the
// closing of the database management. The casts give null for a sender of another type, so each
// case tests its item and ignores an event that does not fit.
void TCustomQueryFrame::HandleEvent(quint8 event, QObject *sender)
{
    auto *libraryItem = qobject_cast<TNewLibraryItem *>(sender);
    auto *volumeItem = qobject_cast<TNewVolumeItem *>(sender);
    const auto remove = [](QComboBox *box, const QString &name) {
        if (const int i = indexOfName(box, name); i >= 0)
            box->removeItem(i);
    };
    const auto rename = [](QComboBox *box, const QString &oldName, const QString &newName) {
        // Changes the text in place, so the entry keeps its position and a current choice stays
        // chosen. An old name that is not listed changes nothing.
        if (const int i = indexOfName(box, oldName); i >= 0)
            box->setItemText(i, newName);
    };
    switch (event) {
    case ZvEvent::LibraryAdded:
        if (libraryItem)
            CollectionComboBox->addItem(libraryItem->Name);
        break;
    case ZvEvent::LibraryRemoved:
        if (libraryItem)
            remove(CollectionComboBox, libraryItem->Name);
        break;
    case ZvEvent::LibraryRenamed:
        if (libraryItem)
            rename(CollectionComboBox, libraryItem->OldName, libraryItem->Name);
        break;
    case ZvEvent::VolumeAdded:
        if (volumeItem)
            AliasComboBox->addItem(volumeItem->Name);
        break;
    case ZvEvent::VolumeRemoved:
        if (volumeItem)
            remove(AliasComboBox, volumeItem->Name);
        break;
    case ZvEvent::VolumeChanged:
        if (volumeItem)
            rename(AliasComboBox, volumeItem->OldName, volumeItem->Name);
        break;
    // Any number of libraries may have changed by then, so the names are all read again. If
    // reading fails, names is empty and only the blank entry remains.
    case ZvEvent::DatabaseManagementClosed: {
        CollectionComboBox->clear();
        CollectionComboBox->addItem(QString());
        QStringList names;
        try {
            if (TZelvarDataModule *module = library())
                module->GetLibraryNames(names);
        } catch (const EDatabaseError &e) {
            MessageService::ShowError(e.message());
        }
        CollectionComboBox->addItems(names);
        // Leaves no volume chosen, although the entries stay; currentText() is then empty, and so
        // is the volume condition.
        AliasComboBox->setCurrentIndex(-1);
        break;
    }
    default:
        break;
    }
}

// Serves two kinds of watched objects: the mode label, which acts as a link, and the value
// controls, where Enter starts the search.
bool TCustomQueryFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SimpleModeLabel) {
        switch (event->type()) {
        case QEvent::Enter:
            setLabelFont(SimpleModeLabel, true);
            break;
        case QEvent::Leave:
            setLabelFont(SimpleModeLabel, false);
            break;
        case QEvent::MouseButtonRelease:
            emit SimpleModeClicked();
            // The click is used up here, while entering and leaving go on to the base class.
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key and Enter the one on the keypad. Without a SearchAction the key
        // goes on to the control as usual; with one it is used up, even if the action is disabled
        // and trigger() does nothing.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SearchAction) {
            SearchAction->trigger();
            return true;
        }
    }
    return TSubViewFrame::eventFilter(watched, event);
}
