#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

// The tag kinds a tag-editor field can be written to, in this order. The fourth
// is carried as the catalogue holds it; nothing reads it.
enum TTagFlagIndex { tfID3v1 = 0, tfID3v2 = 1, tfOgg = 2, tfFlag4 = 3, tfLyrics = 4 };
using TTagFlags = std::array<std::uint8_t, 5>;

struct TTEFieldItem {
    QString Code;
    QString DisplayName;
    TTagFlags Flags{};
};

// The 54 field codes of the tag editor (TART ... TPARTOF) with their display names
// in the user's language (texts 1-54 of "Tag Editor Field Names") and the tag
// kinds that can hold them. Templates name their fields by these codes; no
// reader takes a template's own display name.
class TTEFieldNameTranslator {
public:
    // Reads the names from the shared translation engine: all empty when no
    // language file is loaded; throws EETE ("String not found") when the loaded
    // file lacks one of them.
    TTEFieldNameTranslator();

    // Exact, case-sensitive codes; "" and no flags for a code not in the list.
    QString GetDisplayName(const QString &code) const;
    TTagFlags GetTagFlags(const QString &code) const;

private:
    void AddField(const QString &code, const QString &displayName, const TTagFlags &flags);
    const TTEFieldItem *Find(const QString &code) const;

    QList<TTEFieldItem> m_items;
};
