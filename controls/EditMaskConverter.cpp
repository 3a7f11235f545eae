/*
 * Translates classic edit masks into Qt input masks and turns the text shown under such a mask
 * back into its stored form. ConvertEditMask splits the mask into its fields, then maps it
 * character by character while noting in literalAt which shown positions are literals.
 * EditMaskStoredText relies on that list, so it must be given the result of the conversion whose
 * mask produced the text.
 */
#include "EditMaskConverter.h"

#include <QStringList>

namespace {

// Returns the first character outside quotes that is neither a letter nor a space: "dd.MM.yyyy"
// gives ".". Quoted words are skipped, so punctuation inside them is not mistaken for the
// separator.
QChar SeparatorOf(const QString &format, QChar fallback)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter() || c.isSpace())
            continue;
        return c;
    }
    return fallback;
}

bool IsQtMaskMeta(QChar c)
{
    // Characters with a meaning in Qt's masks; as literals they need a backslash in front.
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb<>!\\[]{};");
    return meta.contains(c);
}

// Unescaped ";" positions split mask, save flag and blank.
QStringList SplitFields(const QString &editMask)
{
    QStringList fields;
    QString current;
    for (int i = 0; i < editMask.size(); ++i) {
        const QChar c = editMask.at(i);
        // An escaped pair is copied whole, backslash included, so "\;" does not end the mask and
        // ConvertEditMask can still see the escape. This applies to the first field only.
        if (c == QLatin1Char('\\') && i + 1 < editMask.size() && fields.isEmpty()) {
            current += c;
            current += editMask.at(++i);
        } else if (c == QLatin1Char(';') && fields.size() < 2) {
            // Only the first two semicolons split. The third field takes the rest, so "00;1;;"
            // yields ";" as the blank.
            fields << current;
            current.clear();
        } else {
            current += c;
        }
    }
    fields << current;
    return fields;
}

} // namespace

QChar LocaleDateSeparator(const QLocale &locale)
{
    return SeparatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
}

QChar LocaleTimeSeparator(const QLocale &locale)
{
    return SeparatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
}

// For example, "!99/99/0000;1;_" with "/" as date separator becomes "00/00/9999;_", with literalAt
// true at positions 2 and 5.
TConvertedEditMask ConvertEditMask(const QString &editMask, const QLocale &locale)
{
    TConvertedEditMask result;
    const QStringList fields = SplitFields(editMask);
    const QString mask = fields.value(0);
    // Only a leading "0" drops the literals; an empty or different flag keeps them.
    if (fields.size() > 1)
        result.saveLiterals = !fields.at(1).startsWith(QLatin1Char('0'));
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        result.blank = fields.at(2).at(0);
    // inputMask stays empty, so isEmpty() holds and EditMaskStoredText returns its text unchanged.
    if (mask.isEmpty())
        return result;

    QString out;
    // Adds one literalAt entry per shown character; the escaping backslash gets none, as it takes
    // up no position on screen. The case switches below add none for the same reason.
    auto literal = [&](QChar c) {
        if (IsQtMaskMeta(c))
            out += QLatin1Char('\\');
        out += c;
        result.literalAt << true;
    };
    auto field = [&](char qtChar) {
        out += QLatin1Char(qtChar);
        result.literalAt << false;
    };
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        switch (c.unicode()) {
        case '!': // leading-blank trimming has no counterpart; the text is kept as typed
            break;
        case '>':
            out += QLatin1Char('>');
            break;
        case '<':
            // "<>" ends case conversion, which Qt writes as "!". Both characters are consumed, or
            // the ">" would then switch to upper case.
            if (i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('>')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('<');
            }
            break;
        case '\\':
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < mask.size())
                literal(mask.at(++i));
            break;
        case 'L':
            field('A');
            break;
        case 'l':
            field('a');
            break;
        case 'A':
            field('N');
            break;
        case 'a':
            field('n');
            break;
        case 'C':
            field('X');
            break;
        case 'c':
            field('x');
            break;
        case '0':
            field('9');
            break;
        case '9':
            field('0');
            break;
        case '#':
            field('#');
            break;
        case ':':
            // Goes through literal() so that a separator with a meaning in Qt's masks is escaped.
            literal(LocaleTimeSeparator(locale));
            break;
        case '/':
            literal(LocaleDateSeparator(locale));
            break;
        case '_':
            literal(QLatin1Char(' '));
            break;
        default:
            literal(c);
            break;
        }
    }
    out += QLatin1Char(';');
    out += result.blank;
    result.inputMask = out;
    return result;
}

QString EditMaskStoredText(const TConvertedEditMask &mask, const QString &shownText)
{
    if (mask.isEmpty())
        return shownText;
    // With blank "0", a shown "120,50" keeps its zeros, since they may have been typed. With blank
    // "_" and saved literals, "1_/__" is stored as "1", a space, "/" and two spaces.
    const bool blankTypeable = mask.blank.isLetterOrNumber();
    QString stored;
    for (int i = 0; i < shownText.size(); ++i) {
        // Characters beyond the end of literalAt count as field text.
        const bool isLiteral = i < mask.literalAt.size() && mask.literalAt.at(i);
        const QChar c = shownText.at(i);
        if (isLiteral) {
            if (mask.saveLiterals)
                stored += c;
        } else if (c == mask.blank && !blankTypeable) {
            stored += QLatin1Char(' ');
        } else {
            stored += c;
        }
    }
    return stored;
}
