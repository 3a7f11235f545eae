/*
 * Turns list rows into a grouped report and writes it as aligned text lines, an HTML table or a
 * file. LoadRows builds a tree of libraries, volumes, folders and files, which SortGroups may then
 * order. BuildRows flattens the tree into finished rows of ready-made texts and works out the
 * column widths. WriteText and WriteHTML merely lay those rows out, and SaveLines stores the
 * result. A change to the tree or to the output mode therefore shows up after the next BuildRows,
 * and that call must use the mode of the writer that follows, because indents and line breaks are
 * settled there.
 */
#include "CLVReportUnit.h"

#include "foundation/core/CLVHelpersUnit.h"
#include "foundation/core/HelperRoutines.h"

#include "platform/CheckedSaveFile.h"
#include <QLocale>

#include <algorithm>

namespace {

using F = TReportField;

// A text line of the report holds one row: a line break in a value becomes a blank.
QString oneLine(const QString &text)
{
    // Returning the text itself saves a copy for the usual value without a line break.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString line = text;
    // The pair goes first so that a CR LF becomes one blank; replaced singly, the two characters
    // would leave two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// The fixed facts about one column: the name that entries are matched by, the heading shown, the
// width before any row is seen and the alignment. For the text columns StartWidth is at least the
// caption's length, so a heading fits even when the values are short or empty.
struct TReportFieldInfo {
    const char *Name;
    const char *Caption;
    int StartWidth;
    bool Right;
};

// By TReportField.
const TReportFieldInfo kReportFields[] = {
    {"Number Of Volumes", "Volumes", 8, true},
    {"Number Of Folders", "Folders", 8, true},
    {"Number Of Files", "Files", 6, true},
    {"Size", "Size", 4, true},
    {"Length", "HH:MM:SS", 8, true},
    {"Bitrate", "Bitrate", 7, true},
    {"Artist", "Artist", 6, false},
    {"Album", "Album", 5, false},
    {"Title", "Title", 5, false},
    {"Remix", "Remix", 5, false},
    {"Subtitle", "Subtitle", 8, false},
    {"Genre", "Genre", 5, false},
    {"Rec. Year", "Rec. Year", 9, true},
    {"Rel. Year", "Rel. Year", 9, true},
    {"Track", "Track", 5, true},
    {"CD", "CD", 2, true},
    {"Album Subtitle", "Album Subtitle", 14, false},
    {"Band", "Band", 4, false},
    {"BPM", "BPM", 3, false},
    {"Comment", "Comment", 7, false},
    {"Composer", "Composer", 8, false},
    {"Conductor", "Conductor", 9, false},
    {"Copyright", "Copyright", 9, false},
    {"Featured Artist", "Featured Artist", 15, false},
    {"Lyricist", "Lyricist", 8, false},
    {"Mood", "Mood", 4, false},
    {"Preference", "Preference", 10, false},
    {"Publisher", "Publisher", 9, false},
    {"Rating", "Rating", 6, false},
    {"Situation", "Situation", 9, false},
    {"Tempo", "Tempo", 5, false},
    {"Tags", "Tags", 4, false},
    {"", "", 10, false},
};
// Catches an enumerator added without its table entry. It cannot notice two entries in the wrong
// order, so the table must be kept in step with the enum by hand.
static_assert(std::size(kReportFields) == std::size_t(ReportFieldCount));

// The enum value is the table index without a range check, so Count must not be passed; Other has
// its own, empty entry.
const TReportFieldInfo &info(TReportField field)
{
    return kReportFields[std::size_t(field)];
}

// The six number columns and BPM get fixed widths once the rows are built; the
// others grow with the file rows' texts.
bool isNumberField(TReportField field)
{
    // Relies on the enum starting with the six number columns and ending them with Bitrate. A
    // field inserted before Bitrate would count as a number column as well.
    return int(field) <= int(F::Bitrate) || field == F::BPM;
}

// Year 0 stands for no year and gives an empty cell.
QString yearText(qint32 year)
{
    return year == 0 ? QString() : QString::number(year);
}

// An index outside the list gives an empty text, so a names list that is too short leaves the cell
// blank.
QString listName(const QStringList &names, int index)
{
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

// The BPM text as a number; none counts 0.
double bpmNumber(const QString &text)
{
    // The plain form with a decimal point is tried first, the user's locale second. With a German
    // locale "128.5" is read by the first attempt and "128,5" by the second, both as 128.5.
    bool ok = false;
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

// The text with & < > " as entities; most texts have none and are taken whole.
void appendHtml(QString &out, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"') {
            // Nothing has been appended to out at this point, so escaping the whole text, not just
            // the rest, doubles nothing.
            out += text.toHtmlEscaped();
            return;
        }
    }
    out += text;
}

// Uses the decimal sign of the user's locale but no group separators: 1234.5 becomes "1234.50"
// where the sign is a point.
QString twoDecimals(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

// What a group row adds up of the files below it.
struct TGroupSums {
    qint64 Files = 0;
    qint64 Size = 0;
    qint64 Length = 0;
    qint64 Bitrate = 0;
    double BPM = 0;

    // Takes in one file. BPM is kept as text in the file, so it is parsed here for the sum.
    void Add(const TListFileItem &file)
    {
        ++Files;
        Size += file.Size;
        Length += file.Length;
        Bitrate += file.Bitrate;
        BPM += bpmNumber(file.Text(F::BPM));
    }
    // Merges the totals of a lower level. Bitrate and BPM stay plain sums until Fill, so a
    // volume's average is weighted by files and is not an average of folder averages.
    void Add(const TGroupSums &other)
    {
        Files += other.Files;
        Size += other.Size;
        Length += other.Length;
        Bitrate += other.Bitrate;
        BPM += other.BPM;
    }
    // Writes the totals and the per-file averages into a group row. The volume and folder counts
    // are not known here; BuildRows sets them itself.
    void Fill(std::array<QString, ReportFieldCount> &values) const
    {
        values[std::size_t(F::NumberOfFiles)] = QString::number(Files);
        values[std::size_t(F::Size)] = FormatFileSize(true, Size);
        values[std::size_t(F::Length)] = FormatDuration(Length, true);
        // Avoids a division by zero for a group without files, whose averages then read 0.
        const double files = Files > 0 ? double(Files) : 1.0;
        values[std::size_t(F::Bitrate)] = twoDecimals(double(Bitrate) / files);
        // Files without a BPM still count in the divisor: two files with "120" and an empty text
        // give 60.
        values[std::size_t(F::BPM)] = twoDecimals(BPM / files);
    }
};

} // namespace

// The table is turned into a hash once, on the first call. Keys are the Name texts and not the
// captions, so "Number Of Files" is found while "Files" gives Other.
TReportField ReportFieldOfName(const QString &name)
{
    static const QHash<QString, TReportField> byName = [] {
        QHash<QString, TReportField> map;
        for (int i = 0; i < int(F::Other); ++i)
            map.insert(QString::fromLatin1(kReportFields[i].Name), TReportField(i));
        return map;
    }();
    return byName.value(name, F::Other);
}

QString ReportFieldCaption(TReportField field)
{
    return QString::fromLatin1(info(field).Caption);
}

bool IsReportFieldRightAligned(TReportField field)
{
    return info(field).Right;
}

// Sets the starting widths and the default row colours for library, volume, folder and file, in
// that order. BuildRows sets the widths again on each call, while the colours stay until a setter
// changes them.
TCLVBasicReport::TCLVBasicReport()
{
    for (int i = 0; i < ReportFieldCount; ++i)
        m_widths[std::size_t(i)] = kReportFields[i].StartWidth;
    m_colours = {QStringLiteral("#AAAAAA"), QStringLiteral("#CCCCCC"), QStringLiteral("#EDEDED"),
                 QStringLiteral("#FEFEFE")};
}

TCLVBasicReport::~TCLVBasicReport() = default;

// Sorts from the top level down, each list on its own. Sort also rebuilds the list's name index,
// so lookups by name still hit the right item afterwards. Rows already built keep their old order.
void TCLVBasicReport::SortGroups(const TTextCompare &compare)
{
    // Sorting each level's few names instead of every row by four texts saves
    // most of the comparisons, which follow the user's locale and are slow.
    const auto byName = [&compare](const auto &a, const auto &b) { return compare(a.Name, b.Name) < 0; };
    // The explicit return type hands out a reference; a plain auto would copy each name.
    const auto name = [](const auto &item) -> const QString & { return item.Name; };
    m_libraries.Sort(byName, name);
    for (int l = 0; l < m_libraries.Count(); ++l) {
        TListCollectionItem &library = m_libraries.At(l);
        library.Aliases.Sort(byName, name);
        for (int v = 0; v < library.Aliases.Count(); ++v) {
            TListAliasItem &volume = library.Aliases.At(v);
            volume.Paths.Sort(byName, name);
            for (int p = 0; p < volume.Paths.Count(); ++p)
                volume.Paths.At(p).Files.Sort(
                    [&compare](const TListFileItem &a, const TListFileItem &b) {
                        return compare(a.FileName, b.FileName) < 0;
                    },
                    [](const TListFileItem &file) -> const QString & { return file.FileName; });
        }
    }
}

// Empties the tree alone. Built rows hold their own texts and stay until ClearRows or the next
// BuildRows.
void TCLVBasicReport::Clear()
{
    m_libraries.Clear();
}

// Walks down the tree for each row, adding the groups it does not find yet. The references stay
// valid while items are added, because the lists own their items through pointers and do not move
// them.
void TCLVBasicReport::LoadRows(const TListRows &rows, const TReportNames &names)
{
    Clear();
    for (const TListItemData *row : rows) {
        TListCollectionItem &library = m_libraries.FindOrAdd(row->Library);
        library.Name = row->Library;
        TListAliasItem &volume = library.Aliases.FindOrAdd(row->Volume);
        volume.Name = row->Volume;
        TListPathItem &folder = volume.Paths.FindOrAdd(row->Path);
        folder.Name = row->Path;
        bool added = false;
        TListFileItem &file = folder.Files.FindOrAdd(row->FileName, &added);
        // A repeated file is skipped before its values are read, so it is counted once in the
        // sums. The same file name in another folder is a separate item.
        if (!added)
            continue;
        file.FileName = row->FileName;
        file.Size = row->FileSize;
        file.Length = row->LengthSeconds;
        file.Bitrate = row->Bitrate;
        // Texts starts at Artist, so the enum value is shifted down by ReportTextFirst. Fields
        // outside Artist to Tags, such as Size or Other, must not be passed.
        const auto set = [&file](TReportField field, const QString &text) {
            file.Texts[std::size_t(int(field) - ReportTextFirst)] = text;
        };
        set(F::Artist, row->Artist);
        set(F::Album, row->Album);
        set(F::Title, row->Title);
        set(F::Remix, row->Remix);
        set(F::Subtitle, row->Subtitle);
        set(F::Genre, row->Genre);
        set(F::RecYear, yearText(row->RecordingYear));
        set(F::RelYear, yearText(row->ReleaseYear));
        set(F::Track, FormatTrack(*row));
        set(F::CD, row->CD);
        set(F::AlbumSubtitle, row->AlbumSubtitle);
        set(F::Band, row->BandOrchestra);
        set(F::BPM, row->BPM);
        set(F::Comment, row->Comment);
        set(F::Composer, row->Composer);
        set(F::Conductor, row->Conductor);
        set(F::Copyright, row->Copyright);
        set(F::FeaturedArtist, row->FeaturedArtist);
        set(F::Lyricist, row->Lyricist);
        set(F::Mood, row->Mood);
        set(F::Preference, row->Preference);
        set(F::Publisher, row->Publisher);
        set(F::Rating, row->Rating == 0 ? QString() : listName(names.Ratings, row->Rating));
        set(F::Situation, row->Situation);
        set(F::Tempo, row->Tempo);
        set(F::Tags, listName(names.TagKinds, row->TagKind));
    }
}

// Drops the finished rows but keeps the tree, so BuildRows can run again without loading.
void TCLVBasicReport::ClearRows()
{
    m_rows.clear();
}

// Needs m_indents and m_textMode to be set for the current build. The returned reference points
// into m_rows and may dangle once another row is added, so it must be used before the next call.
TReportItem &TCLVBasicReport::addRow(int level, const QString &name)
{
    TReportItem &row = m_rows.emplace_back();
    row.Level = level;
    row.Indent = m_indents[std::size_t(level)];
    row.Name = m_textMode ? oneLine(name) : name;
    // Every shown row's name counts: a folder is often longer than its files' names,
    // and the columns right of it must still line up.
    m_nameWidth = std::max(m_nameWidth, int(row.Indent.size() + row.Name.size()));
    return row;
}

// Called for file rows alone. Group rows fill nothing but number columns and BPM, which are
// skipped here because their widths are fixed.
void TCLVBasicReport::widenTextColumns(const TReportItem &row)
{
    for (int i = 0; i < ReportFieldCount; ++i) {
        if (!isNumberField(TReportField(i)))
            m_widths[std::size_t(i)] =
                std::max(m_widths[std::size_t(i)], int(row.Values[std::size_t(i)].size()));
    }
}

// Flattens the tree into m_rows in one pass: a group's row first, then what lies below it, with
// sums carried from folder to volume to library. The four flags choose which levels get a row;
// hidden levels still pass their sums up.
void TCLVBasicReport::BuildRows(bool libraries, bool volumes, bool folders, bool files, TReportMode mode,
                                bool omitName, bool border, bool headers)
{
    const QString step = mode == TReportMode::HTML ? QStringLiteral("&nbsp;&nbsp;") : QStringLiteral("  ");
    QString indent;
    m_indents[0].clear();
    // Only shown levels add an indent step, so hidden ones leave no gap. With volumes hidden and
    // folders and files shown, folders are indented one step and files two.
    const std::array<bool, 3> shown = {volumes, folders, files};
    for (std::size_t level = 1; level <= 3; ++level) {
        if (shown[level - 1])
            indent += step;
        m_indents[level] = indent;
    }

    ClearRows();
    m_omitName = omitName;
    m_textMode = mode == TReportMode::Text;
    m_border = border;
    m_headers = headers;
    // An earlier build may have widened the columns, so they start again from the table. The name
    // column starts at 4, the length of its heading "Name".
    for (int i = 0; i < ReportFieldCount; ++i)
        m_widths[std::size_t(i)] = kReportFields[i].StartWidth;
    m_nameWidth = 4;

    // Counts the rows that the loops below will add, so that m_rows is allocated once. The
    // conditions here must match those of the addRow calls.
    std::size_t count = 0;
    for (int l = 0; l < m_libraries.Count(); ++l) {
        const TListCollectionItem &library = m_libraries.At(l);
        count += libraries ? 1 : 0;
        for (int v = 0; v < library.Aliases.Count(); ++v) {
            const TListAliasItem &volume = library.Aliases.At(v);
            count += (volumes ? 1 : 0) + (folders ? std::size_t(volume.Paths.Count()) : 0);
            if (files)
                for (int p = 0; p < volume.Paths.Count(); ++p)
                    count += std::size_t(volume.Paths.At(p).Files.Count());
        }
    }
    m_rows.reserve(count);
    for (int l = 0; l < m_libraries.Count(); ++l) {
        const TListCollectionItem &library = m_libraries.At(l);
        // The sums are known only after the files below: the group rows are put
        // in place first and filled in afterwards.
        const std::size_t libraryRow = m_rows.size();
        TGroupSums librarySums;
        qint64 libraryFolders = 0;
        if (libraries)
            addRow(0, library.Name);
        for (int v = 0; v < library.Aliases.Count(); ++v) {
            const TListAliasItem &volume = library.Aliases.At(v);
            // An index and not a reference, as more rows are added before this one is filled in.
            // When volumes are hidden it points at no volume row, so it is used only under the
            // same flag.
            const std::size_t volumeRow = m_rows.size();
            TGroupSums volumeSums;
            if (volumes)
                addRow(1, volume.Name);
            for (int p = 0; p < volume.Paths.Count(); ++p) {
                const TListPathItem &folder = volume.Paths.At(p);
                const std::size_t folderRow = m_rows.size();
                TGroupSums folderSums;
                if (folders)
                    addRow(2, folder.Name);
                for (int f = 0; f < folder.Files.Count(); ++f) {
                    const TListFileItem &file = folder.Files.At(f);
                    // Added before the check for shown files, so the group rows have full sums
                    // even when no file rows are wanted.
                    folderSums.Add(file);
                    if (!files)
                        continue;
                    TReportItem &row = addRow(3, file.FileName);
                    std::array<QString, ReportFieldCount> &values = row.Values;
                    values[std::size_t(F::Size)] = FormatFileSize(true, file.Size);
                    values[std::size_t(F::Length)] = FormatDuration(file.Length, false);
                    values[std::size_t(F::Bitrate)] = QString::number(file.Bitrate);
                    for (int t = 0; t < ReportTextCount; ++t) {
                        const QString &text = file.Texts[std::size_t(t)];
                        // Line breaks are removed before the width is measured below, so the
                        // column width matches what WriteText puts out. In HTML mode the text
                        // stays as it is.
                        values[std::size_t(ReportTextFirst + t)] = m_textMode ? oneLine(text) : text;
                    }
                    widenTextColumns(row);
                }
                if (folders)
                    folderSums.Fill(m_rows[folderRow].Values);
                volumeSums.Add(folderSums);
            }
            if (volumes) {
                std::array<QString, ReportFieldCount> &row = m_rows[volumeRow].Values;
                volumeSums.Fill(row);
                row[std::size_t(F::NumberOfFolders)] = QString::number(volume.Paths.Count());
            }
            librarySums.Add(volumeSums);
            // Adds up folders per volume: a path of the same name in two volumes counts twice.
            libraryFolders += volume.Paths.Count();
        }
        if (libraries) {
            std::array<QString, ReportFieldCount> &row = m_rows[libraryRow].Values;
            librarySums.Fill(row);
            row[std::size_t(F::NumberOfVolumes)] = QString::number(library.Aliases.Count());
            row[std::size_t(F::NumberOfFolders)] = QString::number(libraryFolders);
        }
    }

    // These widths hold whatever the values are. A longer value is not cut by appendPadded; it
    // pushes the rest of its line to the right.
    for (F field : {F::NumberOfVolumes, F::NumberOfFiles, F::NumberOfFolders, F::Bitrate, F::Size, F::Length})
        m_widths[std::size_t(field)] = 10;
    m_widths[std::size_t(F::BPM)] = 8;
}

QString TCLVBasicReport::Separator() const
{
    // An unset separator still yields one blank, so neighbouring columns never run together when
    // their cells are full.
    return m_separator.isEmpty() ? QStringLiteral(" ") : m_separator;
}

QString TCLVBasicReport::htmlColour(const QString &colour)
{
    return colour.startsWith(QLatin1Char('#')) ? colour : QLatin1Char('#') + colour;
}

// Makes a padded cell as its own string, used for the header, whose cell length also gives the
// length of the underline.
QString TCLVBasicReport::padded(TReportField field, const QString &value) const
{
    const int width = m_widths[std::size_t(field)];
    return info(field).Right ? PadLeft(value, width) : PadRight(value, width);
}

// Does the same for the data cells, but writes straight into the line and so needs no temporary
// string per cell. A right-aligned "128" in a width of 10 gets seven blanks in front; a
// left-aligned value gets its blanks behind.
void TCLVBasicReport::appendPadded(QString &line, TReportField field, const QString &value) const
{
    const int width = m_widths[std::size_t(field)];
    const qsizetype fill = std::max<qsizetype>(0, width - value.size());
    if (info(field).Right) {
        line.resize(line.size() + fill, QLatin1Char(' '));
        line += value;
    } else {
        line += value;
        line.resize(line.size() + fill, QLatin1Char(' '));
    }
}

// Expects rows built in Text mode; after an HTML build the indents would appear as literal
// "&nbsp;" and line breaks could split a row. Widths come from that build as well, so all lines
// share the same column positions.
void TCLVBasicReport::WriteText(QStringList &lines, const TReportEntries &fields) const
{
    lines.clear();
    lines.reserve(qsizetype(m_rows.size()) + 2);
    const QString separator = Separator();
    // Blanks of the separator's length keep the underline broken between columns: a name width of
    // 4 and a one-blank separator give "---- " before the next column's dashes.
    const QString separatorUnder(separator.size(), QLatin1Char(' '));
    std::vector<TReportField> columns;
    std::vector<bool> separated;
    // Just an estimate of the line's length for reserving memory; it has no effect on the output.
    qsizetype lineLength = m_omitName ? 0 : m_nameWidth + separator.size();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).Checked) {
            columns.push_back(ReportFieldOfName(fields.at(i).Name));
            separated.push_back(i != fields.size() - 1);
            lineLength += m_widths[std::size_t(columns.back())] + separator.size();
        }
    }
    if (m_headers) {
        QString header;
        QString underline;
        const auto add = [&](const QString &cell, bool withSeparator) {
            header += cell;
            underline += QString(cell.size(), QLatin1Char('-'));
            if (withSeparator) {
                header += separator;
                underline += separatorUnder;
            }
        };
        if (!m_omitName)
            add(PadRight(QStringLiteral("Name"), m_nameWidth), true);
        for (std::size_t c = 0; c < columns.size(); ++c)
            add(padded(columns[c], ReportFieldCaption(columns[c])), separated[c]);
        lines << header << underline;
    }
    for (const TReportItem &item : m_rows) {
        const TReportItem *row = &item;
        QString line;
        line.reserve(std::max(lineLength, row->Indent.size() + row->Name.size() + separator.size()) + 16);
        if (!m_omitName) {
            line += row->Indent;
            line += row->Name;
            // Pads the name to the common width; the maximum keeps resize from cutting a longer
            // text.
            line.resize(std::max<qsizetype>(line.size(), m_nameWidth), QLatin1Char(' '));
            line += separator;
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            appendPadded(line, columns[c], row->Values[std::size_t(columns[c])]);
            if (separated[c])
                line += separator;
        }
        lines << line;
    }
}

