#include "CustomViewCommandsDrag.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QUrl>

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
    return in.status() == QDataStream::Ok ? ids : QList<qint64>();
}

bool HasIds(const QMimeData *data)
{
    return data && data->hasFormat(MimeType());
}

} // namespace DBEListDrag
