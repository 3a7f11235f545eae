#pragma once

#include <QList>
#include <QString>

// One field code of the tag-remove templates with the name the wizard's lists
// show for it. Kind: 0 ID3v1, 1 ID3v2, 2 Lyrics3, 3 Ogg Vorbis.
struct TRTWField {
    QString Code;
    QString DisplayName;
    quint8 Kind = 0;
};

// The 90 field codes of the tag-remove templates in their fixed order, each
// named by text n of its kind's category ("RTW_ID31", "RTW_ID32", "RTW_L3",
// "RTW_OGG"), n counting from 1 within the kind. The ID3v2 texts 37 and 42 share
// the code "PWP_2": templates on disk store it for both lines.
class TRTWFieldNameTranslator {
public:
    enum Kind : quint8 { ID31Kind = 0, ID32Kind = 1, Lyrics3Kind = 2, OggKind = 3 };

    // Reads the display names from the active language; a missing text throws
    // the translation engine's "String not found" error.
    TRTWFieldNameTranslator();

    // The first entry's display name for the code, of any kind; empty when none.
    QString GetDisplayName(const QString &code) const;
    // The first entry's code with that display name and kind; empty when none.
    QString GetCode(const QString &displayName, quint8 kind) const;

    const QList<TRTWField> &Fields() const { return m_fields; }

    // The codes of a kind in table order (duplicates included).
    static QList<QString> Codes(quint8 kind);

private:
    QList<TRTWField> m_fields;
};
