#pragma once

#include <QFlags>
#include <QString>

#include <array>
#include <memory>
#include <utility>
#include <vector>

// How alike two texts are, from 0 (nothing in common) to 1 (the same), by four
// measures and a weighted mean of them; the album-picture matcher compares album
// names with folder and file names through it.
//
// Every measure scores 0 when either text is empty, both included (the edit
// distance of two empty texts would divide by a length of 0).

enum class TSimilarityOption {
    UpperCase = 1,    // a-z and ä, ö, ü become capitals; nothing else changes
    RemoveBlanks = 2, // every " "
    RemoveDash = 4,   // every "-"
    RemoveDot = 8,    // every "."
};
Q_DECLARE_FLAGS(TSimilarityOptions, TSimilarityOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSimilarityOptions)

// The last two results of a text function. Comparing one album with every
// candidate prepares and codes the same album text again and again. The function
// must give the same result for the same text.
class TTextMemo {
public:
    template <typename Make> QString Get(const QString &text, Make make)
    {
        for (Slot &slot : m_slots)
            if (slot.filled && slot.text == text) {
                m_older = &slot == &m_slots[0] ? 1 : 0;
                return slot.result;
            }
        Slot &slot = m_slots[m_older];
        slot.result = make(text);
        slot.text = text;
        slot.filled = true;
        m_older = 1 - m_older;
        return slot.result;
    }
    void Clear() { m_slots[0].filled = m_slots[1].filled = false; }

private:
    struct Slot {
        QString text;
        QString result;
        bool filled = false;
    };
    Slot m_slots[2];
    int m_older = 0;
};

// One measure. Set TextA and TextB, then ask Similarity.
class TSimilarityAlgorithm {
public:
    static constexpr TSimilarityOptions AllOptions{
        TSimilarityOption::UpperCase, TSimilarityOption::RemoveBlanks, TSimilarityOption::RemoveDash,
        TSimilarityOption::RemoveDot};

    TSimilarityAlgorithm() = default;
    virtual ~TSimilarityAlgorithm() = default;
    TSimilarityAlgorithm(const TSimilarityAlgorithm &) = delete;
    TSimilarityAlgorithm &operator=(const TSimilarityAlgorithm &) = delete;

    TSimilarityOptions Options = AllOptions;
    QString TextA;
    QString TextB;
    // Apply Options to both texts before comparing.
    bool Normalize = true;

    // With Normalize, Prepare first (TextA and TextB keep the prepared texts).
    double Similarity();
    // Applies Options to TextA and TextB: capitals, then blanks, "-" and "." removed.
    void Prepare();
    QString PrepareText(const QString &text);

    virtual QString NormalizeCase(const QString &text) const;
    virtual QString RemoveText(const QString &text, QChar part) const;
    // 0..1.
    virtual double Compare(const QString &a, const QString &b) = 0;

private:
    TTextMemo m_prepared;
    TSimilarityOptions m_preparedWith = AllOptions;
};

// The longest common subsequence over the longer length. Texts whose lengths add
// up to 50 or more score 0, as they always have.
class TLike : public TSimilarityAlgorithm {
public:
    static constexpr qsizetype MaxTotalLength = 50;
    double Compare(const QString &a, const QString &b) override;
    // The length of the longest common subsequence.
    static int CommonSubsequence(QStringView a, QStringView b);
};

// 1 - edit distance / longer length, never below 0.
class TLevenshtein : public TSimilarityAlgorithm {
public:
    double Compare(const QString &a, const QString &b) override;
    // Unit costs for insertion, deletion and substitution.
    int Distance(QStringView a, QStringView b);
    // The same by the textbook matrix, for texts of any length.
    int MatrixDistance(QStringView a, QStringView b);

private:
    // Bit-parallel (Myers, Hyyrö) for a shorter text of up to 64 characters.
    int bitDistance(QStringView shorter, QStringView longer);

    // Two rows of the distance matrix, kept between calls.
    std::vector<int> m_previous;
    std::vector<int> m_current;
    // Where each character of the shorter text stands, as bits.
    std::array<quint64, 128> m_asciiPositions{};
    std::vector<std::pair<QChar, quint64>> m_otherPositions;
};

// The sound codes of both texts, compared by TLevenshtein (all options on).
class TPhoneticAlgorithm : public TSimilarityAlgorithm {
public:
    double Compare(const QString &a, const QString &b) override;
    virtual QString Code(const QString &text) const = 0;

private:
    TLevenshtein m_codes;
    TTextMemo m_known;
};

// Letters become digits (vowels, H, W and Y 0); the first character, then every
// later one that is not 0 and differs from the one before. Not cut to a length:
// MEYER and MAIER give 56, ROBERT 6163.
class TSoundEx : public TPhoneticAlgorithm {
public:
    QString Code(const QString &text) const override;
};

// Runs of a character become one, then a table of German and English spellings
// turns each into how it sounds: MEYER and MAIER give MAIER, ABC ABK.
class TMetaphone : public TPhoneticAlgorithm {
public:
    QString Code(const QString &text) const override;
};

struct TSimilarityItem {
    std::unique_ptr<TSimilarityAlgorithm> Algorithm;
    double Weight = 1.0;
};

class TSimilarityCollection {
public:
    TSimilarityItem &Add(std::unique_ptr<TSimilarityAlgorithm> algorithm, double weight = 1.0);
    int Count() const { return int(m_items.size()); }
    TSimilarityItem &Items(int index) { return m_items.at(size_t(index)); }
    void SetItem(int index, TSimilarityItem item) { m_items.at(size_t(index)) = std::move(item); }

private:
    std::vector<TSimilarityItem> m_items;
};

// A measure made of several.
class TSimilarityAbstract {
public:
    TSimilarityAbstract() = default;
    virtual ~TSimilarityAbstract() = default;
    TSimilarityAbstract(const TSimilarityAbstract &) = delete;
    TSimilarityAbstract &operator=(const TSimilarityAbstract &) = delete;
    TSimilarityCollection Items;
    QString TextA;
    QString TextB;
    virtual double Similarity() = 0;
};

// The weighted mean of its items' scores; 0 without items or without weight.
class TSimilarityWeightedLink : public TSimilarityAbstract {
public:
    double Similarity() override;
};
