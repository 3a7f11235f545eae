/*
 * Runs the maker for each file in the global pool, keeps a failure as data in its Result, and lets
 * Take throw it again on the caller's thread.
 */
#include "ThumbnailBatch.h"

#include "PictureCodec.h"

#include <QtConcurrent/QtConcurrentMap>

TThumbnailBatch::TThumbnailBatch(const QStringList &files, Maker make)
{
    // An exception must not cross into the pool: it would end the whole batch.
    m_future = QtConcurrent::mapped(files, [make = std::move(make)](const QString &file) {
        Result result;
        if (file.isEmpty())
            return result;
        try {
            result.Thumbnail = make(file);
        } catch (const EPictureError &e) {
            result.Failed = true;
            result.Error = e.message();
        } catch (const std::exception &e) {
            result.Failed = true;
            result.Error = QString::fromUtf8(e.what());
        } catch (...) {
            result.Failed = true;
            result.Error = QStringLiteral("No thumbnail could be made of \"%1\".").arg(file);
        }
        return result;
    });
}

TThumbnailBatch::~TThumbnailBatch()
{
    // Cancelling does not stop calls already running, so the wait keeps them from outliving
    // whatever the maker refers to.
    m_future.cancel();
    m_future.waitForFinished();
}

QByteArray TThumbnailBatch::Take(int index)
{
    // Blocks until this one result is ready, whatever the state of the others.
    const Result result = m_future.resultAt(index);
    if (result.Failed)
        throw EPictureError(result.Error);
    return result.Thumbnail;
}