// Expects rows built in HTML mode, whose indents are ready-made entities. The column widths play
// no part here, since the browser lays out the table. Some list entries hold several lines with
// their own CR LF.
void TCLVBasicReport::WriteHTML(QStringList &lines, const TReportEntries &fields) const
{
    lines.clear();
    // Each row takes three entries: its start tag, its cells and its end tag.
    lines.reserve(qsizetype(m_rows.size()) * 3 + 8);
    lines << QStringLiteral("<html>\r\n<head>\r\n"
                            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                            "<title>Zelvar Generated List</title>\r\n<style type=\"text/css\">\r\n"
                            ".title{\r\nfont-weight: bold;\r\n}\r\nTD{\r\nfont-family: Verdana, Arial, "
                            "Sans;\r\nfont-size: 8pt;\r\n}\r\n</style>\r\n</head>\r\n<body>");
    lines << (m_border ? QStringLiteral("<table border=1>") : QStringLiteral("<table>"));
    std::vector<TReportField> columns;
    for (const TReportEntry &entry : fields)
        if (entry.Checked)
            columns.push_back(ReportFieldOfName(entry.Name));
    const auto align = [](TReportField field) {
        return info(field).Right ? QStringLiteral(" align=\"right\"") : QString();
    };
    if (m_headers) {
        lines << QStringLiteral("<TR>");
        QString cells;
        if (!m_omitName)
            cells += QStringLiteral("<TD><span class=\"title\">Name</span></TD>");
        for (TReportField field : columns) {
            const QString caption = ReportFieldCaption(field);
            cells += QStringLiteral("<TD%1><span class=\"title\">%2</span></TD>")
                         .arg(align(field),
                              caption.isEmpty() ? QStringLiteral("&nbsp;") : caption.toHtmlEscaped());
        }
        lines << cells << QStringLiteral("</TR>");
    }
    const QString nbsp = QStringLiteral("&nbsp;");
    const QString cellEnd = QStringLiteral("</TD>");
    // The opening tag depends on the column alone, so it is made once per column and reused for
    // every row.
    std::vector<QString> cellStarts;
    for (TReportField field : columns)
        cellStarts.push_back(QStringLiteral("<TD") + align(field) + QStringLiteral(" NOWRAP>"));
    // One shared text per level.
    std::array<QString, 5> rowStarts;
    for (std::size_t level = 0; level < rowStarts.size(); ++level) {
        rowStarts[level] = QStringLiteral("<TR bgcolor=\"");
        // The colours come from the caller, so they are escaped; a quote in one would otherwise
        // end the attribute early.
        appendHtml(rowStarts[level], level < 4 ? m_colours[level] : QStringLiteral("#FFFFFF"));
        rowStarts[level] += QStringLiteral("\">");
    }
    const QString rowEnd = QStringLiteral("</TR>");
    for (const TReportItem &item : m_rows) {
        const TReportItem *row = &item;
        lines << rowStarts[row->Level >= 0 && row->Level < 4 ? std::size_t(row->Level) : 4];
        QString cells;
        cells.reserve(64 + qsizetype(columns.size()) * 40);
        if (!m_omitName) {
            cells += QStringLiteral("<TD NOWRAP>");
            // The indent is appended unescaped because it is markup already; escaping it would
            // show "&nbsp;" as text. The name, in contrast, must go through appendHtml.
            cells += row->Indent;
            appendHtml(cells, row->Name);
            cells += cellEnd;
        }
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QString &value = row->Values[std::size_t(columns[c])];
            cells += cellStarts[c];
            if (value.isEmpty())
                cells += nbsp;
            else
                appendHtml(cells, value);
            cells += cellEnd;
        }
        lines << cells << rowEnd;
    }
    lines << QStringLiteral("</table>\r\n</body>\r\n</html>");
}

