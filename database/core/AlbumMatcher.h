#pragma once

#include "ManagementDataModule.h"
#include "SimilarityAlgorithm.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TRegZelvar;

struct TAlbumMatcherSettings {
    int MatchThreshold = 55;          // "DBE\Match Threshold", in percent
    bool ExactPictureMatching = true; // "DBE\Exact Picture Matching"

    static TAlbumMatcherSettings Read(TRegZelvar &store);
};

// Decides which picture file belongs to which album when files enter the library.
// One matcher serves one run: Prepare once with every candidate picture file (full
// names), then Match each album against the working list of candidates, from which
// a matched picture is taken out, so no picture goes to two albums.
//
// Each candidate is scored in up to three passes with the album name against its
// folder's name, the album read from its file name and the album read from its
// full path; a score of 0.8 ends the search. Of equal scores the first stays,
// unless a later one has "front" in its path.
class TAlbumMatcher {
public:
    using ParserFactory = decltype(TManagementHost::MakeFilenameParser);

    // templateFolder: where the file-name-to-tag engine finds its templates (the
    // main program's "Template Path", the extension's own folder). Without a
    // factory there is no engine and the file-name passes compare empty texts.
    TAlbumMatcher(const QString &templateFolder, const TAlbumMatcherSettings &settings,
                  const ParserFactory &makeParser = {});
    ~TAlbumMatcher();
    TAlbumMatcher(const TAlbumMatcher &) = delete;
    TAlbumMatcher &operator=(const TAlbumMatcher &) = delete;

    // The measure of the passes; the default is the mean of TLike, TLevenshtein,
    // TSoundEx and TMetaphone, or of TMetaphone and TSoundEx without exact matching.
    void SetMeasure(std::unique_ptr<TSimilarityAbstract> measure);
    TSimilarityAbstract &Measure() { return *m_measure; }

    // Reads the album of every candidate from its file name and from its full path.
    void Prepare(const QStringList &candidates);
    // The index in candidates of the picture chosen for the album, or -1; the chosen
    // one leaves candidates (and the album texts read by Prepare). With offered, only
    // the candidates it accepts are scored.
    int Match(const QString &album, QStringList &candidates,
              const std::function<bool(const QString &candidate)> &offered = {});

    double Threshold = 0.55;
    // The file chosen by the last Match; empty when it found none.
    QString MatchFile;
    int MatchIndex = -1;
    double BestScore = 0;
    // The last match scored at most 0.05 above the threshold.
    bool CloseCall = false;

    const QStringList &FileNameAlbums() const { return m_fileNameAlbums; }
    const QStringList &FullPathAlbums() const { return m_fullPathAlbums; }

    // The last non-empty folder name of a file's path; "" without one.
    static QString FolderName(const QString &fileName);
    static constexpr double GoodEnough = 0.8;
    static constexpr double CloseMargin = 0.05;

private:
    enum class Pass { FolderName, FileNameAlbum, FullPathAlbum };
    // Scores the candidates, taking each that beats the best so far.
    void runPass(Pass pass, const QStringList &candidates,
                 const std::function<bool(const QString &)> &offered);
    QString albumOf(const QString &text);

    std::unique_ptr<IFilenameTagParser> m_parser;
    std::unique_ptr<TSimilarityAbstract> m_measure;
    QStringList m_fileNameAlbums;
    QStringList m_fullPathAlbums;
};
