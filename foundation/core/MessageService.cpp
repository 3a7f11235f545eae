/*
 * Routes messages and questions to replaceable callbacks and writes lines to standard error. Show
 * hands a message to the handler alone if one is set; otherwise it writes the line through
 * WriteLine and then calls the presenter, at once or through the event loop. AskYesNo and
 * AskChoice have handlers of their own and fall back to No or to the caller's harmless button. The
 * callbacks and the default caption are shared by the whole process, while the count of postponed
 * boxes is kept per thread.
 */
#include "MessageService.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace {

// A static inside a function is built on first use, so a message sent while other globals are
// still being constructed finds a valid, empty handler.
MessageService::Handler &handler()
{
    static MessageService::Handler h;
    return h;
}

MessageService::Presenter &presenterSlot()
{
    static MessageService::Presenter p;
    return p;
}

MessageService::QuestionHandler &questionHandler()
{
    static MessageService::QuestionHandler h;
    return h;
}

MessageService::ChoiceHandler &choiceHandler()
{
    static MessageService::ChoiceHandler h;
    return h;
}

// A count rather than a flag, so that TPostponedBoxes objects can nest: boxes stay postponed until
// the last one on this thread is gone.
thread_local int t_postponedBoxes = 0;

// One line per message on standard error, so a log reader sees whole messages.
QString oneLine(const QString &text)
{
    QString line = MessageService::DisplayText(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

const char *kindName(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Information:
        return "Information";
    case TMessageKind::Warning:
        return "Warning";
    case TMessageKind::Error:
        break;
    }
    return "Error";
}

QString &defaultCaption()
{
    static QString caption = QStringLiteral("Zelvar 2");
    return caption;
}

QString captionOrDefault(const QString &caption)
{
    return caption.isEmpty() ? defaultCaption() : caption;
}

} // namespace

void MessageService::setHandler(Handler h)
{
    handler() = std::move(h);
}

void MessageService::setPresenter(Presenter p)
{
    presenterSlot() = std::move(p);
}

MessageService::Presenter MessageService::presenter()
{
    return presenterSlot();
}

QString MessageService::DisplayText(const QString &text)
{
    QString out = text;
    // The pairs go before the single "\r"; replacing that first would turn "a\r\nb" into two line
    // breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString MessageService::FileAndReason(const QString &fileName, const QString &reason, const QString &separator)
{
    // Line breaks only: a file's name keeps its own spaces.
    const QString said = DisplayText(reason).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    if (said.isEmpty())
        return fileName;
    // With "a.mp3" and "Access\r\ndenied" the result is "a.mp3: Access denied". The search for the
    // name respects case.
    return said.contains(fileName) ? said : fileName + separator + said;
}

MessageService::TPostponedBoxes::TPostponedBoxes()
{
    ++t_postponedBoxes;
}

MessageService::TPostponedBoxes::~TPostponedBoxes()
{
    --t_postponedBoxes;
}

QString MessageService::Caption(const QString &named)
{
    return captionOrDefault(named);
}

void MessageService::setDefaultCaption(const QString &caption)
{
    defaultCaption() = caption;
}

void MessageService::WriteLine(TMessageKind kind, const QString &text, const QString &named)
{
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(captionOrDefault(named)), kindName(kind),
                 oneLine(text).toLocal8Bit().constData());
    std::fflush(stderr);
}

void MessageService::Show(TMessageKind kind, const QString &text, const QString &named)
{
    const QString caption = captionOrDefault(named);
    if (handler()) {
        // The handler gets the text with its line breaks as they came, while the presenter below
        // gets the display form.
        handler()(kind, caption, text);
        return;
    }
    const QString shown = DisplayText(text);
    WriteLine(kind, text, caption);
    // The queued call captures this copy, so a later setPresenter does not affect a box already
    // waiting.
    const Presenter present = presenterSlot();
    if (!present)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is nothing to queue the call on, so the box is shown at
    // once even while postponed.
    if (t_postponedBoxes > 0 && application)
        QMetaObject::invokeMethod(
            application, [present, kind, caption, shown] { present(kind, caption, shown); },
            Qt::QueuedConnection);
    else
        present(kind, caption, shown);
}

void MessageService::setQuestionHandler(QuestionHandler h)
{
    questionHandler() = std::move(h);
}

bool MessageService::AskYesNo(const QString &text, const QString &named)
{
    const QString caption = captionOrDefault(named);
    if (questionHandler())
        return questionHandler()(caption, text);
    std::fprintf(stderr, "%s: Question: %s: No\n", qPrintable(caption),
                 oneLine(text).toLocal8Bit().constData());
    std::fflush(stderr);
    return false;
}

void MessageService::setChoiceHandler(ChoiceHandler h)
{
    choiceHandler() = std::move(h);
}

int MessageService::AskChoice(TMessageKind kind, const QString &text, const QStringList &buttons,
                              int harmless, const QString &named)
{
    const QString caption = captionOrDefault(named);
    int answer = harmless;
    if (choiceHandler())
        answer = choiceHandler()(kind, caption, text, buttons, harmless);
    // An index outside the buttons, such as -1 or 3 with three buttons, counts as the harmless
    // answer.
    if (answer < 0 || answer >= buttons.size())
        answer = harmless;
    // Written after the range check, so the line names the answer returned. If harmless itself
    // lies outside the list, value() gives an empty caption instead of failing.
    std::fprintf(stderr, "%s: %s: %s [%s]: %s\n", qPrintable(caption), kindName(kind),
                 oneLine(text).toLocal8Bit().constData(),
                 buttons.join(QStringLiteral(" | ")).toLocal8Bit().constData(),
                 buttons.value(answer).toLocal8Bit().constData());
    std::fflush(stderr);
    return answer;
}
