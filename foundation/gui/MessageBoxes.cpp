#include "MessageBoxes.h"

#include "foundation/core/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon icon(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        break;
    }
    return QMessageBox::Critical;
}

} // namespace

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
        QMessageBox box(icon(kind), caption, shownText, QMessageBox::Ok);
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
    MessageService::setChoiceHandler([](TMessageKind kind, const QString &caption, const QString &text,
                                        const QStringList &buttons, int harmless) {
        if (!Allowed())
            return harmless;
        QMessageBox box(icon(kind), caption, MessageService::DisplayText(text), QMessageBox::NoButton);
        box.setObjectName(QStringLiteral("MessageBox"));
        QList<QAbstractButton *> made;
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton *button =
                box.addButton(buttons.at(i), i == harmless ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
            button->setObjectName(QStringLiteral("ChoiceButton%1").arg(i));
            made << button;
        }
        if (!made.isEmpty())
            box.setDefaultButton(qobject_cast<QPushButton *>(made.first()));
        if (harmless >= 0 && harmless < made.size())
            box.setEscapeButton(made.at(harmless));
        box.exec();
        const int chosen = int(made.indexOf(box.clickedButton()));
        return chosen < 0 ? harmless : chosen;
    });
}