// Writes through a file object that has to be committed: until commit succeeds, each way out
// returns false with the reason in error. On success error is left untouched.
bool TCLVBasicReport::SaveLines(const QString &fileName, const QStringList &lines, QString &error)
{
    CheckedSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // Lines are gathered into chunks and each chunk encoded at once.
    QString chunk;
    // Counted in UTF-16 units, 524288 of them. The check comes after a line is added, so a chunk
    // may run over by that line, which the extra 4096 usually absorbs.
    constexpr qsizetype chunkSize = 1 << 19;
    chunk.reserve(chunkSize + 4096);
    const auto flush = [&]() {
        if (chunk.isEmpty())
            return true;
        // A chunk ends after a complete line, so encoding it separately cannot split a surrogate
        // pair.
        const QByteArray bytes = chunk.toUtf8();
        // Resizing to 0 keeps the reserved memory for the next chunk, which clear() would give
        // back.
        chunk.resize(0);
        return file.write(bytes) == bytes.size();
    };
    for (const QString &line : lines) {
        chunk += line;
        chunk += QLatin1String("\r\n");
        if (chunk.size() > chunkSize && !flush())
            break;
    }
    // Writes the remainder first, then asks for the file's error too. After a failed write in the
    // loop the chunk is already empty, so this flush returns true and only the error state still
    // tells of the failure.
    if (!flush() || file.error() != QFileDevice::NoError) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // The last step that can fail; the file counts as saved only once this succeeds.
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
