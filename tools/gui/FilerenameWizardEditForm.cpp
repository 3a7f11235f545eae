/*
 * Edits the fields of one name level as rows of a tree widget whose cell texts are the only store:
 * LoadFields writes them, SaveFields and the preview read them back. Selecting a row copies it
 * into the edits, and a change in the edits goes straight into the selected row. m_loading breaks
 * that circle while code fills the controls. Changes end in updateState, which works out the
 * enabled actions, the OK button and the preview from the list as it then stands.
 */
#include "FilerenameWizardEditForm.h"

#include "tools/core/FRWParserObject.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These are the tree's column numbers, in the order of the header captions set in the constructor.
enum FieldColumn { ColField, ColPrefix, ColSuffix, ColEmptyText, ColLimit };

// The reverse of setItem. The limit passes through its cell text, and text that is no number gives
// 0, which means no limit.
TFRW_Field fieldOfItem(const QTreeWidgetItem *item)
{
    return TFRW_Field{item->text(ColField), item->text(ColPrefix), item->text(ColSuffix), item->text(ColEmptyText),
                      item->text(ColLimit).toInt()};
}

QToolButton *fieldActionButton(QWidget *parent, QAction *action)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TFilerenameWizardEditForm::TFilerenameWizardEditForm(QWidget *owner) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("FilerenameWizardEditForm"));
    setWindowTitle(QStringLiteral("Edit File/Folder"));
    const auto engine = TTranslationEngine::Create();
    const QString category = QStringLiteral("FRW Dialog Strings");
    ATTitlePanel->SetTitle(engine->GetTextDef(category, 20, QStringLiteral("Fields of the level")));
    ATTitlePanel->SetCaption(engine->GetTextDef(
        category, 21,
        QStringLiteral("Choose the fields of the name, each with its prefix, suffix and empty text.")));

    auto *layout = new QVBoxLayout(ClientArea);
    FieldsListView = new QTreeWidget(ClientArea);
    FieldsListView->setObjectName(QStringLiteral("FieldsListView"));
    FieldsListView->setRootIsDecorated(false);
    FieldsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    const char *const columns[] = {"Field", "Prefix", "Suffix", "Empty text", "Limit"};
    QStringList captions;
    // Text ids 7 to 11 follow the column order: i = 4 asks for id 11, with "Limit" as the default.
    for (int i = 0; i < 5; ++i)
        captions << engine->GetTextDef(category, 7 + i, QLatin1String(columns[i]));
    FieldsListView->setHeaderLabels(captions);
    layout->addWidget(FieldsListView, 1);

    actAddField = new QAction(QStringLiteral("Add Field"), this);
    actAddField->setObjectName(QStringLiteral("actAddField"));
    actRemoveField = new QAction(QStringLiteral("Remove Field"), this);
    actRemoveField->setObjectName(QStringLiteral("actRemoveField"));
    actMoveUp = new QAction(QStringLiteral("Move the selected field up"), this);
    actMoveUp->setObjectName(QStringLiteral("actMoveUp"));
    actMoveDown = new QAction(QStringLiteral("Move the selected field down"), this);
    actMoveDown->setObjectName(QStringLiteral("actMoveDown"));
    auto *actions = new QHBoxLayout;
    // The buttons take caption and enabled state from their actions, so updateState needs to
    // switch only the actions.
    for (QAction *action : {actAddField, actRemoveField, actMoveUp, actMoveDown})
        actions->addWidget(fieldActionButton(ClientArea, action));
    actions->addStretch();
    layout->addLayout(actions);

    auto *grid = new QGridLayout;
    FieldComboBox = new QComboBox(ClientArea);
    FieldComboBox->setObjectName(QStringLiteral("FieldComboBox"));
    QStringList names;
    const TFRWParserObject parser;
    for (const TFRWField &field : parser.Fields())
        names << field.DisplayName;
    std::sort(names.begin(), names.end());
    // Added after the sort so that it stays at index 0; AddField, editChanged and updateState take
    // an index above 0 as a real field.
    FieldComboBox->addItem(engine->GetTextDef(category, 5, QStringLiteral("<None>")));
    FieldComboBox->addItems(names);
    grid->addWidget(new QLabel(QStringLiteral("Field:"), ClientArea), 0, 0);
    grid->addWidget(FieldComboBox, 0, 1);
    const auto addEdit = [this, grid](int row, const char *name, const char *caption, QLineEdit *&edit,
                                      QPushButton *&all, const char *allName) {
        auto *label = new QLabel(QLatin1String(caption), ClientArea);
        edit = new QLineEdit(ClientArea);
        edit->setObjectName(QLatin1String(name));
        label->setBuddy(edit);
        all = new QPushButton(QStringLiteral("Assign To All"), ClientArea);
        all->setObjectName(QLatin1String(allName));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(all, row, 2);
        // The click handler runs long after this lambda has returned, so it keeps the edit's
        // pointer by value.
        QLineEdit *target = edit;
        connect(all, &QPushButton::clicked, this, [this, target] { AssignToAll(target); });
        // textEdited comes from typing only, not from setText, while the combo and spin box
        // signals also come from code and need m_loading to hold them back.
        connect(edit, &QLineEdit::textEdited, this, &TFilerenameWizardEditForm::editChanged);
    };
    addEdit(1, "PrefixEdit", "&Prefix:", PrefixEdit, PrefixAllButton, "PrefixAllButton");
    addEdit(2, "SuffixEdit", "&Suffix:", SuffixEdit, SuffixAllButton, "SuffixAllButton");
    addEdit(3, "EmptyTextEdit", "&Empty text:", EmptyTextEdit, EmptyTextAllButton, "EmptyTextAllButton");
    LimitSpinEdit = new QSpinBox(ClientArea);
    LimitSpinEdit->setObjectName(QStringLiteral("LimitSpinEdit"));
    // A loaded limit of 300 shows as 255 once its row is selected, and the next edit writes 255
    // into the row.
    LimitSpinEdit->setRange(0, 255);
    grid->addWidget(new QLabel(QStringLiteral("Limit length:"), ClientArea), 4, 0);
    grid->addWidget(LimitSpinEdit, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("characters (0=disable limit)"), ClientArea), 4, 2);
    PreviewEdit = new QLineEdit(ClientArea);
    PreviewEdit->setObjectName(QStringLiteral("PreviewEdit"));
    PreviewEdit->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Preview:"), ClientArea), 5, 0);
    grid->addWidget(PreviewEdit, 5, 1, 1, 2);
    layout->addLayout(grid);

    AddOKCancelButtons(OKButton, CancelButton);
    FormTranslation::TranslateForm(*engine, this);

    connect(actAddField, &QAction::triggered, this, &TFilerenameWizardEditForm::AddField);
    connect(actRemoveField, &QAction::triggered, this, &TFilerenameWizardEditForm::RemoveField);
    connect(actMoveUp, &QAction::triggered, this, [this] { MoveField(-1); });
    connect(actMoveDown, &QAction::triggered, this, [this] { MoveField(1); });
    connect(FieldsListView, &QTreeWidget::itemSelectionChanged, this,
            &TFilerenameWizardEditForm::selectionChanged);
    // Connected after the combo is filled, since adding the first item moves the index from -1 to
    // 0 and would call editChanged on a half-built form.
    connect(FieldComboBox, &QComboBox::currentIndexChanged, this, &TFilerenameWizardEditForm::editChanged);
    connect(LimitSpinEdit, &QSpinBox::valueChanged, this, &TFilerenameWizardEditForm::editChanged);
    // Needs every control, OKButton included. The list is still empty, so OK starts disabled.
    updateState();
}

