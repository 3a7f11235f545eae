/*
 * Builds the hosts through which the database modules reach the user interface: small functions
 * turn their messages into boxes and their busy state into a cursor. The management host wraps the
 * database host and adds the error-log dialog.
 */
#include "DatabaseGuiHost.h"

#include "controls/ErrorLogDialogForm.h"
#include "foundation/core/MessageService.h"

#include <QApplication>

TDatabaseHost MakeGuiDatabaseHost()
{
    TDatabaseHost host;
    // Through the program's message service: standard error as well, and no box where
    // none may be shown (unattended runs).
    host.ShowError = [](const QString &text) {
        MessageService::Show(TMessageKind::Error, text, QApplication::applicationDisplayName());
    };
    host.ShowInformation = [](const QString &text) {
        MessageService::Show(TMessageKind::Information, text, QApplication::applicationDisplayName());
    };
    // Qt stacks override cursors, so each call with true needs one with false: after two with
    // true, a single false still leaves the hourglass.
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
