#pragma once

#include "mainwindow/core/ICDDBHandler.h"

#include <QString>

#include <functional>

class TMP3Object;

// Writes a CDDB look-up result into tags, field by field: only the fields the
// tag editor shows unlocked, texts through its capitaliser.
class TCDDBResultWriter {
public:
    // Whether the field of a tag-editor code is on the page and not locked.
    std::function<bool(const QString &code)> IsFieldEditable;
    // The capitaliser's form of a text; the text itself when unset.
    std::function<QString(const QString &text)> Capitalize;

    void ApplyToID32(const TCDDBTrackItem &result, TMP3Object &tag) const;
    void ApplyToID31(const TCDDBTrackItem &result, TMP3Object &tag) const;

    // The numbers before and after "/" of an "n/m" text; 0 for a missing or
    // unreadable part.
    static int NumberPart(const QString &pair, bool total);

private:
    bool editable(const char *code) const;
    QString capitalised(const QString &text) const;
};
