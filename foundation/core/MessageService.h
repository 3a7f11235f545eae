#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The program's messages (error, warning, information; one OK button). Every text
// goes to standard error, so a message shown before or without a window is never
// lost; the GUI library adds the message boxes (MessageBoxes::Install). Tests and
// unattended runs replace the output: in-process through setHandler, for a started
// program with ZV_NO_MESSAGE_BOXES=1.
enum class TMessageKind { Information, Warning, Error };

namespace MessageService {

using Handler = std::function<void(TMessageKind kind, const QString &caption, const QString &text)>;

// Replaces the standard-error line and the boxes; an empty handler restores them.
void setHandler(Handler handler);

// Shows a message after its standard-error line (the message boxes); the text is
// already in display form. An empty presenter shows nothing more.
using Presenter = std::function<void(TMessageKind kind, const QString &caption, const QString &shownText)>;
void setPresenter(Presenter presenter);
// The presenter set last (a program wraps the library's boxes in rules of its own).
Presenter presenter();

// While one lives on a thread, the boxes Show asks for there wait until the event loop
// runs again; the standard-error line is written at once. A caller that waits for the
// answer (a bus call) is answered before a box could hold it up. Questions still ask.
class TPostponedBoxes {
public:
    TPostponedBoxes();
    ~TPostponedBoxes();
    TPostponedBoxes(const TPostponedBoxes &) = delete;
    TPostponedBoxes &operator=(const TPostponedBoxes &) = delete;
};

// The caption of every message and question that names none: the program's own, "Zelvar 2"
// until a program sets another (the libraries are shared by every program).
void setDefaultCaption(const QString &caption);
// The caption a message named so is shown with: named, or the default when it is empty.
QString Caption(const QString &named = QString());

// The texts keep the system's "\r" line breaks; they are shown as line feeds. An empty
// caption is the program's own.
void Show(TMessageKind kind, const QString &text, const QString &caption = QString());
// Only the standard-error line of a message: for what the user saw in a window already.
void WriteLine(TMessageKind kind, const QString &text, const QString &caption = QString());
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

// Questions with the buttons Yes and No; true for Yes. The GUI library installs
// its box (MessageBoxes::Install), tests their own answers; without a handler the
// question goes to standard error and is answered No.
using QuestionHandler = std::function<bool(const QString &caption, const QString &text)>;
void setQuestionHandler(QuestionHandler handler);
bool AskYesNo(const QString &text, const QString &caption = QString());

// A question with buttons of its own (their captions, in order); the index of the
// button chosen. The GUI library installs its box (MessageBoxes::Install), tests
// their own answers; without a handler the answer is harmless (the button that
// changes nothing). The question and its answer also go to standard error.
using ChoiceHandler = std::function<int(TMessageKind kind, const QString &caption, const QString &text,
                                        const QStringList &buttons, int harmless)>;
void setChoiceHandler(ChoiceHandler handler);
int AskChoice(TMessageKind kind, const QString &text, const QStringList &buttons, int harmless,
              const QString &caption = QString());

// "\r\n", "\n\r" and "\r" become "\n".
QString DisplayText(const QString &text);

// A file a command left as it was and why, for a list in one message: the reason alone
// when it names the file already (the tag model's words mostly do), else the file, the
// separator and the reason. A reason of several lines becomes one.
QString FileAndReason(const QString &fileName, const QString &reason,
                      const QString &separator = QStringLiteral(": "));

} // namespace MessageService
