#pragma once

#include "ListErrors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <iterator>

// Shared non-visual helpers: display-text tables, side-file names, XML text
// escaping, name uniqueness, folder operations, and the helpers that the global
// application object hands on (file sizes, file names). Colours and pictures are
// in the GUI library (GuiHelpers.h).

// Display-text tables, indexed from 0.
extern const char *const TagKindLongTexts[11]; // 1 ID3v1 + 2 ID3v2 + 4 Lyrics3; 9 Ogg, 10 WMA
extern const char *const TagKindShortTexts[11];
extern const char *const MPEGChannelModeTexts[5];
extern const char *const MusepackChannelTexts[3];
extern const char *const OggChannelTexts[3];
extern const char *const WMAChannelTexts[3];
extern const char *const BitrateKindTexts[2];
extern const char *const RatingNameTexts[6];       // the file-name template engine
extern const char *const RatingStatisticsTexts[6]; // statistics
extern const char *const EncoderTexts[7];
extern const char *const ChannelModeLongTexts[4];
extern const char *const ChannelModeShortTexts[4];
extern const char *const MPEGLayerTexts[5];
extern const char *const MPEGVersionTexts[5];
extern const char *const EmphasisTexts[4];

// An entry of a table; an index outside it raises the list index error.
template <std::size_t N> QString TableText(const char *const (&table)[N], int index)
{
    CheckListIndex(index, qint64(N));
    return QString::fromLatin1(table[index]);
}

// The 21 picture-type names of ID3v2 attached pictures, from the language file
// (category "PictureFormats", numbers 1 to 21). The text source is handed in so
// that this unit does not depend on the translation engine; it throws for a
// missing number.
class TPictureFormats {
public:
    using TextSource = std::function<QString(const QString &category, int number)>;
    explicit TPictureFormats(const TextSource &texts);
    QString GetName(int index) const; // 0 to 20
    void FillStrings(QStringList &list) const;
    int Count() const { return int(m_names.size()); }

private:
    QStringList m_names;
};

// The extension with its dot, upper-case; empty when the name has none.
QString UpperFileExtension(const QString &fileName);

// Each of & < > ' " blank @ replaced once by its entity.
QString EscapeXMLText(const QString &text);

// Names of the tag side files: folder + "/~" + the source name with blanks, "/",
// "\" and ":" removed + the number with at least five digits + extension. The
// name is cut from its start so the side file's own name stays within 240 bytes.
QString MakeID32CacheName(const QString &folder, const QString &name, int number);
QString MakeID31CacheName(const QString &folder, const QString &name, int number);
QString MakeL3CacheName(const QString &folder, const QString &name, int number);

// Extension compared without regard to case.
bool IsSupportedAudioFile(const QString &fileName); // .MP3 .MP2 .MP+ .MPC .OGG .WMA
bool IsMusepackFile(const QString &fileName);       // .MP+ .MPC

// The first "base(1)", "base(2)", ... that the list does not hold (case-insensitive).
QString MakeUniqueListName(const QStringList &list, const QString &base);

// "MOVE", "COPY", "DELETE" or "RENAME" (any case) of an existing folder. DELETE
// moves it to the desktop's trash. Without renameOnCollision an existing target
// is merged into only with noConfirmation, otherwise the operation fails, since
// there is nobody to ask. silent and simpleProgress have nothing to show here.
bool ShellFileOperation(const QString &operation, bool renameOnCollision, bool noConfirmation, bool silent,
                        bool simpleProgress, const QString &source, const QString &destination);

// & < > (\ when asked) ' " @ as entities, then the characters 0..31 but line
// feed and carriage return, and 180..255, as "&#N;".
QString EscapeXML(const QString &text, bool escapeBackslash);
// The exact inverse of EscapeXML without the backslash option, in one pass, so a
// decoded "&amp;" never starts another entity.
QString UnescapeXML(const QString &text);

// XML text (already escaped) as the bytes of a document declared ISO-8859-1: each
// character beyond it as a character reference, tab and line ends as references
// too, and a control character XML cannot hold, or half a surrogate pair, as the
// replacement character.
QByteArray Latin1XmlBytes(QStringView text);
void AppendLatin1Xml(QByteArray &out, QStringView text);

// Whole megabytes up to 1024 MB, else gigabytes; with asFraction two decimals.
QString FormatFileSize(bool asFraction, qint64 bytes);

// Every \ / : * ? " < > | replaced by the replacement (which may be empty).
QString ReplaceIllegalFileNameChars(const QString &name, const QString &replacement);
