#pragma once

// Tag files: a file's raw ID3v1 block (".TG1", 128 bytes) or its whole ID3v2
// tag (".TG2") in a file of its own, written by the export and put back into
// audio files by the import.

#include <QList>
#include <QString>
#include <QStringList>

struct TTagImportRow {
    QString FileName; // the audio file
    QString ID31File; // its ".TG1", empty for none
    QString ID32File; // its ".TG2", empty for none
};

namespace TagFileExchange {

// folder + bare name + "." + extension; while that exists, the whole existing
// name gets "(1)" and the extension again ("a.mp3.TG1(1).TG1").
QString FreeTagFileName(const QString &folder, const QString &bareName, const QString &extension);

// Writes each file's ID3v1 block and/or ID3v2 tag into the folder (progress
// kind 2). Files without the tag get no tag file. The tag files written, in order.
QStringList ExportTags(const QStringList &files, const QString &folder, bool id31, bool id32);

// Why the file cannot be a tag of that kind; empty when it can: a TG1 is 128
// bytes beginning "TAG", a TG2 exactly one ID3v2 tag.
QString CheckID31File(const QString &path);
QString CheckID32File(const QString &path);

// Commits each row's tag files into its audio file (progress kind 2); the tag
// files stay. A row with a file that is no tag of its kind is refused and its
// audio file left as it is; all refusals are named in one message. False when
// any row was not imported.
bool ImportTags(const QList<TTagImportRow> &rows);

} // namespace TagFileExchange
