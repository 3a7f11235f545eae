#include "MessageBoxes.h"

#include "foundation/core/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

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

// A message box that never grows past its screen: a text too long for it keeps its first
// and last lines, with the count of those left out between them (the whole text went to
// standard error already), and the box stands inside the screen.
class TFittingMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        fitScreen();
    }

private:
    void fitScreen()
    {
        const QScreen *shownOn = screen();
        if (!shownOn)
            return;
        const QRect room = shownOn->availableGeometry();
        // The window manager's frame around the box.
        const int roomHeight = room.height() - 48;
        const QStringList lines = text().split(QLatin1Char('\n'));
        const int fewest = qMin(3, int(lines.size()));
        if (height() > roomHeight) {
            // A first guess by the share of the height that fits, then line by line.
            int keep = qMax(fewest, int(lines.size() * qint64(roomHeight) / height()));
            for (setText(MessageBoxes::ShortenedText(lines, keep)); height() > roomHeight && keep > fewest;)
                setText(MessageBoxes::ShortenedText(lines, --keep));
        }
        if (!room.contains(frameGeometry())) {
            QRect placed = geometry();
            placed.moveCenter(room.center());
            placed.moveTop(qMax(room.top(), placed.top()));
            move(placed.topLeft());
        }
    }
};

} // namespace

QString MessageBoxes::ShortenedText(const QStringList &lines, int keep)
{
    QStringList shown = lines;
    if (lines.size() > keep) {
        // The end says what the buttons do; the start what happened.
        const int tail = qMin(3, keep / 3);
        const int head = qMax(1, keep - tail - 1);
        shown = lines.mid(0, head);
        shown << QStringLiteral("[... %1 lines not shown ...]").arg(lines.size() - head - tail);
        shown += lines.mid(lines.size() - tail);
    }
    // Lines too long to show whole are cut as well.
    for (QString &line : shown)
        if (line.size() > 400)
            line = line.left(400) + QStringLiteral("...");
    return shown.join(QLatin1Char('\n'));
}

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
        TFittingMessageBox box(icon(kind), caption, shownText, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.exec();
    });
    MessageService::setQuestionHandler([](const QString &caption, const QString &text) {
        if (!Allowed())
            return false;
        const SplashesAside aside;
        TFittingMessageBox box(QMessageBox::Question, caption, MessageService::DisplayText(text),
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
        TFittingMessageBox box(icon(kind), caption, MessageService::DisplayText(text), QMessageBox::NoButton);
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
