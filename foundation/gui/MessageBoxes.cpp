#include "MessageBoxes.h"

#include "foundation/core/MessageService.h"

#include <QApplication>
#include <QMessageBox>

bool MessageBoxes::Allowed()
{
    if (qEnvironmentVariable("ZV_NO_MESSAGE_BOXES") == QLatin1String("1"))
        return false;
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

void MessageBoxes::Install()
{
    MessageService::setPresenter([](TMessageKind kind, const QString &caption, const QString &shownText) {
        if (!Allowed())
            return;
        QMessageBox::Icon icon = QMessageBox::Critical;
        if (kind == TMessageKind::Information)
            icon = QMessageBox::Information;
        else if (kind == TMessageKind::Warning)
            icon = QMessageBox::Warning;
        QMessageBox box(icon, caption, shownText, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.exec();
    });
    MessageService::setQuestionHandler([](const QString &caption, const QString &text) {
        if (!Allowed())
            return false;
        QMessageBox box(QMessageBox::Question, caption, MessageService::DisplayText(text),
                        QMessageBox::Yes | QMessageBox::No);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    });
}
