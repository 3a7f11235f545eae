/*
 * Lets the user gather files and apply one operation to their names: delete characters, change a
 * text or add one. The controls are the only store of the input; Files and Rule read them afresh
 * whenever they are needed. Every edit leads to OKCheck, which enables OK only for a non-empty
 * list and a complete rule. Accepting runs the rename and keeps the outcome in m_results, from
 * which Changed answers after Execute has returned.
 */
#include "FilenameChangerToolBaseForm.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidget>

// Points to the form built last, and is null again once that form is destroyed.
TFilenameChangerToolBaseForm *FilenameChangerToolBaseForm = nullptr;

namespace {

QLabel *changerLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TFilenameChangerToolBaseForm::TFilenameChangerToolBaseForm(QWidget *owner) : TToolBaseForm(owner)
{
    FilenameChangerToolBaseForm = this;
    setObjectName(QStringLiteral("FilenameChangerToolBaseForm"));
    setWindowTitle(QStringLiteral("Filename Changer"));
    SetToolName(QStringLiteral("Filename Changer"));
    TopWhitePanel->SetCaption(QStringLiteral("Select how you will modify the filename"));
    resize(600, 480);

    auto *grid = new QGridLayout(ClientArea);
    grid->setContentsMargins(12, 8, 12, 4);
    FileList = new QTreeWidget(ClientArea);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setRootIsDecorated(false);
    FileList->setColumnCount(1);
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileList->setHeaderLabels({QStringLiteral("File Name")});
    AddFilesButton = new QPushButton(QStringLiteral("&Add files"), ClientArea);
    AddFilesButton->setObjectName(QStringLiteral("AddFilesButton"));
    DeleteFilesButton = new QPushButton(QStringLiteral("D&elete files"), ClientArea);
    DeleteFilesButton->setObjectName(QStringLiteral("DeleteFilesButton"));
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(AddFilesButton);
    fileButtons->addWidget(DeleteFilesButton);
    fileButtons->addStretch(1);

    // The group makes the three operations exclusive and gives one signal for all of them, so a
    // single connection to OKCheck is enough.
    auto *operations = new QButtonGroup(this);
    const auto radio = [&](const char *name, const QString &text) {
        auto *button = new QRadioButton(text, ClientArea);
        button->setObjectName(QLatin1String(name));
        operations->addButton(button);
        return button;
    };
    // The position of an item is its meaning: Rule treats index 0 as First or Before. The items
    // can be shown in another language, but their order must not change. At the start the choices
    // are Last (index 1) and Before (index 0).
    const auto combo = [this](const char *name, const QStringList &items, int index) {
        auto *box = new QComboBox(ClientArea);
        box->setObjectName(QLatin1String(name));
        box->addItems(items);
        box->setCurrentIndex(index);
        return box;
    };
    const auto edit = [this](const char *name) {
        auto *line = new QLineEdit(ClientArea);
        line->setObjectName(QLatin1String(name));
        return line;
    };
    DeleteRadioButton = radio("DeleteRadioButton", QStringLiteral("Delete the"));
    CountSpinEdit = new QSpinBox(ClientArea);
    CountSpinEdit->setObjectName(QStringLiteral("CountSpinEdit"));
    CountSpinEdit->setRange(0, 255);
    FirstLastComboBox = combo("FirstLastComboBox", {QStringLiteral("First"), QStringLiteral("Last")}, 1);
    ChangeRadioButton = radio("ChangeRadioButton", QStringLiteral("Change"));
    OriginalEdit = edit("OriginalEdit");
    NewEdit = edit("NewEdit");
    AddRadioButton = radio("AddRadioButton", QStringLiteral("Add"));
    AddEdit = edit("AddEdit");
    BeforeAfterComboBox =
        combo("BeforeAfterComboBox", {QStringLiteral("Before"), QStringLiteral("After")}, 0);
    // Checked before the toggle signal is connected, so nothing calls OKCheck while the form is
    // still being built.
    DeleteRadioButton->setChecked(true);

    auto *deleteRow = new QHBoxLayout;
    deleteRow->addWidget(CountSpinEdit);
    deleteRow->addWidget(changerLabel(ClientArea, "CharactersLabel", QStringLiteral("characters")));
    deleteRow->addWidget(FirstLastComboBox);
    deleteRow->addStretch(1);
    auto *changeRow = new QHBoxLayout;
    changeRow->addWidget(OriginalEdit, 1);
    changeRow->addWidget(changerLabel(ClientArea, "ToLabel", QStringLiteral("to")));
    changeRow->addWidget(NewEdit, 1);
    auto *addRow = new QHBoxLayout;
    addRow->addWidget(AddEdit, 1);
    addRow->addWidget(BeforeAfterComboBox);

    grid->addWidget(FileList, 0, 0, 1, 2);
    grid->addLayout(fileButtons, 1, 0, 1, 2);
    grid->addWidget(DeleteRadioButton, 2, 0);
    grid->addLayout(deleteRow, 2, 1);
    grid->addWidget(ChangeRadioButton, 3, 0);
    grid->addLayout(changeRow, 3, 1);
    grid->addWidget(AddRadioButton, 4, 0);
    grid->addLayout(addRow, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    AddBottomSpacer("BottomSpacer");
    OKButton = new QPushButton(QStringLiteral("OK"), BottomToolBar);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomToolBar);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // A push button in a dialog becomes the default one when it gets the focus. Turning that off
    // here means Enter still presses OK while Cancel has the focus.
    CancelButton->setAutoDefault(false);
    BottomToolBar->addWidget(OKButton);
    BottomToolBar->addWidget(CancelButton);
    // The accept slot is virtual, so this connection reaches the override below, which runs the
    // rename before the dialog closes.
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Entering a control of an operation chooses that operation.
    for (QWidget *control : {static_cast<QWidget *>(FirstLastComboBox), static_cast<QWidget *>(CountSpinEdit),
                             static_cast<QWidget *>(OriginalEdit), static_cast<QWidget *>(NewEdit),
                             static_cast<QWidget *>(AddEdit), static_cast<QWidget *>(BeforeAfterComboBox)})
        control->installEventFilter(this);

    // Kept as a replaceable callable, so AddFiles can be run without opening a file dialog. It
    // returns an empty list when the user cancels.
    ChooseFiles = [this](const QString &folder) {
        return QFileDialog::getOpenFileNames(this, QString(), folder, QStringLiteral("All Files (*)"));
    };
    connect(AddFilesButton, &QPushButton::clicked, this, &TFilenameChangerToolBaseForm::AddFiles);
    connect(DeleteFilesButton, &QPushButton::clicked, this, &TFilenameChangerToolBaseForm::DeleteFiles);
    connect(operations, &QButtonGroup::buttonToggled, this, &TFilenameChangerToolBaseForm::OKCheck);
    connect(CountSpinEdit, &QSpinBox::valueChanged, this, &TFilenameChangerToolBaseForm::OKCheck);
    for (QLineEdit *line : {OriginalEdit, NewEdit, AddEdit})
        connect(line, &QLineEdit::textChanged, this, &TFilenameChangerToolBaseForm::OKCheck);
    for (QComboBox *box : {FirstLastComboBox, BeforeAfterComboBox})
        connect(box, &QComboBox::currentIndexChanged, this, &TFilenameChangerToolBaseForm::OKCheck);
    // Sets the first state of OK: the list is still empty here, so the button starts disabled.
    OKCheck();
}

TFilenameChangerToolBaseForm::~TFilenameChangerToolBaseForm()
{
    // A newer form may have taken over the global pointer, so it is cleared only when it still
    // points to this one.
    if (FilenameChangerToolBaseForm == this)
        FilenameChangerToolBaseForm = nullptr;
}

bool TFilenameChangerToolBaseForm::eventFilter(QObject *watched, QEvent *event)
{
    // Checking a button here emits the group's toggle signal, so OK is judged anew for the
    // operation just entered. The event is passed on afterwards, so the control still gets its
    // focus in the usual way.
    if (event->type() == QEvent::FocusIn) {
        if (watched == FirstLastComboBox || watched == CountSpinEdit)
            DeleteRadioButton->setChecked(true);
        else if (watched == OriginalEdit || watched == NewEdit)
            ChangeRadioButton->setChecked(true);
        else if (watched == AddEdit || watched == BeforeAfterComboBox)
            AddRadioButton->setChecked(true);
    }
    return TToolBaseForm::eventFilter(watched, event);
}

void TFilenameChangerToolBaseForm::AddFile(const QString &fileName)
{
    // The item adds itself to the tree, which then owns it. Column 0 holds the path exactly as
    // given, and Files reads it back from there, so shortening the shown text would also change
    // what gets renamed. Adding the same path twice gives two rows.
    new QTreeWidgetItem(FileList, {fileName});
    OKCheck();
}

QStringList TFilenameChangerToolBaseForm::Files() const
{
    QStringList files;
    for (int i = 0; i < FileList->topLevelItemCount(); ++i)
        files << FileList->topLevelItem(i)->text(0);
    return files;
}

TFilenameChangeRule TFilenameChangerToolBaseForm::Rule() const
{
    // Delete has no branch of its own: with neither of the other buttons checked, the operation
    // keeps the rule's default. All the fields are filled whichever operation is chosen, so
    // Operation alone decides which of them count.
    TFilenameChangeRule rule;
    if (ChangeRadioButton->isChecked())
        rule.Operation = TFilenameChangeRule::TOperation::Change;
    else if (AddRadioButton->isChecked())
        rule.Operation = TFilenameChangeRule::TOperation::Add;
    rule.Count = CountSpinEdit->value();
    rule.FromStart = FirstLastComboBox->currentIndex() == 0;
    rule.OriginalText = OriginalEdit->text();
    rule.NewText = NewEdit->text();
    rule.AddText = AddEdit->text();
    rule.AddBefore = BeforeAfterComboBox->currentIndex() == 0;
    return rule;
}

void TFilenameChangerToolBaseForm::OKCheck()
{
    // The tree has no connection to this slot, so code that adds or removes rows has to call it
    // itself.
    if (OKButton)
        OKButton->setEnabled(FileList->topLevelItemCount() > 0 && Rule().IsComplete());
}

bool TFilenameChangerToolBaseForm::Changed() const
{
    // A non-empty entry counts as a changed file, and one is enough. After Cancel no run has
    // filled m_results, so the answer is false.
    for (const QString &name : m_results.NewNames)
        if (!name.isEmpty())
            return true;
    return false;
}

int TFilenameChangerToolBaseForm::Execute()
{
    auto engine = TTranslationEngine::Create();
    FormTranslation::TranslateForm(*engine, this);
    // Set after the form's general translation so that this header text is the one that remains.
    FileList->setHeaderLabels(
        {engine->GetTextDef(QStringLiteral("Misc Strings"), 26, QStringLiteral("File Name"))});
    OKCheck();
    return exec();
}

void TFilenameChangerToolBaseForm::AddFiles()
{
    TRegZelvar *settings = ZvSettings();
    // Without settings the dialog gets an empty start folder, and the folder chosen is not
    // remembered.
    const QStringList files = ChooseFiles(settings ? settings->GetFilenameChangerLastPath() : QString());
    if (files.isEmpty())
        return;
    // Only the first file decides the remembered folder: for C:/Music/a.mp3 it is C:/Music/.
    if (settings)
        settings->SetFilenameChangerLastPath(QFileInfo(files.first()).absolutePath() + QLatin1Char('/'));
    for (const QString &file : files)
        AddFile(file);
}

void TFilenameChangerToolBaseForm::DeleteFiles()
{
    // selectedItems returns a separate list, so it stays valid while the items are deleted.
    // Deleting an item also takes it out of the tree.
    qDeleteAll(FileList->selectedItems());
    OKCheck();
}

void TFilenameChangerToolBaseForm::accept()
{
    // Enter or a direct call can arrive here without a click on OK, so the state is worked out
    // again and an incomplete form stays open.
    OKCheck();
    if (!OKButton->isEnabled())
        return;
    auto engine = TTranslationEngine::Create();
    const QString message = engine->GetTextDef(QStringLiteral("FilenameChangerToolBaseForm"), 1,
                                               QStringLiteral("Unable to rename file\r\r%s\r\rto\r\r%s"));
    // The callback runs during the rename, once for each failure it is told of, and the message is
    // shown at that moment. The results are stored before the base class closes the dialog, so
    // Changed can be asked as soon as Execute returns.
    m_results =
        FilenameChanger::Run(Files(), Rule(), [&](const QString &from, const QString &to, const QString &) {
            QString text = message;
            const qsizetype first = text.indexOf(QLatin1String("%s"));
            if (first >= 0)
                text.replace(first, 2, from);
            // The search starts behind the inserted name, so a %s inside that name is not
            // replaced. With the English text the first mark is at 23; for the name a%s.mp3, 7
            // characters long, the search starts at 30 and finds the real second mark at 36.
            const qsizetype second = text.indexOf(QLatin1String("%s"), first < 0 ? 0 : first + from.size());
            if (second >= 0)
                text.replace(second, 2, to);
            MessageService::ShowInformation(text);
        });
    TToolBaseForm::accept();
}
