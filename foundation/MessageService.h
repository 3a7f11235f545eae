#pragma once

#include <QString>

#include <functional>

// The program's message boxes (error, warning, information; one OK button).
// Every text also goes to standard error, so a message shown before or without a
// window is never lost. Tests and unattended runs replace the boxes: in-process
// through setHandler, for a started program with ZV_NO_MESSAGE_BOXES=1.
enum class TMessageKind { Information, Warning, Error };

namespace MessageService {

using Handler = std::function<void(TMessageKind kind, const QString &caption, const QString &text)>;

// Replaces the boxes (and the standard-error line); an empty handler restores them.
void setHandler(Handler handler);

// The texts keep the system's "\r" line breaks; they are shown as line feeds.
void Show(TMessageKind kind, const QString &text, const QString &caption = QStringLiteral("Zelvar 2"));
inline void ShowInformation(const QString &text)
{
    Show(TMessageKind::Information, text);
}
inline void ShowWarning(const QString &text)
{
    Show(TMessageKind::Warning, text);
}
inline void ShowError(const QString &text)
{
    Show(TMessageKind::Error, text);
}

// "\r\n", "\n\r" and "\r" become "\n".
QString DisplayText(const QString &text);

} // namespace MessageService
