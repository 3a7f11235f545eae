/*
 * Carries library ids in drag data, reads them back, and starts such a drag when the mouse leaves
 * the list. InstallDragOut hangs an event filter on the list's viewport: a left press on a row
 * arms it, and the first move outside the viewport disarms it and runs the drag. CreateData and
 * Ids must agree on the stream layout, one QList of qint64 under the type from MimeType.
 */
#include "CustomViewCommandsDrag.h"

#include "mainwindow/core/ListItemData.h"
#include "mainwindow/gui/CLVContainer.h"

#include <QAbstractItemView>
#include <QDataStream>
#include <QDrag>
#include <QIODevice>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

namespace {

class TDragOut : public QObject {
public:
    TDragOut(QAbstractItemView *list, TCLVContainer *container)
        : QObject(list->viewport()), m_list(list), m_container(container)
    {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressOnRow =
                mouse->button() == Qt::LeftButton && m_list->indexAt(mouse->position().toPoint()).isValid();
            break;
        }
        case QEvent::MouseButtonRelease:
            m_pressOnRow = false;
            break;
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // While the button is held the viewport still receives moves outside its rectangle,
            // which is what makes this test possible.
            if (m_pressOnRow && (mouse->buttons() & Qt::LeftButton) && m_container &&
                !m_list->viewport()->rect().contains(mouse->position().toPoint())) {
                // Disarmed first, because exec runs its own event loop and a further move must not
                // start a second drag.
                m_pressOnRow = false;
                dragOut();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void dragOut()
    {
        QList<TFileItem> items;
        m_container->GetSelectedFileItems(items);
        QList<qint64> ids;
        QList<QString> names;
        for (const TFileItem &item : std::as_const(items)) {
            // Rows without a library id and repeated ids are dropped: 5, 0, 5, 9 travels as 5, 9.
            if (item.Id <= 0 || ids.contains(item.Id))
                continue;
            ids << item.Id;
            // A missing file still travels by id, but gets no URL.
            if (item.Exists)
                names << item.FileName;
        }
        if (ids.isEmpty())
            return;
        auto *drag = new QDrag(m_list);
        drag->setMimeData(DBEListDrag::CreateData(ids, names));
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        if (m_list)
            m_list->viewport()->unsetCursor();
    }

    QPointer<QAbstractItemView> m_list;
    QPointer<TCLVContainer> m_container;
    bool m_pressOnRow = false;
};

} // namespace

namespace DBEListDrag {

QString MimeType()
{
    return QStringLiteral("application/x-zelvar2-dbe-file-ids");
}

QMimeData *CreateData(const QList<qint64> &ids, const QList<QString> &fileNames)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << ids;
    auto *data = new QMimeData();
    data->setData(MimeType(), bytes);
    QList<QUrl> urls;
    for (const QString &name : fileNames)
        urls << QUrl::fromLocalFile(name);
    if (!urls.isEmpty())
        data->setUrls(urls);
    return data;
}

QList<qint64> Ids(const QMimeData *data)
{
    if (!HasIds(data))
        return {};
    QDataStream in(data->data(MimeType()));
    QList<qint64> ids;
    in >> ids;
    // A damaged payload gives an empty list, not the ids read so far.
    return in.status() == QDataStream::Ok ? ids : QList<qint64>();
}

bool HasIds(const QMimeData *data)
{
    return data && data->hasFormat(MimeType());
}

} // namespace DBEListDrag

namespace DBEListDrag {

void InstallDragOut(QAbstractItemView *list, TCLVContainer *container)
{
    // The viewport is the filter's parent and deletes it.
    if (list && container)
        new TDragOut(list, container);
}

} // namespace DBEListDrag
