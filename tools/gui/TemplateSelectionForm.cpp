/*
 * Lets the user settle which template fits a filename, either by picking a candidate from a list
 * or by typing a template, with a preview of the fields it would yield. Choose() is the way in: it
 * builds the dialog, hands it the settings folder, candidates and name, runs it modally and packs
 * the outcome. List picks and typed text both go through previewTemplate(), which has the engine
 * parse the name and copies the resulting fields into the labels. The engine is created by
 * SetSettingsFolder(), so that call has to come before SetFileName(), or the engine does not get
 * the name.
 */
#include "TemplateSelectionForm.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preview rows: caption and the engine's field. BPM's value is not shown.
struct TFN2TPreviewRow {
    // Has to end in "Label": buildForm() cuts those five letters off to name the matching value
    // label.
    const char *name;
    const char *caption;
    // Null marks a row whose value label is created but stays empty.
    QString TFilenameToTagSubClass::*field;
};

// The order counts twice: it places the rows in the preview grid, and previewTemplate() uses the
// same index for this table and for ValueLabels.
const TFN2TPreviewRow kFN2TPreviewRows[] = {
    {"LeadArtistLabel", "Lead artist", &TFilenameToTagSubClass::Artist},
    {"FeaturedArtistLabel", "Featured artist", &TFilenameToTagSubClass::FeatArtist},
    {"TitleLabel", "Title", &TFilenameToTagSubClass::Title},
    {"SubtitleLabel", "Subtitle", &TFilenameToTagSubClass::SubTitle},
    {"RemixLabel", "Remix", &TFilenameToTagSubClass::Remix},
    {"CommentLabel", "Comment", &TFilenameToTagSubClass::Comment},
    {"AlbumTitleLabel", "Album title", &TFilenameToTagSubClass::Album},
    {"CurrentTrackLabel", "Current track", &TFilenameToTagSubClass::Track},
    {"TotalTracksLabel", "Total tracks", &TFilenameToTagSubClass::TotalTracks},
    {"CurrentCDLabel", "Current CD", &TFilenameToTagSubClass::CD},
    {"TotalCDsLabel", "Total CDs", &TFilenameToTagSubClass::TotalCDs},
    {"RecordingYearLabel", "Recording year", &TFilenameToTagSubClass::RecordingYear},
    {"ReleaseYearLabel", "Release year", &TFilenameToTagSubClass::ReleaseYear},
    {"BPMLabel", "BPM", nullptr},
};

} // namespace

TTemplateSelectionForm::TTemplateSelectionForm(QWidget *owner) : QDialog(owner)
{
    buildForm();
}

TTemplateSelectionForm::~TTemplateSelectionForm() = default;