void TFilerenameWizardEditForm::setItem(QTreeWidgetItem *item, const TFRW_Field &field)
{
    item->setText(ColField, field.Name);
    item->setText(ColPrefix, field.Prefix);
    item->setText(ColSuffix, field.Suffix);
    item->setText(ColEmptyText, field.EmptyText);
    item->setText(ColLimit, QString::number(field.LimitLength));
}

void TFilerenameWizardEditForm::LoadFields(const TFRW_NodeInfo &node)
{
    FieldsListView->clear();
    for (const TFRW_Field &field : node.Fields) {
        // The loop stops here and does not skip: names "A", "", "B" give one row.
        if (field.Name.isEmpty())
            break;
        setItem(new QTreeWidgetItem(FieldsListView), field);
    }
    // In single selection mode the current row also becomes the selected one, which fills the
    // edits through selectionChanged.
    if (QTreeWidgetItem *first = FieldsListView->topLevelItem(0))
        FieldsListView->setCurrentItem(first);
    // A level without fields selects nothing, so the buttons and the preview are brought up to
    // date here.
    updateState();
}

TFRW_NodeInfo TFilerenameWizardEditForm::SaveFields() const
{
    TFRW_NodeInfo node;
    for (int i = 0; i < FieldsListView->topLevelItemCount(); ++i)
        node.Fields << fieldOfItem(FieldsListView->topLevelItem(i));
    return node;
}

QString TFilerenameWizardEditForm::PreviewText() const
{
    QString text;
    for (int i = 0; i < FieldsListView->topLevelItemCount(); ++i) {
        const TFRW_Field field = fieldOfItem(FieldsListView->topLevelItem(i));
        // Name "Title" with prefix "(" and suffix ")" gives "(<Title>)"; the empty text and the
        // limit do not show.
        text += field.Prefix + QLatin1Char('<') + field.Name + QLatin1Char('>') + field.Suffix;
    }
    return text;
}

