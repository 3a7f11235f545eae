#include "MessageBoxes.h"

#include "foundation/core/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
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

// A splash stands above the other windows, so a box opened during a start would wait
// unseen under it and the start with it: the splash steps aside while the box is open.
class SplashesAside {
public:
    SplashesAside()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowType() == Qt::SplashScreen) {
                widget->hide();
                m_hidden << widget;
            }
        }
    }
    ~SplashesAside()
    {
        for (const QPointer<QWidget> &widget : m_hidden)
            if (widget)
                widget->show();
    }
    SplashesAside(const SplashesAside &) = delete;
    SplashesAside &operator=(const SplashesAside &) = delete;

private:
    QList<QPointer<QWidget>> m_hidden;
};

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
        const SplashesAside aside;
        QMessageBox box(icon(kind), caption, shownText, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.exec();
    });
    MessageService::setQuestionHandler([](const QString &caption, const QString &text) {
        if (!Allowed())
            return false;
        const SplashesAside aside;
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
        const SplashesAside aside;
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
