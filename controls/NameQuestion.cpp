#include "NameQuestion.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>

namespace {

// What a window manager's title bar takes beside the title: the window's icon and
// the buttons to minimise, maximise and close it, with their spacing.
constexpr int kTitleBarControls = 4 * 24 + 32;
// The edit's frame and inner margins around the text.
constexpr int kEditMargins = 16;

} // namespace

void FitNameQuestion(QInputDialog &dialog)
{
    dialog.adjustSize();
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    int width = qMax(dialog.width(), QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + kTitleBarControls);
    if (const auto *edit = dialog.findChild<QLineEdit *>()) {
        const int wanted = edit->fontMetrics().horizontalAdvance(dialog.textValue()) + kEditMargins;
        width = qMax(width, dialog.width() + wanted - edit->width());
    }
    const QScreen *screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    if (screen)
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
    dialog.resize(width, dialog.height());
}

std::optional<QString> AskName(QWidget *owner, const QString &caption, const QString &prompt, const QString &name,
                               const QString &objectName)
{
    QInputDialog dialog(owner);
    if (!objectName.isEmpty())
        dialog.setObjectName(objectName);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(name);
    FitNameQuestion(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
