#include "MessageService.h"

#include <cstdio>

namespace {

MessageService::Handler &handler()
{
    static MessageService::Handler h;
    return h;
}

MessageService::Presenter &presenter()
{
    static MessageService::Presenter p;
    return p;
}

MessageService::QuestionHandler &questionHandler()
{
    static MessageService::QuestionHandler h;
    return h;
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

} // namespace

void MessageService::setHandler(Handler h)
{
    handler() = std::move(h);
}

void MessageService::setPresenter(Presenter p)
{
    presenter() = std::move(p);
}

QString MessageService::DisplayText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void MessageService::Show(TMessageKind kind, const QString &text, const QString &caption)
{
    if (handler()) {
        handler()(kind, caption, text);
        return;
    }
    const QString shown = DisplayText(text);
    // One line per message on standard error, so a log reader sees whole messages.
    QString line = shown;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(caption), kindName(kind), line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (presenter())
        presenter()(kind, caption, shown);
}

void MessageService::setQuestionHandler(QuestionHandler h)
{
    questionHandler() = std::move(h);
}

bool MessageService::AskYesNo(const QString &text, const QString &caption)
{
    if (questionHandler())
        return questionHandler()(caption, text);
    QString line = DisplayText(text);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s: Question: %s: No\n", qPrintable(caption), line.toLocal8Bit().constData());
    std::fflush(stderr);
    return false;
}
