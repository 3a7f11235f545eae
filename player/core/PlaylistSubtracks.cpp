/*
 * Copies the subtracks in a file's mix tag into a playlist entry: load the tags, parse the text,
 * append each result.
 */
#include "PlaylistSubtracks.h"

#include "PlaylistHandler.h"

#include "tagmodel/MP3Object.h"
#include "tagmodel/SubtrackManager.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Only a regular file is opened for its tags: a pipe or a device would never answer.
bool isRegularSubtrackSource(const QString &fileName)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes; a missing file fails.
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

int AppendMixTagSubtracks(TPlaylistEntryItem &entry, const QString &mixTag, TSubtrackManager &parser)
{
    // The entry's collection is not cleared here, so a second call adds to the first.
    parser.SetXML(mixTag);
    for (int i = 0; i < parser.GetCount(); ++i) {
        const TSubtrack *s = parser.GetSubtrack(i);
        entry.MixEntryCollection.AddMixEntry(s->Artist, s->Title, s->Genre, s->Remix, s->Subtitle, s->Rating,
                                             s->ReleaseYear, quint32(s->SongLength), 0);
    }
    return parser.GetCount();
}

bool ReadEntrySubtracks(TPlaylistEntryItem &entry, const QString &fileName, TMP3Object &reader,
                        TSubtrackManager &parser)
{
    if (!isRegularSubtrackSource(fileName) || !reader.LoadTags(fileName, false, true, false, false))
        return false;
    // The count is dropped: a readable file without subtracks still answers true.
    AppendMixTagSubtracks(entry, reader.GetMixTag(), parser);
    return true;
}
