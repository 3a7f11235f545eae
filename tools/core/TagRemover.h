#pragma once

// The removal the tag-remove wizard runs: over a list of files, by a template
// file (RemoveTagsTemplate.h). MPEG files (".MP3", ".MP2") lose whole tag kinds
// or single fields of ID3v1, ID3v2 and Lyrics3; Ogg Vorbis files lose their
// comments or single ones; every other file is passed over. The template is
// read whole before any file is touched.

#include <QString>
#include <QStringList>

#include <functional>

class TMP3Object;

// What a template asks, read once.
struct TRTWInstructions {
    struct TKind {
        bool Included = false; // a "tagfield" item of the kind with include 1
        bool Whole = false;    // the list's switch is 1: the kind goes as a whole
        QStringList Codes;     // otherwise the included codes, in file order
    };
    bool AllTags = false; // "tagfields" "alltags" is 1
    TKind Kinds[4];       // ID3v1, ID3v2, Lyrics3, Ogg

    // Throws ERTWTemplateError when the file cannot be read or lacks an element
    // or attribute that the instructions need.
    static TRTWInstructions FromFile(const QString &templateFile);
};

class TTagRemover {
public:
    // Removes the field a code names from the tag object; unknown codes and
    // those that name nothing to remove do nothing.
    static void RemoveCode(TMP3Object &tag, const QString &code);

    // Runs over the files in order under the progress window (kind 3, no
    // Cancel), pausing the player around the file it plays. Files that could
    // not be written are named in one message at the end and returned.
    // Throws ERTWTemplateError, before any file changed, when the template
    // cannot be read.
    QStringList Run(const QStringList &files, const QString &templateFile);

    bool RemoveFromMPEG(const QString &fileName, const TRTWInstructions &instructions);
    bool RemoveFromOgg(const QString &fileName, const TRTWInstructions &instructions);

    // Writes the prepared ID3v2 fields into the Ogg file's comments; the
    // default goes through the editors' side-file commit.
    std::function<bool(TMP3Object &tag, const QString &fileName)> OggCommit;
};
