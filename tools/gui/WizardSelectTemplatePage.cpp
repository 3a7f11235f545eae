/*
 * Builds a wizard page that offers three template modes above a flat list of template files, and
 * tells the wizard which step may follow. Rows of the list and entries of m_paths are filled
 * together in the same order, so one index serves both, and m_selectedIndex holds it. Clicking a
 * mode button or changing the selection ends in ValidateStep, which derives the state of the Next
 * button from the mode and that index. Refilling the list drops the selection, so code that
 * refills it later has to validate again.
 */
#include "WizardSelectTemplatePage.h"

#include "tools/core/TemplateFiles.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/KeyStore.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The buttons share one parent, and Qt makes sibling radio buttons exclusive by default, so no
// button group is needed. Each starts unchecked, which is why GetMode can find no mode at all.
QRadioButton *templateModeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TWizardSelectTemplatePage::TWizardSelectTemplatePage(QWidget *wizard, quint8 kind)
    : TAbstractWizardPageFrame(wizard), m_kind(kind)
{
    setObjectName(QStringLiteral("WizardSelectTemplatePage"));

    auto *layout = new QVBoxLayout(Content());
    OptionsLabel = new QLabel(QStringLiteral("Template options:"), Content());
    OptionsLabel->setObjectName(QStringLiteral("OptionsLabel"));
    layout->addWidget(OptionsLabel);
    NewRadioButton = templateModeButton(Content(), "NewRadioButton", QStringLiteral("Create a new template"));
    EditRadioButton =
        templateModeButton(Content(), "EditRadioButton", QStringLiteral("Modify an existing template"));
    UseRadioButton =
        templateModeButton(Content(), "UseRadioButton", QStringLiteral("Use an existing template"));
    // The clicked signal comes from user action and not from setChecked, so a mode set through
    // SetMode does not reach ValidateStep by this connection.
    for (QRadioButton *button : {NewRadioButton, EditRadioButton, UseRadioButton}) {
        layout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &TWizardSelectTemplatePage::ValidateStep);
    }
    TemplatesLabel = new QLabel(QStringLiteral("Available templates:"), Content());
    TemplatesLabel->setObjectName(QStringLiteral("TemplatesLabel"));
    layout->addWidget(TemplatesLabel);
    TemplateListView = new QTreeWidget(Content());
    TemplateListView->setObjectName(QStringLiteral("TemplateListView"));
    TemplateListView->setColumnCount(1);
    TemplateListView->setRootIsDecorated(false);
    TemplateListView->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(TemplateListView, 1);

    actRemoveTemplate = new QAction(QStringLiteral("Remove Template"), this);
    actRemoveTemplate->setObjectName(QStringLiteral("actRemoveTemplate"));
    actRemoveTemplate->setEnabled(false);
    addAction(actRemoveTemplate);
    RemoveTemplateButton = new QToolButton(Content());
    RemoveTemplateButton->setObjectName(QStringLiteral("RemoveTemplateButton"));
    // With a default action the button follows the action's text and enabled state, so the rest of
    // the code switches just the action.
    RemoveTemplateButton->setDefaultAction(actRemoveTemplate);
    RemoveTemplateButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(RemoveTemplateButton, 0, Qt::AlignRight);

    const auto engine = TTranslationEngine::Create();
    FormTranslation::TranslateFrame(*engine, this);
    TemplateListView->setHeaderLabels(
        {engine->GetTextDef(QStringLiteral("Misc Strings"), 51, QStringLiteral("Available Templates"))});

    connect(TemplateListView, &QTreeWidget::itemSelectionChanged, this,
            &TWizardSelectTemplatePage::selectionChanged);
    connect(actRemoveTemplate, &QAction::triggered, this, &TWizardSelectTemplatePage::RemoveTemplate);

    m_expectedId = TemplateFiles::ExpectedId(kind);
    // If reading the settings throws ERegistryException, the error is shown and m_folder stays
    // empty. The page is still completed, and the list is then filled from that empty folder. Both
    // m_expectedId and m_folder must be set before FillTemplateList, which searches with them.
    try {
        TRegZelvar settings;
        m_folder = TemplateFiles::Folder(kind, settings);
    } catch (const ERegistryException &e) {
        MessageService::ShowError(e.message());
    }
    FillTemplateList();
}

quint8 TWizardSelectTemplatePage::GetMode() const
{
    if (NewRadioButton->isChecked())
        return NewMode;
    if (EditRadioButton->isChecked())
        return EditMode;
    if (UseRadioButton->isChecked())
        return UseMode;
    return NoMode;
}

