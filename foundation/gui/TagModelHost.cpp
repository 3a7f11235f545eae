#include "TagModelHost.h"

#include "MessageBoxes.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"

#include <QApplication>
#include <QMessageBox>

using TagModelServices::TPromptResult;

TTagModelUserInterface::~TTagModelUserInterface()
{
    while (m_busy > 0)
        endBusy();
}

TPromptResult TTagModelUserInterface::ask(const QString &text, int buttons) const
{
    // Unattended, a write that would need the user is skipped, never forced.
    if (!MessageBoxes::Allowed())
        return TPromptResult::Cancel;
    QMessageBox box(QMessageBox::Warning, m_caption, MessageService::DisplayText(text),
                    QMessageBox::StandardButtons(buttons));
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

void TTagModelUserInterface::showError(const QString &text)
{
    MessageService::Show(TMessageKind::Error, text, m_caption);
}

void TTagModelUserInterface::showInformation(const QString &text)
{
    MessageService::Show(TMessageKind::Information, text, m_caption);
}

TPromptResult TTagModelUserInterface::askRetryCancel(const QString &text)
{
    return ask(text, QMessageBox::Retry | QMessageBox::Cancel);
}

TPromptResult TTagModelUserInterface::askCancelAbortRetry(const QString &text)
{
    return ask(text, QMessageBox::Cancel | QMessageBox::Abort | QMessageBox::Retry);
}

void TTagModelUserInterface::beginBusy()
{
    ++m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TTagModelUserInterface::endBusy()
{
    if (m_busy == 0)
        return;
    --m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

TTagModelHost::TTagModelHost(TRegZelvar *settings)
    : TTagModelUserInterface(QStringLiteral("Zelvar 2")), m_settings(settings)
{
}

TTagModelHost::~TTagModelHost()
{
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

QString TTagModelHost::miscText(int number)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("Misc Strings"), number, QString());
}