void TTemplateSelectionForm::buildForm()
{
    setObjectName(QStringLiteral("TemplateSelectionForm"));
    setWindowTitle(QStringLiteral("Multiple Templates Found"));
    setModal(true);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("HeaderPanel"));
    // A child widget does not paint its own background by default, so without this the colour set
    // in the palette below would not show.
    header->setAutoFillBackground(true);
    QPalette headerColours = header->palette();
    headerColours.setColor(QPalette::Window, headerColours.color(QPalette::Base));
    header->setPalette(headerColours);
    auto *headerLayout = new QVBoxLayout(header);
    HeaderLabel = new QLabel(QStringLiteral("Zelvar found more than one matching template."), header);
    HeaderLabel->setObjectName(QStringLiteral("HeaderLabel"));
    QFont bold = HeaderLabel->font();
    bold.setBold(true);
    HeaderLabel->setFont(bold);
    HeaderSubLabel = new QLabel(
        QStringLiteral("Please select the most appropriate one or enter a new and click OK."), header);
    HeaderSubLabel->setObjectName(QStringLiteral("HeaderSubLabel"));
    headerLayout->addWidget(HeaderLabel);
    headerLayout->addWidget(HeaderSubLabel);

    const auto caption = [this](const char *name, const char *text) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    QLabel *fileNameLabel = caption("FilenameLabel", "Filename");
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setReadOnly(true);
    fileNameLabel->setBuddy(FileNameEdit);

    QLabel *listLabel = caption("MatchingTemplatesLabel", "Matching templates");
    TemplateListBox = new QListWidget(this);
    TemplateListBox->setObjectName(QStringLiteral("TemplateListBox"));
    TemplateListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(TemplateListBox);

    QLabel *userLabel = caption("UserDefinedTemplateLabel", "User-Defined template");
    UserTemplateEdit = new QLineEdit(this);
    UserTemplateEdit->setObjectName(QStringLiteral("UserTemplateEdit"));
    userLabel->setBuddy(UserTemplateEdit);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    // Both marks start hidden, since nothing has been typed yet. userTemplateChanged() later shows
    // one of them at a time, and selectionChanged() reads the green one as the record of a match.
    const auto mark = [&](const char *name, QStyle::StandardPixmap pixmap) {
        auto *label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setPixmap(style()->standardIcon(pixmap).pixmap(iconSize, iconSize));
        label->hide();
        return label;
    };
    GreenImage = mark("GreenImage", QStyle::SP_DialogApplyButton);
    RedImage = mark("RedImage", QStyle::SP_DialogCancelButton);

    actSaveTemplate = new QAction(QStringLiteral("Save Template"), this);
    actSaveTemplate->setObjectName(QStringLiteral("actSaveTemplate"));
    // Stays off until userTemplateChanged() finds that the typed template matches. The tool button
    // follows the action's enabled state.
    actSaveTemplate->setEnabled(false);
    SaveTemplateButton = new QToolButton(this);
    SaveTemplateButton->setObjectName(QStringLiteral("SaveTemplateButton"));
    SaveTemplateButton->setDefaultAction(actSaveTemplate);
    SaveTemplateButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SaveTemplateButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SaveTemplateButton->setAutoRaise(true);

    auto *userRow = new QHBoxLayout;
    userRow->addWidget(UserTemplateEdit, 1);
    auto *marks = new QWidget(this);
    // The fixed width keeps the edit from changing size when a mark appears or disappears.
    marks->setFixedWidth(iconSize + 4);
    auto *marksLayout = new QHBoxLayout(marks);
    marksLayout->setContentsMargins(0, 0, 0, 0);
    marksLayout->addWidget(GreenImage);
    marksLayout->addWidget(RedImage);
    userRow->addWidget(marks);
    userRow->addWidget(SaveTemplateButton);

    auto *preview = new QGridLayout;
    int row = 0;
    for (const TFN2TPreviewRow &entry : kFN2TPreviewRows) {
        QLabel *name = caption(entry.name, entry.caption);
        auto *value = new QLabel(this);
        // The last five letters go and "Value" is added: "TitleLabel" gives "TitleValue".
        value->setObjectName(QLatin1String(entry.name).chopped(5) + QStringLiteral("Value"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Seven rows to a block, each block two columns wide for caption and value. Entry 9,
        // "Current CD", goes to row 9 % 7 = 2 and columns 2 and 3, since 9 / 7 = 1.
        preview->addWidget(name, row % 7, (row / 7) * 2);
        preview->addWidget(value, row % 7, (row / 7) * 2 + 1);
        ValueLabels << value;
        ++row;
    }
    preview->setColumnStretch(1, 1);
    preview->setColumnStretch(3, 1);

    AlwaysUseCheckBox =
        new QCheckBox(QStringLiteral("Always use this template when finding similar filenames"), this);
    AlwaysUseCheckBox->setObjectName(QStringLiteral("AlwaysUseCheckBox"));
    AlwaysUseCheckBox->setVisible(false);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    // Nothing is selected or typed at first; selectionChanged() and userTemplateChanged() turn the
    // button on.
    OKButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AlwaysUseCheckBox);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto *body = new QVBoxLayout;
    body->addWidget(fileNameLabel);
    body->addWidget(FileNameEdit);
    body->addWidget(listLabel);
    body->addWidget(TemplateListBox, 1);
    body->addWidget(userLabel);
    body->addLayout(userRow);
    body->addLayout(preview);
    body->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    // The body gets a widget of its own so that it keeps the style's margins, while the zero
    // margins of the outer layout let the header reach the dialog's edges.
    auto *bodyMargins = new QWidget(this);
    bodyMargins->setLayout(body);
    layout->addWidget(bodyMargins, 1);
    resize(520, 500);

    connect(TemplateListBox, &QListWidget::itemSelectionChanged, this, &TTemplateSelectionForm::selectionChanged);
    // Covers a click on the item that is already selected, for which itemSelectionChanged does not
    // fire.
    connect(TemplateListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { previewTemplate(item->text()); });
    connect(TemplateListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        previewTemplate(item->text());
        accept();
    });
    // textEdited reports typing by the user and not setText(), so filling the edit from code would
    // leave the marks, the preview and the buttons as they were.
    connect(UserTemplateEdit, &QLineEdit::textEdited, this, &TTemplateSelectionForm::userTemplateChanged);
    connect(actSaveTemplate, &QAction::triggered, this, &TTemplateSelectionForm::saveTemplate);
    connect(OKButton, &QPushButton::clicked, this, &TTemplateSelectionForm::accept);
    // Escape and the window's close button end up in reject() as well, so they ask the same
    // question as Cancel.
    connect(CancelButton, &QPushButton::clicked, this, &TTemplateSelectionForm::reject);
}

