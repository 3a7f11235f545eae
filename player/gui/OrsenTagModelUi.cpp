#include "OrsenTagModelUi.h"

#include "player/core/OrsenDataModule.h"

#include "foundation/core/MessageService.h"
#include "foundation/gui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

using TagModelServices::TPromptResult;

TPromptResult askOrsen(const QString &text, QMessageBox::StandardButtons buttons)
{
    // Unattended, a write that would need the user is skipped, never forced.
    if (!MessageBoxes::Allowed())
        return TPromptResult::Cancel;
    QMessageBox box(QMessageBox::Warning, TOrsenDataModule::Caption(), MessageService::DisplayText(text),
                    buttons);
    switch (box.exec()) {
    case QMessageBox::Retry:
        return TPromptResult::Retry;
    case QMessageBox::Abort:
        return TPromptResult::Abort;
    case QMessageBox::Ok:
        return TPromptResult::Ok;
    default:
        return TPromptResult::Cancel;
    }
}

} // namespace

TOrsenTagModelUi::TOrsenTagModelUi()
{
    TagModelServices::setUserInterface(this);
}

TOrsenTagModelUi::~TOrsenTagModelUi()
{
    while (m_busy > 0)
        endBusy();
    if (&TagModelServices::userInterface() == this)
        TagModelServices::setUserInterface(nullptr);
}

void TOrsenTagModelUi::showError(const QString &text)
{
    MessageService::Show(TMessageKind::Error, text, TOrsenDataModule::Caption());
}

void TOrsenTagModelUi::showInformation(const QString &text)
{
    MessageService::Show(TMessageKind::Information, text, TOrsenDataModule::Caption());
}

TPromptResult TOrsenTagModelUi::askRetryCancel(const QString &text)
{
    return askOrsen(text, QMessageBox::Retry | QMessageBox::Cancel);
}

TPromptResult TOrsenTagModelUi::askCancelAbortRetry(const QString &text)
{
    return askOrsen(text, QMessageBox::Cancel | QMessageBox::Abort | QMessageBox::Retry);
}

void TOrsenTagModelUi::beginBusy()
{
    ++m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TOrsenTagModelUi::endBusy()
{
    if (m_busy == 0)
        return;
    --m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}
