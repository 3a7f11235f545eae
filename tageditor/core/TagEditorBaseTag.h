#pragma once

#include <QString>

class TMP3Object;

// The ID3v2 tag that the tag editor builds a file's side file on, when no side
// file exists yet. Finish writes the side file into MPEG files only; for the
// others it is what the library row is refreshed from (WMA) or what the Vorbis
// comments are rewritten from (Ogg). So a file whose tags are not ID3v2 gets
// ID3v2 frames of the values the editor shows from its own tags: a field the
// user did not touch then never reaches the row or the file empty.
namespace TagEditorBaseTag {

// Reads the file's ID3v2 tag and its stream information, then takes the shown
// values as above. False, with the tag model's reason in LastError, when the
// file could not be read.
bool Load(TMP3Object &tag, const QString &fileName);

// The Vorbis comments of an Ogg file or the attributes of a WMA file, as ID3v2
// frames; nothing for other files.
void TakeShownValues(TMP3Object &tag);

} // namespace TagEditorBaseTag