// Translates when the dialog is shown and not while it is built, so the English texts from
// buildForm() stand until then.
void TTemplateSelectionForm::showEvent(QShowEvent *event)
{
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
    QDialog::showEvent(event);
}

// Replaces the engine, so a name set earlier has to be set again. The constructor can throw
// EFilenameToTagError, in which case the previous engine stays in place. Without modeSet,
// matchMode is ignored and the engine keeps its own mode.
void TTemplateSelectionForm::SetSettingsFolder(const QString &folder, int matchMode, bool modeSet)
{
    m_settingsFolder = folder;
    m_engine = std::make_unique<TFilenameToTagSubClass>(folder, false);
    if (modeSet)
        m_engine->SetMatchMode(matchMode);
}

// Takes a name the caller has already cleaned. Without an engine it is only displayed, and
// previews stay empty.
void TTemplateSelectionForm::SetFileName(const QString &cleanedName)
{
    FileNameEdit->setText(cleanedName);
    if (m_engine)
        m_engine->SetCleanedName(cleanedName);
}

// Appends without selecting anything, so OK stays disabled until the user picks an entry or types
// a matching template.
void TTemplateSelectionForm::AddTemplates(const QStringList &templates)
{
    TemplateListBox->addItems(templates);
}

void TTemplateSelectionForm::clearPreview()
{
    for (QLabel *value : std::as_const(ValueLabels))
        value->clear();
}

void TTemplateSelectionForm::previewTemplate(const QString &templateText)
{
    // Cleared before parsing, so a template that does not fit leaves empty labels and not the
    // values of the one before.
    clearPreview();
    if (!m_engine || !m_engine->ParseWithTemplate(templateText))
        return;
    // ValueLabels was filled from kFN2TPreviewRows in order, so one index serves both. The table's
    // member pointer then picks the string out of the engine.
    for (qsizetype i = 0; i < ValueLabels.size(); ++i)
        if (const auto field = kFN2TPreviewRows[i].field)
            ValueLabels.at(i)->setText((*m_engine).*field);
}

void TTemplateSelectionForm::selectionChanged()
{
    const QList<QListWidgetItem *> selected = TemplateListBox->selectedItems();
    if (!selected.isEmpty()) {
        previewTemplate(selected.first()->text());
        OKButton->setEnabled(true);
        return;
    }
    // Without a selection, OK depends on whether the typed template matched. isHidden() tells
    // whether the mark itself was hidden, whereas isVisible() would also be false whenever the
    // dialog is not on screen.
    OKButton->setEnabled(!GreenImage->isHidden());
}

