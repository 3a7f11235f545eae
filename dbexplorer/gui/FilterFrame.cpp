/*
 * Builds the filter bar above a list and turns its controls into a condition. The chosen column
 * decides which value editors are shown, and the chosen library decides which volumes are offered;
 * TypeComboBoxChange and LibraryComboBoxChange keep these in step. They are connected to
 * activated, which fires for the user alone, so code that changes a selection has to call them
 * itself, as Reset does. Choice reads the controls and GetWhere passes the result to
 * FilterCondition. Both data modules may be null, in which case the lists hold no names from the
 * database.
 */
#include "FilterFrame.h"

#include "controls/CLVSpinEditXP.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "database/core/StandardDatabaseDataModuleUnit.h"
#include "database/gui/DatabaseGuiContext.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "mainwindow/core/ViewFields.h"
#include "foundation/gui/NamedObjects.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int kExpandedHeight = 124;

// Runs a reaction to the user; a failing statement is shown, not thrown into Qt.
template <typename F> void reportFailure(F &&reaction)
{
    try {
        reaction();
    } catch (const EDatabaseError &e) {
        // Just EDatabaseError stops here; other exceptions pass through.
        MessageService::ShowError(e.message());
    }
}

int filterIndexOfName(const QComboBox *box, const QString &name)
{
    // Starts at 1 because position 0 holds the entry for all libraries or volumes. That entry can
    // therefore not be found, removed or renamed, even if a library has the same name. The
    // comparison ignores case, and an empty box gives -1.
    for (int i = 1; i < box->count(); ++i) {
        if (box->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void removeName(QComboBox *box, const QString &name)
{
    const int i = filterIndexOfName(box, name);
    if (i >= 0)
        box->removeItem(i);
}

void renameName(QComboBox *box, const QString &oldName, const QString &newName)
{
    const int i = filterIndexOfName(box, oldName);
    // Changing the text in place keeps the position and the selection, so a renamed current entry
    // stays chosen. The list is not sorted again.
    if (i >= 0)
        box->setItemText(i, newName);
}

} // namespace

TFilterFrame::TFilterFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FilterFrame"));
    FormTranslation::MarkAsFrame(this);
    const TDatabaseGuiContext &context = DatabaseGuiContext();
    // Starting values from the shared context; SetDataModules can replace them later.
    m_library = context.Main;
    m_standard = context.Standard;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    HeaderPanel = WithObjectName(new QLabel(QStringLiteral("Filter"), this), "HeaderPanel");
    // The header has the full height of the collapsed frame, so it alone remains visible when the
    // body is hidden.
    HeaderPanel->setFixedHeight(CollapsedHeight);
    HeaderPanel->setIndent(4);
    HeaderPanel->setAutoFillBackground(true);
    HeaderPanel->setBackgroundRole(QPalette::Mid);
    HeaderPanel->installEventFilter(this);
    auto *headerRow = new QHBoxLayout(HeaderPanel);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addStretch(1);
    CloseFilterSpeedButton = WithObjectName(new QToolButton(HeaderPanel), "CloseFilterSpeedButton");
    CloseFilterSpeedButton->setAutoRaise(true);
    CloseFilterSpeedButton->setFixedSize(CollapsedHeight, CollapsedHeight);
    headerRow->addWidget(CloseFilterSpeedButton);
    layout->addWidget(HeaderPanel);

    auto *body = m_body = new QWidget(this);
    body->setObjectName(QStringLiteral("FilterBody"));
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(2);
    SpecCollectionLabel = WithObjectName(new QLabel(QStringLiteral("L&ibrary:"), body), "SpecCollectionLabel");
    LibraryComboBox = WithObjectName(new QComboBox(body), "LibraryComboBox");
    VolumeLabel = WithObjectName(new QLabel(QStringLiteral("V&olume:"), body), "VolumeLabel");
    VolumeComboBox = WithObjectName(new QComboBox(body), "VolumeComboBox");
    Label1 = WithObjectName(new QLabel(QStringLiteral("Fi&lter:"), body), "Label1");
    TypeComboBox = WithObjectName(new QComboBox(body), "TypeComboBox");
    OpComboBox = WithObjectName(new QComboBox(body), "OpComboBox");
    OpComboBox->addItems(
        {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<")});
    CLVSpinEditXP = WithObjectName(new TCLVSpinEditXP(body), "CLVSpinEditXP");
    CLVSpinEditXP->SetValue(0);
    ArgComboBox = WithObjectName(new QComboBox(body), "ArgComboBox");
    CustFilterEdit = WithObjectName(new QLineEdit(body), "CustFilterEdit");
    SearchesComboBox = WithObjectName(new QComboBox(body), "SearchesComboBox");
    SearchesComboBox->setEditable(true);
    // Keeps typed text out of the list, which should hold nothing but the suggestions from the
    // database.
    SearchesComboBox->setInsertPolicy(QComboBox::NoInsert);
    ExactMatchesCheckbox =
        WithObjectName(new QCheckBox(QStringLiteral("Exact &Matches"), body), "ExactMatchesCheckbox");
    SearchCLVBitBtn = WithObjectName(new QPushButton(QStringLiteral("&Apply"), body), "SearchCLVBitBtn");
    ResetCLVBitBtn = WithObjectName(new QPushButton(QStringLiteral("Reset"), body), "ResetCLVBitBtn");
    SpecCollectionLabel->setBuddy(LibraryComboBox);
    VolumeLabel->setBuddy(VolumeComboBox);
    Label1->setBuddy(TypeComboBox);

    grid->addWidget(SpecCollectionLabel, 0, 0);
    grid->addWidget(LibraryComboBox, 0, 1);
    grid->addWidget(VolumeLabel, 1, 0);
    grid->addWidget(VolumeComboBox, 1, 1);
    grid->addWidget(Label1, 2, 0);
    // All value editors share one row. TypeComboBoxChange shows the ones that fit the column and
    // hides the rest, so they take turns in the same place.
    auto *condition = new QHBoxLayout();
    condition->addWidget(TypeComboBox, 1);
    condition->addWidget(OpComboBox);
    condition->addWidget(CLVSpinEditXP, 1);
    condition->addWidget(ArgComboBox, 1);
    condition->addWidget(CustFilterEdit, 1);
    condition->addWidget(SearchesComboBox, 1);
    grid->addLayout(condition, 2, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(ExactMatchesCheckbox);
    buttons->addStretch(1);
    buttons->addWidget(SearchCLVBitBtn);
    buttons->addWidget(ResetCLVBitBtn);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(body);

    // These editors apply the filter on Enter. The editable box is listed with its line edit,
    // because the line edit is what receives the typing. A new editor has to be added here to
    // behave the same way.
    for (QWidget *w :
         {static_cast<QWidget *>(CustFilterEdit), static_cast<QWidget *>(ArgComboBox),
          static_cast<QWidget *>(LibraryComboBox), static_cast<QWidget *>(VolumeComboBox),
          static_cast<QWidget *>(CLVSpinEditXP->EditControl()), static_cast<QWidget *>(SearchesComboBox),
          static_cast<QWidget *>(SearchesComboBox->lineEdit())})
        w->installEventFilter(this);

    connect(LibraryComboBox, &QComboBox::activated, this,
            [this] { reportFailure([this] { LibraryComboBoxChange(); }); });
    connect(TypeComboBox, &QComboBox::activated, this,
            [this] { reportFailure([this] { TypeComboBoxChange(); }); });
    connect(CloseFilterSpeedButton, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);

    QStringList names;
    for (const TDatabaseField &field : m_catalogue.Fields())
        names << field.DisplayName;
    names.sort(Qt::CaseInsensitive);
    TypeComboBox->addItems(names);
    // The blank entry stands for no column and goes in after sorting. Adding names to an empty box
    // selects the first one, and the insertion moves that selection to 1, so the index has to be
    // set back to 0.
    TypeComboBox->insertItem(0, QString());
    TypeComboBox->setCurrentIndex(0);
    // Setting the index did not run the handler, and until it runs all editors in the row would be
    // shown together.
    TypeComboBoxChange();
    SetCollapsed(false);
}

TFilterFrame::~TFilterFrame() = default;

void TFilterFrame::SetDataModules(TZelvarDataModule *library, TStandardDatabaseDataModule *standard)
{
    // Only the pointers change. Names already listed stay until FillLibraries or the change
    // handlers run again.
    m_library = library;
    m_standard = standard;
}

QString TFilterFrame::allEntryText() const
{
    return TTranslationEngine::Create()->GetText(QStringLiteral("Misc Strings"), 61);
}

void TFilterFrame::setVolumeListEnabled(bool enabled)
{
    VolumeLabel->setEnabled(enabled);
    VolumeComboBox->setEnabled(enabled);
}

void TFilterFrame::FillLibraries()
{
    LibraryComboBox->clear();
    LibraryComboBox->addItem(allEntryText());
    // The added names do not move the selection, so the filter starts without a library. The
    // volume box is disabled to match, and Choice ignores its contents while position 0 is chosen.
    LibraryComboBox->setCurrentIndex(0);
    setVolumeListEnabled(false);
    if (!m_library)
        return;
    QStringList names;
    m_library->GetLibraryNamesOfType(0, names);
    for (const QString &name : std::as_const(names)) {
        // Names that differ only in case are listed once: of "Music" and "music", the first one
        // stays. Lookups by name ignore case too, so a second entry could not be reached by them.
        if (filterIndexOfName(LibraryComboBox, name) < 0)
            LibraryComboBox->addItem(name);
    }
}

void TFilterFrame::LibraryComboBoxChange()
{
    VolumeComboBox->clear();
    // Covers both the entry for all libraries and an empty box, whose index is -1. The volume box
    // then stays empty and no query is made.
    if (LibraryComboBox->currentIndex() <= 0) {
        setVolumeListEnabled(false);
    } else {
        QStringList volumes;
        if (m_library) {
            // A name without a positive id leaves the volume list with just its entry for all
            // volumes.
            const int library = m_library->GetDefaultLibraryId(LibraryComboBox->currentText());
            if (library > 0)
                m_library->GetVolumeNames(library, volumes, true);
        }
        VolumeComboBox->addItem(allEntryText());
        VolumeComboBox->addItems(volumes);
        VolumeComboBox->setCurrentIndex(0);
        setVolumeListEnabled(true);
    }
    // Sent for each completed change, with or without a library. If a query above throws, this is
    // not reached.
    emit ClearSummaryRequested();
}

void TFilterFrame::TypeComboBoxChange()
{
    const QString column = m_catalogue.ColumnOf(TypeComboBox->currentText());
    const int kind = m_catalogue.KindOf(column);
    const bool number = kind == TDatabaseFields::NumberKind;
    const bool text = kind == TDatabaseFields::TextKind;
    // For "releasetype" the list's position is the value, so the user picks a line instead of
    // typing a number. The three text columns below get suggestions from the database.
    const bool fromList = number && column == QLatin1String("releasetype");
    const bool suggested = text && (column == QLatin1String("partofseries") ||
                                    column == QLatin1String("album") || column == QLatin1String("artist"));
    if (fromList) {
        ArgComboBox->clear();
        ArgComboBox->addItems(TReleaseTypeFields().Lines());
    }
    if (suggested) {
        QStringList suggestions;
        if (m_standard) {
            if (column == QLatin1String("partofseries"))
                m_standard->GetSeriesList(suggestions);
            else if (column == QLatin1String("album"))
                m_standard->GetAlbums(suggestions);
            else
                m_standard->GetArtists(suggestions);
        }
        // The typed text stays; the names only fill the list.
        const QString typed = SearchesComboBox->currentText();
        // Clearing an editable box also wipes its text, and adding items selects the first and
        // writes it into the editor. Hence the text is saved before, the selection removed and the
        // text put back. A word typed for one suggested column also survives a switch to another.
        SearchesComboBox->clear();
        SearchesComboBox->addItems(suggestions);
        SearchesComboBox->setCurrentIndex(-1);
        SearchesComboBox->setEditText(typed);
    }
    // At most one value editor ends up visible: the list for "releasetype", the number field with
    // its operator for other numbers, the suggestions for the three named columns, the plain field
    // for other text. "artist" thus shows SearchesComboBox and the exact check box. A column of
    // neither kind shows none of them.
    ArgComboBox->setVisible(fromList);
    CLVSpinEditXP->setVisible(number && !fromList);
    OpComboBox->setVisible(number && !fromList);
    SearchesComboBox->setVisible(suggested);
    CustFilterEdit->setVisible(text && !suggested);
    ExactMatchesCheckbox->setVisible(text);
}

TFilterChoice TFilterFrame::Choice() const
{
    TFilterChoice choice;
    // Position 0 means no restriction, so the names stay at their defaults. A volume counts only
    // together with a chosen library.
    if (LibraryComboBox->currentIndex() > 0) {
        choice.Library = LibraryComboBox->currentText();
        if (VolumeComboBox->currentIndex() > 0)
            choice.Volume = VolumeComboBox->currentText();
    }
    choice.Column = m_catalogue.ColumnOf(TypeComboBox->currentText());
    choice.Kind = m_catalogue.KindOf(choice.Column);
    // isHidden tells whether this widget itself was hidden by TypeComboBoxChange. isVisible would
    // also be false while the body is collapsed or the window is not shown, and the filter would
    // then read the wrong editor.
    choice.UseListIndex = !ArgComboBox->isHidden();
    choice.ListIndex = ArgComboBox->currentIndex();
    choice.Operator = OpComboBox->currentText();
    choice.Number = CLVSpinEditXP->Value();
    choice.Text = CustFilterEdit->isHidden() ? SearchesComboBox->currentText() : CustFilterEdit->text();
    choice.ExactMatch = ExactMatchesCheckbox->isChecked();
    return choice;
}

TSqlCondition TFilterFrame::GetWhere(bool) const
{
    // The argument is ignored: both values give the same condition.
    return FilterCondition(Choice());
}

void TFilterFrame::Reset()
{
    // An empty box gets -1, as it has no position 0.
    LibraryComboBox->setCurrentIndex(LibraryComboBox->count() > 0 ? 0 : -1);
    VolumeComboBox->setCurrentIndex(VolumeComboBox->count() > 0 ? 0 : -1);
    TypeComboBox->setCurrentIndex(0);
    // Called by hand because the index was set in code. The typed text and the number are not
    // erased.
    TypeComboBoxChange();
    ExactMatchesCheckbox->setChecked(false);
    // Comes after the library index is back at the start, so it empties the volume box without a
    // query and asks for the summary to be cleared.
    LibraryComboBoxChange();
}

void TFilterFrame::SetCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    CloseFilterSpeedButton->setArrowType(collapsed ? Qt::DownArrow : Qt::UpArrow);
    // Hiding the body keeps the contents of its controls, so a collapsed filter still yields the
    // same condition.
    m_body->setVisible(!collapsed);
    setFixedHeight(collapsed ? CollapsedHeight : kExpandedHeight);
}

bool TFilterFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == HeaderPanel && event->type() == QEvent::MouseButtonDblClick) {
        SetCollapsed(!m_collapsed);
        return true;
    }
    // Every watched widget except the header is an editor, so no list of them is needed here.
    // Returning true keeps the key from the editor, which would otherwise react to Enter as well.
    // What the button starts is not connected in the constructor.
    if (event->type() == QEvent::KeyPress && watched != HeaderPanel) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SearchCLVBitBtn->click();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TFilterFrame::AddLibrary(const QString &name)
{
    // FillLibraries must have run before: in an empty box the name would land at position 0 and be
    // read as the entry for all libraries. Unlike there, no check for duplicates is made.
    LibraryComboBox->addItem(name);
}

void TFilterFrame::AddVolume(const QString &name)
{
    // The volume's library is not passed, so the caller has to make sure that it is the one chosen
    // now. The box must already hold its first entry, which it does only while a library is
    // selected.
    VolumeComboBox->addItem(name);
}

void TFilterFrame::RemoveLibrary(const QString &name)
{
    // A name that is not listed is ignored, as it is for the other calls that remove or rename.
    removeName(LibraryComboBox, name);
}

void TFilterFrame::RemoveVolume(const QString &name)
{
    removeName(VolumeComboBox, name);
}

void TFilterFrame::RenameLibrary(const QString &oldName, const QString &newName)
{
    renameName(LibraryComboBox, oldName, newName);
}

void TFilterFrame::RenameVolume(const QString &oldName, const QString &newName)
{
    renameName(VolumeComboBox, oldName, newName);
}
