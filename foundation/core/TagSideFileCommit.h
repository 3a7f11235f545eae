#pragma once

#include "tagmodel/TagModelServices.h"

#include <QString>
#include <QStringList>

#include <functional>

class TCacheHandler;
class TMP3Object;

// How the commit of one editor's tags went.
struct TTagSideFileOutcome {
    enum TKind {
        Written,        // the file took the tags
        ReadFailed,     // the file's tags could not be read: it was not touched
        SideFileFailed, // a side file could not be written: the file was not touched
        FileInUse,      // the file stayed in use (the user cancelled the retry)
        CommitFailed,   // the writer refused or failed; Result says how
        NotMPEG,        // the file is no MPEG audio file and cannot hold the tag: it was not touched
    };
    TKind Kind = Written;
    int Result = 0; // the cache handler's result code
    QString Error;

    bool Ok() const { return Kind == Written; }
    static TTagSideFileOutcome Failed(TKind kind, const QString &error, int result = 0)
    {
        TTagSideFileOutcome outcome;
        outcome.Kind = kind;
        outcome.Error = error;
        outcome.Result = result;
        return outcome;
    }
};

// The editors' way into a file: the prepared tag object's ID3v2 tag (and its
// ID3v1 block when asked for) is written into side files of fresh names, which
// then go into the file: the Vorbis comments of an Ogg file are rewritten from
// the ID3v2 side file, any other file takes them through the cache handler.
// The side files are gone afterwards, whatever happened; a side file that could
// not be written stops everything before the file is touched. The tag model
// shows its own messages on the way.
//
// prepareHandler, when set, sees the cache handler before it is used.
TTagSideFileOutcome CommitTagSideFiles(TMP3Object &tag, const QString &fileName, bool writeID31,
                                       const std::function<void(TCacheHandler &)> &prepareHandler = {});

// While it lives, what the tag model would show in a box of its own is kept in
// Messages instead, so that a batch names each failure once, in its summary; the
// tag model's questions and hourglass still reach the person at the screen.
class TTagModelMessageCollector final : public TagModelServices::IUserInterface {
public:
    TTagModelMessageCollector();
    TTagModelMessageCollector(const TTagModelMessageCollector &) = delete;
    TTagModelMessageCollector &operator=(const TTagModelMessageCollector &) = delete;

    void showError(const QString &text) override { Messages << text; }
    void showInformation(const QString &text) override { Messages << text; }
    TagModelServices::TPromptResult askRetryCancel(const QString &text) override;
    TagModelServices::TPromptResult askCancelAbortRetry(const QString &text) override;
    void beginBusy() override;
    void endBusy() override;

    // Shows what was kept as the tag model would have, and forgets it.
    void ShowKept();

    QStringList Messages;

private:
    TagModelServices::IUserInterface &m_outer;
    TagModelServices::ScopedServices m_installed;
};
