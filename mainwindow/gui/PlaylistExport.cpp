/*
 * Runs one playlist export, from the stored settings through the dialog to the saved file. It ends
 * quietly when the global object, the dialog or the writer is not there.
 */
#include "PlaylistExport.h"

#include "CLVContainer.h"
#include "ToolFactory.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/gui/ZvGlobal.h"

#include <QDialog>
#include <QDir>

QString PlaylistTypeExtension(int typeIndex)
{
    switch (typeIndex) {
    case 1:
        return QStringLiteral("pls");
    case 2:
        return QStringLiteral("bpl");
    default:
        return QStringLiteral("m3u");
    }
}

void ExportPlaylist(QWidget *owner, TCLVContainer &list, const QString &fileName)
{
    TZvGlobal *global = ZvGlobal();
    if (!global)
        return;
    const std::unique_ptr<IPlaylistExportDialog> dialog = ToolFactory().PlaylistExport.Create(owner);
    if (!dialog)
        return;
    TRegZelvar &settings = global->Settings();
    // This is a reference: values set here reach the dialog, and after Execute() the same object
    // holds the user's answers.
    TPlaylistExportChoice &choice = dialog->Choice();
    choice.FileName = fileName;
    choice.Relative = settings.GetPlaylistExportRelative();
    choice.Extended = settings.GetPlaylistExportExtended();
    choice.Folder = settings.GetPlaylistExportLastPath();
    choice.TypeIndex = settings.GetPlaylistExportFormat();
    choice.DefaultName = list.GetFirstSelectedFileName();
    if (dialog->Execute() != QDialog::Accepted)
        return;
    // The choices are stored before a writer is requested, so they are kept even if none is
    // created or saving fails.
    settings.SetPlaylistExportRelative(choice.Relative);
    settings.SetPlaylistExportExtended(choice.Extended);
    settings.SetPlaylistExportLastPath(choice.Folder);
    settings.SetPlaylistExportFormat(choice.TypeIndex);
    // Folder "/music", name "mix" and type 1 give "/music/mix.pls".
    const QString target = QDir(choice.Folder).filePath(choice.FileName) + QLatin1Char('.') +
                           PlaylistTypeExtension(choice.TypeIndex);
    const std::unique_ptr<IPlaylistWriter> writer = dialog->CreateWriter();
    if (!writer)
        return;
    list.WritePlaylist(*writer, settings.GetPlaylistExportInfoFormat());
    writer->SaveToFile(target);
}
