// libFuzzer entry for the ID3v2 reader: full and light read, then a write in
// both versions whose output must read again without error.

#include "tagmodel/ID32Object.h"
#include "tagmodel/TagModelServices.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

// Drops messages and answers each prompt with Cancel, so a run never waits for a user.
class SilentUi : public TagModelServices::IUserInterface {
public:
    void showError(const QString &) override {}
    void showInformation(const QString &) override {}
    TagModelServices::TPromptResult askRetryCancel(const QString &) override { return TagModelServices::TPromptResult::Cancel; }
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &) override { return TagModelServices::TPromptResult::Cancel; }
    void beginBusy() override {}
    void endBusy() override {}
};

// Takes the bytes by value because QBuffer needs an array it may modify; each read starts at the
// beginning.
void readInto(TID32Object &tag, QByteArray bytes, bool light)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (light)
        tag.ReadFromStreamLight(&buffer, QStringLiteral("fuzz"));
    else
        tag.ReadFromStream(&buffer, QStringLiteral("fuzz"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so the address handed over stays valid from one run to the next.
    static SilentUi ui;
    TagModelServices::setUserInterface(&ui);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    TID32Object tag;
    readInto(tag, input, true);
    // Reuses the object of the light read, so the full read has to cope with what that left
    // behind.
    readInto(tag, input, false);
    for (bool v24 : {false, true}) {
        const QByteArray written = tag.ToBytes(v24);
        if (written.isEmpty())
            continue;
        // A fresh tag, so errors from the fuzzed input cannot be mistaken for errors in the
        // written bytes.
        TID32Object again;
        readInto(again, written, false);
        if (!again.ErrorTexts.isEmpty())
            std::abort();
    }
    return 0;
}
