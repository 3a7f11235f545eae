#include "DBENewAlbumFrameFrame.h"

#include "mainwindow/gui/ViewInterfaces.h"

TDBENewAlbumFrameFrame::TDBENewAlbumFrameFrame(QWidget *owner) : TSubViewFrame(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("DBENewAlbumFrameFrame"));
}

void TDBENewAlbumFrameFrame::GetStatusText(int, QString &text)
{
    text.clear();
}

void TDBENewAlbumFrameFrame::ReloadAlbums()
{
    // A hidden frame waits, so a view that is not shown reads nothing.
    m_listPending = true;
    if (isVisible())
        listEveryFile();
}

void TDBENewAlbumFrameFrame::showEvent(QShowEvent *event)
{
    TSubViewFrame::showEvent(event);
    if (m_listPending)
        listEveryFile();
}

void TDBENewAlbumFrameFrame::listEveryFile()
{
    m_listPending = false;
    if (auto *explorer = dynamic_cast<IDatabaseExplorer *>(m_owner))
        explorer->RunStandardQuery({});
}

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
