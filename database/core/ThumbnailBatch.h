#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>

// The thumbnails of a batch of picture files, made on the worker threads of the
// global thread pool while the caller writes the ones made already. Decoding a
// large JPEG cover costs far more than writing its row, so a store of many
// pictures runs about as many times faster as there are cores.
class TThumbnailBatch {
public:
    // Called on worker threads, several at once; throws for a file that gives no
    // thumbnail.
    using Maker = std::function<QByteArray(const QString &fileName)>;

    // Starts at once; an empty name gives an empty thumbnail without a call.
    TThumbnailBatch(const QStringList &files, Maker make);
    // Drops what has not started and waits for the rest.
    ~TThumbnailBatch();
    TThumbnailBatch(const TThumbnailBatch &) = delete;
    TThumbnailBatch &operator=(const TThumbnailBatch &) = delete;

    // Waits for the thumbnail of files[index]; throws EPictureError with the
    // maker's reason when it failed.
    QByteArray Take(int index);

private:
    struct Result {
        QByteArray Thumbnail;
        QString Error;
        bool Failed = false;
    };
    QFuture<Result> m_future;
};
