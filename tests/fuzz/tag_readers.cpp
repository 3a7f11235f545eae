// One input through the ID3v1, Lyrics3, MPEG audio and Musepack readers.
#include "tagmodel/ID31Object.h"
#include "tagmodel/Lyrics3Object.h"
#include "tagmodel/MPEGAudioType.h"
#include "tagmodel/MusepackAudioType.h"
#include "tagmodel/TagModelServices.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

// Every prompt is answered with Cancel, so a reader that asks whether to retry gets an answer at
// once and never waits for a user.
class QuietUi : public TagModelServices::IUserInterface
{
public:
    void showError(const QString &) override {}
    void showInformation(const QString &) override {}
    TagModelServices::TPromptResult askRetryCancel(const QString &) override
    {
        return TagModelServices::TPromptResult::Cancel;
    }
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &) override
    {
        return TagModelServices::TPromptResult::Cancel;
    }
    void beginBusy() override {}
    void endBusy() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, because its address is handed over below and must stay valid after this call
    // returns.
    static QuietUi ui;
    TagModelServices::setUserInterface(&ui);
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The buffer works on bytes itself, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    TID31Object id31;
    const bool hasID31 = TID31Object::HasTag(&buffer);
    if (hasID31) {
        buffer.seek(bytes.size() - 128);
        id31.ReadFromStream(&buffer);
        id31.ToBytes();
    }
    TLyrics3Object lyrics;
    if (lyrics.FindTag(&buffer, hasID31 ? 128 : 0)) {
        // The tag ends where the ID3v1 block starts, or at the end of the input. With 1000 bytes,
        // an ID3v1 block and a TagSize of 200, reading starts at 1000 - 128 - 200 = 672.
        buffer.seek(bytes.size() - (hasID31 ? 128 : 0) - lyrics.TagSize);
        lyrics.ReadFromStream(&buffer);
        lyrics.ToBytes();
    }
    // The first input byte also serves as the start offset, 0 to 255, which may lie past the end
    // of a short input. Empty input has no first byte to read.
    const qint64 start = size > 0 ? data[0] : 0;
    TMPEGAudioType mpeg;
    mpeg.ReadFromStream(&buffer, start, hasID31, QString());
    mpeg.GetEncoder();
    mpeg.GetBitRate();
    mpeg.GetDuration();
    TMPCAudioType mpc;
    mpc.ReadFromStream(&buffer, start, hasID31, QString());
    mpc.GetBitRate();
    mpc.GetDuration();
    return 0;
}
