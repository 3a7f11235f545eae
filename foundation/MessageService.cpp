/*
 * Delivers a message either to an installed handler or to standard error and, where allowed, to a
 * modal box. Show asks for the handler first; without one it writes and flushes the line before it
 * opens a box, so the line is out while the box waits. The handler is one object shared by the
 * whole process, with no lock around it.
 */
#include "MessageService.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

MessageService::Handler &handler()
{
    static MessageService::Handler h;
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

bool boxesAllowed()
{
    if (qEnvironmentVariable("ZV_NO_MESSAGE_BOXES") == QLatin1String("1"))
        return false;
    // The cast gives null without an application object and for a plain QCoreApplication, under
    // which no widget can be created.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void MessageService::setHandler(Handler h)
{
    handler() = std::move(h);
}

QString MessageService::DisplayText(const QString &text)
{
    QString out = text;
    // The pairs go first: replacing the single "\r" earlier would turn "a\r\nb" into "a\n\nb", one
    // line break too many.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void MessageService::Show(TMessageKind kind, const QString &text, const QString &caption)
{
    if (handler()) {
        // The handler gets the text as passed, with its "\r" breaks, and takes the caption before
        // the text, unlike Show.
        handler()(kind, caption, text);
        return;
    }
    const QString shown = DisplayText(text);
    // One line per message on standard error, so a log reader sees whole messages.
    QString line = shown;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(caption), kindName(kind), line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!boxesAllowed())
        return;
    QMessageBox::Icon icon = QMessageBox::Critical;
    if (kind == TMessageKind::Information)
        icon = QMessageBox::Information;
    else if (kind == TMessageKind::Warning)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, caption, shown, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}
