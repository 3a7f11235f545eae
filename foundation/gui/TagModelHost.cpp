/*
 * Registers one object as the tag model's settings, texts and user interface, then passes the
 * calls it receives on to message boxes, the cursor, the settings store or the translation engine.
 * Both kinds of question go through ask, which turns the pressed button into a prompt result. The
 * install flags, the player pointer and the busy count record what the destructor has to undo.
 */
#include "TagModelHost.h"

#include "MessageBoxes.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"

#include <QApplication>
#include <QMessageBox>

using TagModelServices::TPromptResult;

TTagModelHost::TTagModelHost(TRegZelvar *settings, const QString &caption)
    : m_settings(settings), m_caption(caption)
{
}

TTagModelHost::~TTagModelHost()
{
    // Only what is still this host's: a later install keeps its own.
    if (m_servicesInstalled) {
        // The address of the service now in force tells whether another object has taken over. For
        // the comparison, this converts to the matching base class, as it does when it is
        // registered.
        if (&TagModelServices::settings() == this)
            TagModelServices::setSettings(nullptr);
        if (&TagModelServices::messageTexts() == this)
            TagModelServices::setMessageTexts(nullptr);
        if (m_player && &TagModelServices::playerControl() == m_player)
            TagModelServices::setPlayerControl(nullptr);
    }
    if (m_userInterfaceInstalled && &TagModelServices::userInterface() == this)
        TagModelServices::setUserInterface(nullptr);
    // Override cursors stack, so each beginBusy still open needs its own restore: with m_busy at
    // 2, two cursors are popped. Otherwise the hourglass would outlive the host.
    while (m_busy > 0)
        endBusy();
}

void TTagModelHost::Install(TagModelServices::IPlayerControl *player)
{
    TagModelServices::setSettings(this);
    TagModelServices::setMessageTexts(this);
    TagModelServices::setPlayerControl(player);
    // Kept so that the destructor can tell whether this player is still the registered one.
    m_player = player;
    m_servicesInstalled = true;
    InstallUserInterface();
}

void TTagModelHost::InstallUserInterface()
{
    TagModelServices::setUserInterface(this);
    m_userInterfaceInstalled = true;
}

TPromptResult TTagModelHost::ask(const QString &text, int buttons) const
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
    // Covers the Cancel button and a box closed without a choice.
    default:
        return TPromptResult::Cancel;
    }
}

void TTagModelHost::showError(const QString &text)
{
    MessageService::Show(TMessageKind::Error, text, m_caption);
}

void TTagModelHost::showInformation(const QString &text)
{
    MessageService::Show(TMessageKind::Information, text, m_caption);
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
    // Counted even without a QApplication, where no cursor can be set, so that begin and end still
    // pair up.
    ++m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TTagModelHost::endBusy()
{
    // A surplus endBusy is ignored, so it cannot pop a cursor that other code pushed.
    if (m_busy == 0)
        return;
    --m_busy;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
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
    // Just the pad size comes from the store; another name, or no store, gives the caller's
    // default.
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
