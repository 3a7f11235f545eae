#include "DBENewAlbumFrameFrame.h"

TDBENewAlbumFrameFrame::TDBENewAlbumFrameFrame(QWidget *owner) : TSubViewFrame(owner)
{
    setObjectName(QStringLiteral("DBENewAlbumFrameFrame"));
}

void TDBENewAlbumFrameFrame::GetStatusText(int, QString &text)
{
    text.clear();
}

void TDBENewAlbumFrameFrame::ReloadAlbums() {}

void TDBENewAlbumFrameFrame::ClearListAndReload()
{
    ReloadAlbums();
}

TSqlCondition TDBENewAlbumFrameFrame::GetFileListWhere() const
{
    return {};
}

void TDBENewAlbumFrameFrame::FillFilterLibraries() {}

void TDBENewAlbumFrameFrame::RepaintFilter()
{
    update();
}

void TDBENewAlbumFrameFrame::LoadAllThumbnails() {}