void TFilerenameWizardEditForm::AddField()
{
    // Covers both "<None>" at index 0 and -1, no choice at all.
    if (FieldComboBox->currentIndex() <= 0)
        return;
    TFRW_Field field{FieldComboBox->currentText(), PrefixEdit->text(), SuffixEdit->text(), EmptyTextEdit->text(),
                     LimitSpinEdit->value()};
    auto *item = new QTreeWidgetItem(FieldsListView);
    setItem(item, field);
    // Dropping the selection would otherwise run selectionChanged, which puts the combo back to
    // "<None>"; held back, the combo keeps its field while the other edits are emptied for the
    // next one.
    m_loading = true;
    FieldsListView->clearSelection();
    // clearSelection leaves the current item set, and RemoveField works on the current item.
    FieldsListView->setCurrentItem(nullptr);
    PrefixEdit->clear();
    SuffixEdit->clear();
    EmptyTextEdit->clear();
    LimitSpinEdit->setValue(0);
    m_loading = false;
    updateState();
}

void TFilerenameWizardEditForm::RemoveField()
{
    // Deleting a tree item also takes it out of its tree; without a current item this deletes
    // null, which does nothing.
    delete FieldsListView->currentItem();
    updateState();
}

void TFilerenameWizardEditForm::MoveField(int delta)
{
    QTreeWidgetItem *item = FieldsListView->currentItem();
    if (!item)
        return;
    const int from = FieldsListView->indexOfTopLevelItem(item);
    const int to = from + delta;
    // With three rows, moving row 2 down gives 3, and moving row 0 up gives -1; both leave the
    // list alone.
    if (to < 0 || to >= FieldsListView->topLevelItemCount())
        return;
    // Taking the row out disturbs the selection for a moment, and selectionChanged must not load a
    // neighbour into the edits.
    m_loading = true;
    FieldsListView->takeTopLevelItem(from);
    // The item was taken out, not deleted, so the same object goes back. For A, B, C with A moved
    // down, B, C remain and inserting at 1 gives B, A, C.
    FieldsListView->insertTopLevelItem(to, item);
    m_loading = false;
    FieldsListView->setCurrentItem(item);
    item->setSelected(true);
    updateState();
}

void TFilerenameWizardEditForm::AssignToAll(QLineEdit *edit)
{
    // An edit that is neither the prefix nor the suffix edit counts as the empty text edit.
    const int column = edit == PrefixEdit ? ColPrefix : edit == SuffixEdit ? ColSuffix : ColEmptyText;
    for (int i = 0; i < FieldsListView->topLevelItemCount(); ++i)
        FieldsListView->topLevelItem(i)->setText(column, edit->text());
    updateState();
}

void TFilerenameWizardEditForm::selectionChanged()
{
    if (m_loading)
        return;
    QTreeWidgetItem *item = FieldsListView->selectedItems().value(0);
    // Setting the combo calls editChanged while the edits still hold the previous row's texts;
    // without the guard those would be written into the newly selected row.
    m_loading = true;
    if (item) {
        const TFRW_Field field = fieldOfItem(item);
        // A name the combo does not list gives -1, raised to 0, so "<None>" shows while the row
        // keeps its name.
        FieldComboBox->setCurrentIndex(qMax(0, FieldComboBox->findText(field.Name)));
        PrefixEdit->setText(field.Prefix);
        SuffixEdit->setText(field.Suffix);
        EmptyTextEdit->setText(field.EmptyText);
        LimitSpinEdit->setValue(field.LimitLength);
    } else {
        FieldComboBox->setCurrentIndex(0);
        PrefixEdit->clear();
        SuffixEdit->clear();
        EmptyTextEdit->clear();
        LimitSpinEdit->setValue(0);
    }
    m_loading = false;
    updateState();
}

// Without a selected row the edits are only a draft for AddField, and just the action states and
// the preview are refreshed.
void TFilerenameWizardEditForm::editChanged()
{
    if (!m_loading) {
        QTreeWidgetItem *item = FieldsListView->selectedItems().value(0);
        if (item) {
            // "<None>" keeps the row's own name; a blank one would make LoadFields stop at this
            // row the next time.
            TFRW_Field field{FieldComboBox->currentIndex() > 0 ? FieldComboBox->currentText() : item->text(ColField),
                             PrefixEdit->text(), SuffixEdit->text(), EmptyTextEdit->text(), LimitSpinEdit->value()};
            setItem(item, field);
        }
    }
    updateState();
}

void TFilerenameWizardEditForm::updateState()
{
    QTreeWidgetItem *item = FieldsListView->selectedItems().value(0);
    // -1 stands for no selection, and the tests on item below keep it from counting as a position.
    const int index = item ? FieldsListView->indexOfTopLevelItem(item) : -1;
    const int count = FieldsListView->topLevelItemCount();
    actAddField->setEnabled(FieldComboBox->currentIndex() > 0);
    actRemoveField->setEnabled(item != nullptr);
    actMoveUp->setEnabled(item && index > 0);
    // In a list of three, row 2 gives 3 < 3, so the last row cannot go down.
    actMoveDown->setEnabled(item && index + 1 < count);
    OKButton->setEnabled(count > 0);
    PreviewEdit->setText(PreviewText());
}