// Runs on each edit by the user. Typing drops the list selection, and emptying the edit does not
// bring it back: after one letter typed and deleted, OK is off until an entry is picked again.
void TTemplateSelectionForm::userTemplateChanged()
{
    // This fires selectionChanged(), which sets OK from the mark of the previous text. The button
    // is therefore set again at the end, once the new text has been judged.
    TemplateListBox->clearSelection();
    // clearSelection() leaves the current item in place, so it is dropped separately.
    TemplateListBox->setCurrentItem(nullptr, QItemSelectionModel::Clear);
    const QString typed = UserTemplateEdit->text();
    bool matched = false;
    if (typed.isEmpty()) {
        clearPreview();
        GreenImage->hide();
        RedImage->hide();
    } else {
        previewTemplate(typed);
        // previewTemplate() does not report whether the parse succeeded, so the text is parsed
        // again for the answer. Without an engine nothing matches.
        matched = m_engine && m_engine->ParseWithTemplate(typed);
        GreenImage->setVisible(matched);
        RedImage->setVisible(!matched);
    }
    OKButton->setEnabled(matched);
    actSaveTemplate->setEnabled(matched);
}

void TTemplateSelectionForm::saveTemplate()
{
    const QString typed = UserTemplateEdit->text();
    if (!m_engine || typed.isEmpty())
        return;
    // A template already in the list is not added or written a second time, yet still counts as
    // saved below.
    if (!m_engine->UserTemplates.contains(typed)) {
        m_engine->UserTemplates << typed;
        QString error;
        if (!m_engine->SaveLists(&error)) {
            // Takes the entry back out after a failed write, so the list in memory does not hold a
            // template that was not stored. The text was absent before, so only the new entry
            // goes. Returning here leaves m_saved as it was.
            m_engine->UserTemplates.removeAll(typed);
            MessageService::ShowError(error);
            return;
        }
    }
    m_saved = true;
    SaveTemplateButton->setDown(true);
}

void TTemplateSelectionForm::accept()
{
    // The choice is copied into ChosenTemplate before the dialog closes, for Result() to read.
    // Without a selection the first candidate is stored, and with an empty list ChosenTemplate
    // stays unchanged.
    const QList<QListWidgetItem *> selected = TemplateListBox->selectedItems();
    if (!selected.isEmpty())
        ChosenTemplate = selected.first()->text();
    else if (TemplateListBox->count() > 0)
        ChosenTemplate = TemplateListBox->item(0)->text();
    QDialog::accept();
}

void TTemplateSelectionForm::reject()
{
    const QString question = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("TemplateSelectionForm"), 1,
        QStringLiteral("Do you want to leave the tag unchanged without choosing a template?"));
    // Answering No skips the base call, so the dialog stays open with its contents intact.
    if (MessageService::AskYesNo(question))
        QDialog::reject();
}

// Typed text takes precedence; ChosenTemplate is returned only when the edit is empty.
QString TTemplateSelectionForm::Result() const
{
    const QString typed = UserTemplateEdit->text();
    return typed.isEmpty() ? ChosenTemplate : typed;
}

bool TTemplateSelectionForm::SaveTemplateChosen() const
{
    return m_saved;
}

bool TTemplateSelectionForm::AlwaysUse() const
{
    return AlwaysUseCheckBox->isChecked();
}

TTemplateChoice TTemplateSelectionForm::Choose(const TTemplateChoiceRequest &request)
{
    // An owner that is null or not a widget is replaced by the active window. That can be null
    // too, and the dialog then has no parent.
    QWidget *owner = qobject_cast<QWidget *>(request.Owner);
    if (!owner)
        owner = QApplication::activeWindow();
    TTemplateSelectionForm dialog(owner);
    try {
        dialog.SetSettingsFolder(request.SettingsFolder, request.MatchMode, request.MatchModeSet);
    } catch (const EFilenameToTagError &e) {
        MessageService::ShowError(e.Message);
        // Gives the caller the same default choice as a cancelled dialog, after the message has
        // been shown.
        return {};
    }
    dialog.AddTemplates(request.Candidates);
    // Needs the engine from SetSettingsFolder() above, since the name is passed on to it here.
    dialog.SetFileName(request.CleanedName);
    TTemplateChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    // exec() only hides the dialog when it ends, so its edit and check box can still be read here;
    // they go when the function returns.
    choice.Accepted = true;
    choice.Template = dialog.Result();
    choice.SaveTemplate = dialog.SaveTemplateChosen();
    choice.AlwaysUse = dialog.AlwaysUse();
    return choice;
}
