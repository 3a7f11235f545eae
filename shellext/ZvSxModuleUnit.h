#pragma once

// The module that carries the extension's two context-menu handlers: one on
// folders (add the folder's audio files to the library database), one on audio
// files (add them, or set their rating).

#include "SxContextMenu.h"

class TZvSxModule : public TSxModule {
    Q_OBJECT
public:
    explicit TZvSxModule(QObject *owner = nullptr);
    ~TZvSxModule() override;

    static TSxModuleClass ModuleClass();
    static const QUuid FoldersCLSID;
    static const QUuid FilesCLSID;

    TSxContextMenu *FoldersSxContextMenu;
    TSxContextMenu *FilesSxContextMenu;
    TSxAction *actAddToDatabase;
    TSxAction *actAddToDatabaseRecursive;
    TSxAction *actAddToDatabaseDirectory;
    TSxPopupMenu *SxPopupMenuFolders;
    TSxPopupMenu *SxPopupMenuFiles;
    TSxFileClasses *FoldersSxFileClasses;
    TSxFileClasses *FilesSxFileClasses;

    void FoldersSxContextMenuShellExtInit(QObject *sender, const QString &fileName);
    void FilesSxContextMenuShellExtInit(QObject *sender, const QString &fileName);
    void FoldersSxContextMenuGetMenuPosition(TSxContextMenu *sender, int menuItemCount, int &position);
    void actAddToDatabaseDirectoryExecute();
    void actAddToDatabaseRecursiveExecute();
    void actAddToDatabaseExecute();
    void RatingHandler(TSxMenuItem *sender);

    // Rates every supported file of the file handler's selection; the others are still
    // rated after a failure, and one message at the end names each file that failed
    // with its reason, then ESxCommandFailed follows.
    void RateSelectedFiles(int rating);

private:
    void addFolder(bool recursive);
};
