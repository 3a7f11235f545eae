/*
 * Edits a flat list of entries as grid rows, two rows to a pair, with a label in the first column
 * and the entry in the second. edit() is the path through it: it sets the captions for the mode,
 * loads the text, runs the form and writes the text back only after OK. Load() and ResultText()
 * convert between text and rows through PeopleListText, while add() and remove() grow or shrink
 * the grid by one pair at its end. The mode stored by Load() decides the labels, so Load() has to
 * come before rows are added for musician credits.
 */
#include "IPLMCLToolBaseFormUnit.h"

#include "ActionButton.h"

#include "tageditor/core/PeopleListText.h"

#include "controls/CLVStringGrid.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("IPLMCLToolBaseForm");

QString formText(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(kSection, id, QString::fromUtf8(english));
}

// The grid's rows as the editor counts them (the grid's own count holds a title row).
int gridRow(int row)
{
    // Serves for indexes and for counts: entry row 0 is grid row 1, and four entry rows need a
    // grid row count of 5.
    return row + 1;
}

} // namespace

TIPLMCLToolBaseForm::TIPLMCLToolBaseForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("IPLMCLToolBaseForm"));
    setWindowTitle(QStringLiteral("IPLMCL Form"));
    resize(420, 320);

    StringGrid = new TCLVStringGrid(ClientArea);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->SetColumns(QStringLiteral(","), QStringLiteral("120,250"));
    StringGrid->horizontalHeader()->hide();
    // The title row alone, so RowCount() starts at 0 and Remove starts disabled to match.
    StringGrid->SetRowCount(1);

    actAdd = new QAction(QStringLiteral("Add"), this);
    actAdd->setObjectName(QStringLiteral("actAdd"));
    actDelete = new QAction(QStringLiteral("Remove"), this);
    actDelete->setObjectName(QStringLiteral("actDelete"));
    actDelete->setEnabled(false);
    AddButton = NewActionButton(ClientArea, "AddButton", actAdd);
    RemoveButton = NewActionButton(ClientArea, "RemoveButton", actDelete);

    auto *layout = new QHBoxLayout(ClientArea);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->addWidget(StringGrid, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(AddButton);
    buttons->addWidget(RemoveButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    AddOKCancelButtons(OKButton, CancelButton);

    connect(actAdd, &QAction::triggered, this, &TIPLMCLToolBaseForm::add);
    connect(actDelete, &QAction::triggered, this, &TIPLMCLToolBaseForm::remove);
}

int TIPLMCLToolBaseForm::EditInvolvedPeople(QString &text, QWidget *owner)
{
    return edit(TMode::InvolvedPeople, text, owner);
}

int TIPLMCLToolBaseForm::EditMusicianCredits(QString &text, QWidget *owner)
{
    return edit(TMode::MusicianCredits, text, owner);
}

int TIPLMCLToolBaseForm::edit(TMode mode, QString &text, QWidget *owner)
{
    TIPLMCLToolBaseForm form(owner);
    const bool people = mode == TMode::InvolvedPeople;
    const QString caption =
        people ? formText(5, "Involved People List") : formText(6, "Musician Credits List");
    // Must be set before exec(), because showEvent() saves the texts it finds and restores them
    // after the translation.
    form.setWindowTitle(caption);
    form.ATTitlePanel->SetTitle(caption);
    form.ATTitlePanel->SetCaption(formText(7, "One line for each pair"));
    form.Load(mode, text);
    const int result = form.exec();
    if (result == QDialog::Accepted)
        text = form.ResultText();
    return result;
}

void TIPLMCLToolBaseForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        // The class functions set caption, title and subtitle for the mode.
        const QString caption = windowTitle();
        const QString title = ATTitlePanel->Title();
        const QString subtitle = ATTitlePanel->Caption();
        // Works on the whole form, so the three texts saved above are put back after it; otherwise
        // the form's general wording could replace the mode's.
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        setWindowTitle(caption);
        ATTitlePanel->SetTitle(title);
        ATTitlePanel->SetCaption(subtitle);
    }
    TDialogBaseForm::showEvent(event);
}

// pairRow is the place within a pair: 0 for the role or instrument, anything else for the person
// or musician.
QString TIPLMCLToolBaseForm::label(int pairRow) const
{
    if (m_mode == TMode::InvolvedPeople)
        return pairRow == 0 ? formText(1, "Role") : formText(2, "Person");
    return pairRow == 0 ? formText(3, "Instrument") : formText(4, "Musician");
}

void TIPLMCLToolBaseForm::Load(TMode mode, const QString &text)
{
    m_mode = mode;
    const QStringList entries = PeopleListText::Entries(text);
    StringGrid->SetRowCount(gridRow(int(entries.size())));
    // Entries alternate between the two halves of a pair, so row % 2 picks the label. With four
    // entries in involved-people mode, rows 0 and 2 get Role, rows 1 and 3 get Person.
    for (int row = 0; row < entries.size(); ++row) {
        StringGrid->SetCells(0, gridRow(row), label(row % 2));
        StringGrid->SetCells(1, gridRow(row), entries.at(row));
    }
    updateRemove();
}

QString TIPLMCLToolBaseForm::ResultText() const
{
    QStringList entries;
    // Only the second column is read, so the translated labels never get into the stored text.
    for (int row = 0; row < RowCount(); ++row)
        entries << StringGrid->Cells(1, gridRow(row));
    return PeopleListText::Text(entries);
}

int TIPLMCLToolBaseForm::RowCount() const
{
    return StringGrid->RowCount() - 1;
}

void TIPLMCLToolBaseForm::add()
{
    // Taken before the grid grows, as it is also the index of the first new row. With 2 rows the
    // grid count becomes 5, and the new pair fills grid rows 3 and 4.
    const int rows = RowCount();
    StringGrid->SetRowCount(gridRow(rows + 2));
    for (int pairRow = 0; pairRow < 2; ++pairRow) {
        StringGrid->SetCells(0, gridRow(rows + pairRow), label(pairRow));
        StringGrid->SetCells(1, gridRow(rows + pairRow), QString());
    }
    updateRemove();
}

void TIPLMCLToolBaseForm::remove()
{
    const int rows = RowCount();
    // Keeps at least one pair even if this is reached while the action is enabled wrongly. From 4
    // rows the grid count drops to 3, the title row and one pair.
    if (rows <= 2)
        return;
    StringGrid->SetRowCount(gridRow(rows - 2));
    updateRemove();
}

// Has to follow each change of the row count, as it does in Load(), add() and remove(). With
// exactly one pair left the action is disabled, the same limit that remove() checks.
void TIPLMCLToolBaseForm::updateRemove()
{
    actDelete->setEnabled(RowCount() > 2);
}
