#pragma once

// A file's rating as the player and the file-manager extension write it: the first
// "#Zelvar2 Rating" user text of the ID3v2 tag (a new one when there is none), committed
// through a tag side file into an MPEG or Musepack file, and into an Ogg file as its
// Vorbis comment ZV_RATING. A WMA file keeps no rating in its tags, nor does any file of
// another kind: it is refused by its name and left as it is (one whose bytes belie its name
// is refused by the tag writer).

#include <QString>

#include <functional>

class TCacheHandler;
class TMP3Object;

// Whether a file of this name's kind keeps a rating in its tags; when not, why not.
bool KeepsRating(const QString &fileName, QString *why = nullptr);

// Reads the file into object (its tags reset first), sets the rating and commits it.
// False with error when nothing was written; the file is then as it was, and no side
// file stays behind. prepare, when set, sees the tag writer before it is used (the
// player's writer settings, a test's stand-ins).
bool WriteRatingTag(TMP3Object &object, const QString &fileName, int rating, QString &error,
                    const std::function<void(TCacheHandler &)> &prepare = {});
