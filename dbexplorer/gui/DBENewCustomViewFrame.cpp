#include "DBENewCustomViewFrame.h"

#include <QAction>

TDBENewCustomViewFrame::TDBENewCustomViewFrame(QWidget *owner) : TSubViewFrame(owner)
{
    setObjectName(QStringLiteral("DBENewCustomViewFrame"));
    actDoRefresh = new QAction(this);
    actDoRefresh->setObjectName(QStringLiteral("actDoRefresh"));
    actSynchronizeVolume = new QAction(this);
    actSynchronizeVolume->setObjectName(QStringLiteral("actSynchronizeVolume"));
}

void TDBENewCustomViewFrame::GetStatusText(int, QString &text)
{
    text.clear();
}

void TDBENewCustomViewFrame::RequeryFocusedNode() {}

int TDBENewCustomViewFrame::GetSelectedLibraryId() const
{
    return -1;
}

int TDBENewCustomViewFrame::GetSelectedVolumeId() const
{
    return -1;
}

TSqlCondition TDBENewCustomViewFrame::GetFilterWhere() const
{
    return {};
}

void TDBENewCustomViewFrame::SetShowTreeLines(bool show)
{
    m_treeLines = show;
}

void TDBENewCustomViewFrame::RepaintFilter()
{
    update();
}
