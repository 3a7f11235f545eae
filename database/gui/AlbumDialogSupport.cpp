#include "AlbumDialogSupport.h"
#include "DatabaseGuiContext.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>

namespace AlbumDialogs {

TSqlConnection &LibraryConnection()
{
    TZelvarDataModule *main = DatabaseGuiContext().Main;
    if (!main)
        throw EDatabaseError(QStringLiteral("No library database is open."));
    return main->DBEConnection();
}

TManagementDataModule &Management()
{
    TManagementDataModule *management = DatabaseGuiContext().Management;
    if (!management)
        throw EDatabaseError(QStringLiteral("No library database is open."));
    return *management;
}

QImage CoverPicture(const QByteArray &picture, const QSize &size)
{
    QImage cover = picture.isEmpty() ? QImage() : QImage::fromData(picture);
    if (cover.isNull())
        cover = TCLVCustomImageList::EmptyCDPicture();
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), cover);
    return out;
}

QLabel *ValueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void SetUpList(QTreeWidget *list)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(true);
}

} // namespace AlbumDialogs