void TWizardSelectTemplatePage::SetMode(quint8 mode)
{
    switch (mode) {
    // NoMode checks New too, so this method cannot bring back the state in which no button is
    // checked.
    case NoMode:
    case NewMode:
        NewRadioButton->setChecked(true);
        break;
    case EditMode:
        EditRadioButton->setChecked(true);
        break;
    case UseMode:
        UseRadioButton->setChecked(true);
        break;
    default:
        break;
    }
}

QString TWizardSelectTemplatePage::GetSelectedTemplateFile() const
{
    // The index is -1 while nothing is selected, and the range check turns that into an empty
    // path, which RemoveTemplate takes as nothing to do.
    return m_selectedIndex >= 0 && m_selectedIndex < m_paths.size() ? m_paths.at(m_selectedIndex) : QString();
}

void TWizardSelectTemplatePage::SelectTemplateFile(const QString &path)
{
    // The exact match goes first so that case decides where it can: with "/t/A.x" and "/t/a.x"
    // listed, asking for "/t/a.x" gives 1, while the loop alone would stop at 0.
    qsizetype found = m_paths.indexOf(path);
    if (found < 0) {
        for (qsizetype i = 0; i < m_paths.size() && found < 0; ++i) {
            if (m_paths.at(i).compare(path, Qt::CaseInsensitive) == 0)
                found = i;
        }
    }
    QTreeWidgetItem *item = found >= 0 ? TemplateListView->topLevelItem(int(found)) : nullptr;
    if (!item)
        return;
    // Selecting the row makes the tree emit itemSelectionChanged, and through it selectionChanged
    // updates m_selectedIndex and validates the page.
    TemplateListView->setCurrentItem(item);
    item->setSelected(true);
    TemplateListView->scrollToItem(item);
    TemplateListView->setFocus();
}

void TWizardSelectTemplatePage::FillTemplateList()
{
    {
        // Blocks the tree's signals during clear, so selectionChanged cannot run while the rows
        // are gone but m_paths still holds the old entries. The index and the remove action are
        // therefore reset by hand below.
        const QSignalBlocker blocker(TemplateListView);
        TemplateListView->clear();
    }
    m_paths.clear();
    m_selectedIndex = -1;
    actRemoveTemplate->setEnabled(false);
    for (const TemplateFiles::TTemplateEntry &entry : TemplateFiles::FindTemplates(m_folder, m_expectedId)) {
        auto *item = new QTreeWidgetItem(TemplateListView);
        // A template without a description is shown by its bare file name, so "/t/a.x" appears as
        // "a.x"; m_paths keeps the name as found.
        item->setText(0,
                      entry.Description.isEmpty() ? QFileInfo(entry.FileName).fileName() : entry.Description);
        m_paths.append(entry.FileName);
    }
}

void TWizardSelectTemplatePage::selectionChanged()
{
    // While the wizard is finishing, selection changes are ignored and m_selectedIndex keeps its
    // last value.
    if (GetWizard()->IsFinishing())
        return;
    const QList<QTreeWidgetItem *> selected = TemplateListView->selectedItems();
    m_selectedIndex = selected.isEmpty() ? -1 : TemplateListView->indexOfTopLevelItem(selected.first());
    actRemoveTemplate->setEnabled(m_selectedIndex >= 0);
    ValidateStep();
}

bool TWizardSelectTemplatePage::isStepValid() const
{
    switch (GetMode()) {
    case NewMode:
        return true;
    case EditMode:
    case UseMode:
        return m_selectedIndex >= 0;
    default:
        return false;
    }
}

void TWizardSelectTemplatePage::ValidateStep()
{
    IWizardMainForm *wizard = GetWizard();
    wizard->SetNextEnabled(isStepValid());
    // This condition must match the one under which GetNextPageIndex returns FinishPage, or the
    // caption would promise a different step from the one taken.
    wizard->SetFinishCaption(GetMode() == UseMode && m_kind == TemplateFiles::RemoveTagsTemplates);
}

int TWizardSelectTemplatePage::GetNextPageIndex()
{
    switch (GetMode()) {
    case NewMode:
    case EditMode:
        return 2;
    case UseMode:
        return m_kind == TemplateFiles::RemoveTagsTemplates ? FinishPage : 3;
    default:
        return NoPage;
    }
}

void TWizardSelectTemplatePage::RemoveTemplate()
{
    const QString path = GetSelectedTemplateFile();
    if (path.isEmpty())
        return;
    const QString question = TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("Misc Strings"), 12, QStringLiteral("Do you want to remove the selected template?"));
    if (!MessageService::AskYesNo(question))
        return;
    QFile file(path);
    if (!file.remove()) {
        MessageService::ShowError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return;
    }
    // After the refill nothing is selected, so validation turns Next off in the Edit and Use modes
    // and leaves it on for New.
    FillTemplateList();
    ValidateStep();
}
