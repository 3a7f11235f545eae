#include "AddToDBProgressWizardPageFrame.h"

#include "AddToDBWizard.h"
#include "DatabaseGuiContext.h"

#include "database/core/DatabaseError.h"
#include "database/core/ManagementDataModule.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "platform/LoggerUnit.h"
#include "AddToDBWizardTexts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr qint64 kRepaintIntervalMs = 100;

} // namespace

TAddToDBStepProgressFrame::TAddToDBStepProgressFrame(QWidget *owner, const QString &heading)
    : TAbstractWizardPageFrame(owner)
{
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    HeadingLabel = new QLabel(heading, Content());
    HeadingLabel->setObjectName(QStringLiteral("HeadingLabel"));
    QFont bold = HeadingLabel->font();
    bold.setBold(true);
    HeadingLabel->setFont(bold);
    layout->addWidget(HeadingLabel);
    StepLabel = new QLabel(Content());
    StepLabel->setObjectName(QStringLiteral("StepLabel"));
    layout->addWidget(StepLabel);
    ProgressBar = new QProgressBar(Content());
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    layout->addWidget(ProgressBar);
    layout->addStretch(2);
}

void TAddToDBStepProgressFrame::StartSteps(int maximum)
{
    ProgressBar->setRange(0, qMax(0, maximum));
    ProgressBar->setValue(0);
    StepLabel->clear();
    m_lastPaint.invalidate();
}

void TAddToDBStepProgressFrame::ShowStep(int position, int textId, const QString &english)
{
    // A run of thousands of small steps must not spend its time on texts and
    // painting (a paint of the bar costs as much as adding a few files): ten
    // times a second is enough to see it move.
    if (m_lastPaint.isValid() && m_lastPaint.elapsed() < kRepaintIntervalMs)
        return;
    ProgressBar->setValue(qBound(0, position, ProgressBar->maximum()));
    StepLabel->setText(FormatLogText(wizardText(textId, english), {position, ProgressBar->maximum()}));
    paintNow();
}

void TAddToDBStepProgressFrame::ShowStepText(const QString &text)
{
    StepLabel->setText(text);
    paintNow();
}

void TAddToDBStepProgressFrame::paintNow()
{
    m_lastPaint.start();
    if (!isVisible())
        return;
    StepLabel->repaint();
    ProgressBar->repaint();
}

// ---------------------------------------------------------------- adding files

TAddToDBProgressWizardPageFrame::TAddToDBProgressWizardPageFrame(QWidget *owner)
    : TAddToDBStepProgressFrame(owner, QStringLiteral("Please wait. Adding files to the database"))
{
    setObjectName(QStringLiteral("AddToDBProgressWizardPageFrame"));
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

void TAddToDBProgressWizardPageFrame::SetFiles(const QStringList *files)
{
    m_files = files;
    StartSteps(files ? int(files->size()) : 0);
}

void TAddToDBProgressWizardPageFrame::ShowAddProgress(int position)
{
    ShowStep(position, 13, QStringLiteral("%d of %d"));
}

void TAddToDBProgressWizardPageFrame::ShowPictureSearchProgress(int position)
{
    ShowStep(position, 14, QStringLiteral("Album %d of %d"));
}

void TAddToDBProgressWizardPageFrame::Run(bool extractPictures)
{
    TManagementDataModule *management = DatabaseGuiContext().Management;
    auto *wizard = dynamic_cast<IAddToDBWizard *>(Owner());
    if (!management || !wizard)
        throw EDatabaseError(QStringLiteral("The library database is not open."));
    management->OnAddProgress = [this](int position) { ShowAddProgress(position); };
    // It only paints: the module need not commit before every file for it.
    management->QuietAddProgress = true;
    QCoreApplication::processEvents();
    management->DeleteOrphanPictures();
    management->AddFiles(wizard->GetVolumeId(), m_files ? *m_files : QStringList(),
                         wizard->GetAvoidDuplicates(), extractPictures);
}

void TAddToDBProgressWizardPageFrame::StartPictureSearch(int albumCount)
{
    StartSteps(albumCount);
    if (TManagementDataModule *management = DatabaseGuiContext().Management)
        management->OnAddProgress = [this](int position) { ShowPictureSearchProgress(position); };
}

// ---------------------------------------------------------------- storing pictures

TAddToDBWizardPictureProgressPage::TAddToDBWizardPictureProgressPage(QWidget *owner)
    : TAddToDBStepProgressFrame(owner, QStringLiteral("Please wait. Adding pictures to the database"))
{
    setObjectName(QStringLiteral("AddToDBWizardPictureProgressPage"));
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

void TAddToDBWizardPictureProgressPage::ShowProgress(int position)
{
    ShowStep(position, 13, QStringLiteral("%d of %d"));
}
