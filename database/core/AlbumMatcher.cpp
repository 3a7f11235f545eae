/*
 * Scores picture files against an album name and picks the best one. Prepare reads the album texts
 * of the candidates into two lists parallel to the candidate list; Match then feeds the album and
 * each candidate's text to the measure, pass by pass, and removes the winner from all three lists.
 * The list given to Match must therefore start as the one given to Prepare and be shortened by
 * Match alone, or the indexes no longer meet.
 */
#include "AlbumMatcher.h"

#include "foundation/core/RegZelvar.h"

TAlbumMatcherSettings TAlbumMatcherSettings::Read(TRegZelvar &store)
{
    return {store.GetMatchThreshold(), store.GetExactPictureMatching()};
}

// Dividing by 100.0 keeps the fraction: 55 percent becomes 0.55.
TAlbumMatcher::TAlbumMatcher(const QString &templateFolder, const TAlbumMatcherSettings &settings,
                             const ParserFactory &makeParser)
    : Threshold(settings.MatchThreshold / 100.0)
{
    if (makeParser)
        m_parser = makeParser(templateFolder);

    auto link = std::make_unique<TSimilarityWeightedLink>();
    if (settings.ExactPictureMatching) {
        link->Items.Add(std::make_unique<TLike>());
        link->Items.Add(std::make_unique<TLevenshtein>());
        link->Items.Add(std::make_unique<TSoundEx>());
        link->Items.Add(std::make_unique<TMetaphone>());
    } else {
        link->Items.Add(std::make_unique<TMetaphone>());
        link->Items.Add(std::make_unique<TSoundEx>());
    }
    m_measure = std::move(link);
}

TAlbumMatcher::~TAlbumMatcher() = default;

// A null measure is ignored, so the passes keep the one they had.
void TAlbumMatcher::SetMeasure(std::unique_ptr<TSimilarityAbstract> measure)
{
    if (measure)
        m_measure = std::move(measure);
}

QString TAlbumMatcher::albumOf(const QString &text)
{
    TFilenameTagFields fields;
    if (!m_parser || !m_parser->ParseFileName(text, fields))
        return QString();
    // A name that parses without an album is judged by its title instead.
    return fields.Album.isEmpty() ? fields.Title : fields.Album;
}

void TAlbumMatcher::Prepare(const QStringList &candidates)
{
    // The mode is a setting of the parser, so each reading has its own loop. A failed parse still
    // appends an empty text, which keeps the indexes aligned.
    m_fileNameAlbums.clear();
    m_fullPathAlbums.clear();
    if (m_parser)
        m_parser->SetTemplateMode(TFilenameTemplateMode::AnchoredPlain);
    for (const QString &candidate : candidates)
        m_fileNameAlbums << albumOf(candidate.section(QLatin1Char('/'), -1));
    if (m_parser)
        m_parser->SetTemplateMode(TFilenameTemplateMode::UnanchoredExtended);
    for (const QString &candidate : candidates)
        m_fullPathAlbums << albumOf(candidate);
}

QString TAlbumMatcher::FolderName(const QString &fileName)
{
    qsizetype end = fileName.lastIndexOf(QLatin1Char('/'));
    // Steps over doubled separators: in /m/Abba//x.jpg the first gap is empty and the next gives
    // Abba. The loop must stop at 0, because lastIndexOf takes a start of -1 as the last
    // character.
    while (end > 0) {
        const qsizetype start = fileName.lastIndexOf(QLatin1Char('/'), end - 1);
        if (end - start > 1)
            return fileName.mid(start + 1, end - start - 1);
        end = start;
    }
    return QString();
}

void TAlbumMatcher::runPass(Pass pass, const QStringList &candidates,
                            const std::function<bool(const QString &)> &offered)
{
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString &candidate = candidates.at(i);
        if (offered && !offered(candidate))
            continue;
        switch (pass) {
        case Pass::FolderName:
            m_measure->TextB = FolderName(candidate);
            break;
        case Pass::FileNameAlbum:
            m_measure->TextB = m_fileNameAlbums.value(i);
            break;
        case Pass::FullPathAlbum:
            m_measure->TextB = m_fullPathAlbums.value(i);
            break;
        }
        const double score = m_measure->Similarity();
        // BestScore carries over from the earlier passes, so a later pass has to beat it or, with
        // "front" in the path, equal it.
        if (score > BestScore ||
            (score == BestScore && candidate.contains(QLatin1String("front"), Qt::CaseInsensitive))) {
            BestScore = score;
            MatchFile = candidate;
            MatchIndex = int(i);
            // Only the folder pass stops at its first good score: 0.82 listed ahead of 0.95 wins
            // here, while the other passes look at all offered candidates.
            if (pass == Pass::FolderName && BestScore >= GoodEnough)
                return;
        }
    }
}

int TAlbumMatcher::Match(const QString &album, QStringList &candidates,
                         const std::function<bool(const QString &)> &offered)
{
    m_measure->TextA = album;
    MatchIndex = -1;
    MatchFile.clear();
    BestScore = 0;
    CloseCall = false;

    for (Pass pass : {Pass::FolderName, Pass::FileNameAlbum, Pass::FullPathAlbum}) {
        if (BestScore >= GoodEnough)
            break;
        runPass(pass, candidates, offered);
    }

    if (BestScore < Threshold) {
        MatchIndex = -1;
        MatchFile.clear();
    }
    // MatchIndex is the position before the removal, so afterwards the file is known by MatchFile
    // and no longer by the index.
    if (MatchIndex != -1) {
        candidates.removeAt(MatchIndex);
        if (MatchIndex < m_fileNameAlbums.size())
            m_fileNameAlbums.removeAt(MatchIndex);
        if (MatchIndex < m_fullPathAlbums.size())
            m_fullPathAlbums.removeAt(MatchIndex);
        // With a threshold of 0.55 a score of 0.58 is a close call and 0.62 is not.
        CloseCall = BestScore - Threshold <= CloseMargin;
    }
    return MatchIndex;
}
