/*
 * Helpers the album dialogs build on. LibraryConnection and Management look the modules up in
 * DatabaseGuiContext on every call and turn a missing one into EDatabaseError, so callers get a
 * reference and need no null test. The other functions create or set up widgets with fixed object
 * names; Qt parents own what they create.
 */
#include "AlbumDialogSupport.h"
#include "DatabaseGuiContext.h"

#include "controls/CLVCustomImageList.h"
#include "database/core/DataModuleZelvar.h"
#include "database/core/DatabaseError.h"
#include "foundation/gui/FormTranslation.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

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
    // An empty array and bytes that fail to decode both end as a null image, so the one test below
    // covers both cases.
    QImage cover = picture.isEmpty() ? QImage() : QImage::fromData(picture);
    if (cover.isNull())
        cover = TCLVCustomImageList::EmptyCDPicture();
    QImage out(size, QImage::Format_ARGB32);
    // White shows through wherever the picture is transparent; a new QImage has undefined pixels
    // until it is filled.
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target rectangle ignores the aspect ratio: a 300x200 cover drawn at 100x100 is squeezed
    // to a square.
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

QTreeWidget *FrameList(QWidget *frame, const char *frameName)
{
    frame->setObjectName(QLatin1String(frameName));
    FormTranslation::MarkAsFrame(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new QTreeWidget(frame);
    list->setObjectName(QStringLiteral("AlbumListView"));
    SetUpList(list);
    layout->addWidget(list, 1);
    return list;
}

QPushButton *AddOKButton(QDialog *dialog, QBoxLayout *row, bool accepts)
{
    auto *button = new QPushButton(QStringLiteral("OK"), dialog);
    button->setObjectName(QStringLiteral("OKButton"));
    button->setDefault(true);
    // Without accepts the button does nothing by itself; the caller connects its own slot and
    // closes the dialog there.
    if (accepts)
        QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(button);
    return button;
}

QPushButton *AddCancelButton(QDialog *dialog, QBoxLayout *row)
{
    auto *button = new QPushButton(QStringLiteral("Cancel"), dialog);
    button->setObjectName(QStringLiteral("CancelButton"));
    // Keeps Cancel from becoming the default button when it gets the focus, so Enter still means
    // OK.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(button);
    return button;
}

} // namespace AlbumDialogs
