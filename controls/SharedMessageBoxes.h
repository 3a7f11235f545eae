#pragma once

#include <QString>

class QMessageBox;
class QWidget;

// The message boxes several windows and tools share, with their texts from the
// active language file (the built-in English when it has none). The Create…
// functions build a box without showing it; the others show it and give the
// user's answer. Where no box may be shown (ZV_NO_MESSAGE_BOXES=1), a question
// is answered with its harmless choice: Cancel, No.
namespace SharedMessageBoxes {

// Retry / Cancel for a file the player holds; %s in the text is the file.
QMessageBox *CreateFileIsPlayingBox(QWidget *parent, const QString &file);
bool AskRetryRenamingPlayedFile(QWidget *parent, const QString &file);

QMessageBox *CreateApplyChangesBox(QWidget *parent);
bool AskApplyChanges(QWidget *parent);

// Information and error boxes, through the program's message service.
QString OnlyWMAFilesText();
void ShowOnlyWMAFiles();
QString UnableToRenameFileText(const QString &oldName, const QString &newName);
void ShowUnableToRenameFile(const QString &oldName, const QString &newName);
QString LibraryExistsText();
void ShowLibraryExists();
QString DatabaseConnectFailedText(const QString &message);
void ShowDatabaseConnectFailed(const QString &message);

// The status texts of the main window and the CDDB wizard's field list.
QString ScanningText();
QString UpdatingText();
QString CachingText();
QString ReadingDatabaseText();
QString RatingFilesText();
QString DeletingTagsText();
QString UpdatingDatabaseText();
QString ReindexingText();
QString CDDBFieldListText();

} // namespace SharedMessageBoxes
