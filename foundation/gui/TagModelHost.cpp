#include "TagModelHost.h"

#include "MessageBoxes.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"

#include <QApplication>
#include <QMessageBox>

namespace {

using TagModelServices::TPromptResult;

TPromptResult ask(const QString &text, QMessageBox::StandardButtons buttons)
{
    // Unattended, a write that would need the user is skipped, never forced.
    if (!MessageBoxes::Allowed())
        return TPromptResult::Cancel;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Zelvar 2"), MessageService::DisplayText(text),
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

TTagModelHost::TTagModelHost(TRegZelvar *settings) : m_settings(settings) {}

TTagModelHost::~TTagModelHost()
{
    while (m_busy > 0)
        endBusy();
    if (m_installed) {
        TagModelServices::setSettings(nullptr);
        TagModelServices::setUserInterface(nullptr);
        TagModelServices::setMessageTexts(nullptr);
        TagModelServices::setPlayerControl(nullptr);
    }
}

void TTagModelHost::Install(TagModelServices::IPlayerControl *player)
{
    TagModelServices::setSettings(this);
    TagModelServices::setUserInterface(this);
    TagModelServices::setMessageTexts(this);
    TagModelServices::setPlayerControl(player);
    m_installed = true;
}

bool TTagModelHost::readBool(const QString &name, bool defaultValue)
{
    if (!m_settings)
        return defaultValue;
    if (name == QLatin1String(TagModelServices::kCompatibleMode))
        return m_settings->GetCompatibleMode();
    if (name == QLatin1String(TagModelServices::kTrueID3v23))
        return m_settings->GetTrueID3v23();
    if (name == QLatin1String(TagModelServices::kOverrideReadonly))
        return m_settings->GetCacheOverrideReadonly();
    return defaultValue;
}

int TTagModelHost::readInteger(const QString &name, int defaultValue)
{
    if (m_settings && name == QLatin1String(TagModelServices::kPadSize))
        return m_settings->GetCachePadSize();
    return defaultValue;
}

QString TTagModelHost::readString(const QString &, const QString &defaultValue)
{
    return defaultValue;
}

void TTagModelHost::showError(const QString &text)
{
    MessageService::ShowError(text);
}

void TTagModelHost::showInformation(const QString &text)
{
    MessageService::ShowInformation(text);
}

TPromptResult TTagModelHost::askRetryCancel(const QString &text)
{
    return ask(text, QMessageBox::Retry | QMessageBox::Cancel);
}

TPromptResult TTagModelHost::askCancelAbortRetry(const QString &text)
{
    return ask(text, QMessageBox::Cancel | QMessageBox::Abort | QMessageBox::Retry);
}

void TTagModelHost::beginBusy()
{
    ++m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TTagModelHost::endBusy()
{
    if (m_busy == 0)
        return;
    --m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

QString TTagModelHost::miscText(int number)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), number, QString());
}
