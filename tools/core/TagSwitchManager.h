#pragma once

// Exchanges the values of two named tag fields in one file ("Artist", "Album",
// "Title", "Comment", "Subtitle", "Remix", "Genre", "Album Subtitle"): the
// fields are read by role, written to the ID3v2 tag (and to ID3v1 for artist,
// album, title, comment and genre) and committed through fresh side files. A
// file without an ID3v1 block gets one only as the batch tag update would give
// it one (TTagUpdateManager::WritesID31).

#include <QString>
#include <QStringList>

class TTagSwitchManager {
public:
    // The switch tool's field names, in the dialog's order.
    static const QStringList &FieldNames();

    enum class TResult {
        Switched,
        Unreadable, // the file could not be opened: passed over without a word
        NotWritten, // the commit failed; the tag model and the cache handler said why
    };
    static TResult SwitchFields(const QString &fileName, const QString &fieldA, const QString &fieldB);
};
