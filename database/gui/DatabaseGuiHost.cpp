#include "DatabaseGuiHost.h"

#include "controls/ErrorLogDialogForm.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The stored texts use a lone CR as line break.
QString boxText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

TDatabaseHost MakeGuiDatabaseHost()
{
    TDatabaseHost host;
    host.ShowError = [](const QString &text) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), boxText(text),
                              QMessageBox::Ok);
    };
    host.ShowInformation = [](const QString &text) {
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), boxText(text),
                                 QMessageBox::Ok);
    };
    host.SetBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    return host.Complete();
}

void ShowErrorLogDialog(const QString &file, const QString &caption, const QString &subtitle)
{
    TErrorLogDialogForm dialog(QApplication::activeWindow(), file);
    dialog.SetInfoMode(caption, subtitle);
    dialog.exec();
}

TManagementHost MakeGuiManagementHost()
{
    TManagementHost host;
    host.Base = MakeGuiDatabaseHost();
    host.ShowErrorLog = ShowErrorLogDialog;
    return host.Complete();
}
