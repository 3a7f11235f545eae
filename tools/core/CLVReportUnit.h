#pragma once

#include "mainwindow/core/ListColumns.h"
#include "mainwindow/core/ListOperations.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

// The list report: the selected rows of a file list grouped by library, volume,
// folder and file, written as aligned plain text or as an HTML table with sums
// and averages on the group rows.

// The report's columns. Other stands for any name the report does not know: it
// has no caption and stays empty.
enum class TReportField : int {
    NumberOfVolumes,
    NumberOfFolders,
    NumberOfFiles,
    Size,
    Length,
    Bitrate,
    Artist,
    Album,
    Title,
    Remix,
    Subtitle,
    Genre,
    RecYear,
    RelYear,
    Track,
    CD,
    AlbumSubtitle,
    Band,
    BPM,
    Comment,
    Composer,
    Conductor,
    Copyright,
    FeaturedArtist,
    Lyricist,
    Mood,
    Preference,
    Publisher,
    Rating,
    Situation,
    Tempo,
    Tags,
    Other,
    Count
};
constexpr int ReportFieldCount = int(TReportField::Count);
// The texts a file row carries: Artist up to Tags.
constexpr int ReportTextFirst = int(TReportField::Artist);
constexpr int ReportTextCount = int(TReportField::Tags) - ReportTextFirst + 1;

// The field of an entry name ("Number Of Files", "Rec. Year", ...), matched
// exactly; Other for any other name.
TReportField ReportFieldOfName(const QString &name);
// "Files", "HH:MM:SS", ...; empty for Other.
QString ReportFieldCaption(TReportField field);
bool IsReportFieldRightAligned(TReportField field);

// One entry of the options dialog's column list.
struct TReportEntry {
    QString Name;
    bool Checked = true;
};
using TReportEntries = QList<TReportEntry>;

// What the report shows for a file's tag kinds (0..10) and ratings (0..5).
struct TReportNames {
    QStringList TagKinds;
    QStringList Ratings;
};

struct TListFileItem {
    QString FileName;
    qint64 Size = 0; // bytes; files beyond 4 GB exist
    qint32 Length = 0;
    qint32 Bitrate = 0;
    std::array<QString, ReportTextCount> Texts;

    const QString &Text(TReportField field) const { return Texts[std::size_t(int(field) - ReportTextFirst)]; }
};

// A list of named items that finds an item by its exact name and appends the
// names it does not know.
template <typename Item> class TNamedItems {
public:
    // The item of that name and whether it was made now.
    Item &FindOrAdd(const QString &name, bool *added = nullptr)
    {
        const auto found = m_index.constFind(name);
        if (found != m_index.constEnd()) {
            if (added)
                *added = false;
            return *m_items[std::size_t(*found)];
        }
        m_index.insert(name, int(m_items.size()));
        m_items.push_back(std::make_unique<Item>());
        if (added)
            *added = true;
        return *m_items.back();
    }
    // Stable: items the order finds equal keep their places. key gives an item's name.
    template <typename Less, typename Key> void Sort(Less less, Key key)
    {
        std::stable_sort(
            m_items.begin(), m_items.end(),
            [&less](const std::unique_ptr<Item> &a, const std::unique_ptr<Item> &b) { return less(*a, *b); });
        m_index.clear();
        for (std::size_t i = 0; i < m_items.size(); ++i)
            m_index.insert(key(*m_items[i]), int(i));
    }
    int Count() const { return int(m_items.size()); }
    const Item &At(int index) const { return *m_items[std::size_t(index)]; }
    Item &At(int index) { return *m_items[std::size_t(index)]; }
    void Clear()
    {
        m_items.clear();
        m_index.clear();
    }

private:
    std::vector<std::unique_ptr<Item>> m_items;
    QHash<QString, int> m_index;
};

struct TListPathItem {
    QString Name; // the folder
    TNamedItems<TListFileItem> Files;
};

struct TListAliasItem {
    QString Name;
    TNamedItems<TListPathItem> Paths;
};

struct TListCollectionItem {
    QString Name;
    TNamedItems<TListAliasItem> Aliases;
};

// One output row: level 0 library, 1 volume, 2 folder, 3 file.
struct TReportItem {
    int Level = 0;
    QString Indent;
    QString Name;
    std::array<QString, ReportFieldCount> Values;
};

enum class TReportMode : int { None = 0, Text = 1, HTML = 2 };

class TCLVBasicReport {
public:
    TCLVBasicReport();
    ~TCLVBasicReport();

    // Groups the rows, in their order, under their library, volume and folder; a
    // file already there (same names) keeps its first values. The model is emptied first.
    void LoadRows(const TListRows &rows, const TReportNames &names);
    // Puts the libraries, the volumes of each, their folders and their files in
    // order by name, compared as the lists compare texts; equal names keep their order.
    void SortGroups(const TTextCompare &compare);
    void Clear();

    const TNamedItems<TListCollectionItem> &Libraries() const { return m_libraries; }

    void BuildRows(bool libraries, bool volumes, bool folders, bool files, TReportMode mode, bool omitName,
                   bool border, bool headers);
    void ClearRows();
    int RowCount() const { return int(m_rows.size()); }
    const TReportItem &Row(int index) const { return m_rows[std::size_t(index)]; }

    void SetSeparator(const QString &separator) { m_separator = separator; }
    QString Separator() const;
    // A "#" is put in front unless the text starts with one.
    void SetLibraryColor(const QString &colour) { m_colours[0] = htmlColour(colour); }
    void SetVolumeColor(const QString &colour) { m_colours[1] = htmlColour(colour); }
    void SetFolderColor(const QString &colour) { m_colours[2] = htmlColour(colour); }
    void SetFileColor(const QString &colour) { m_colours[3] = htmlColour(colour); }

    // The list is replaced by the report's lines; the checked entries, in their
    // order, are its columns.
    void WriteText(QStringList &lines, const TReportEntries &fields) const;
    void WriteHTML(QStringList &lines, const TReportEntries &fields) const;

    int NameWidth() const { return m_nameWidth; }
    int Width(TReportField field) const { return m_widths[std::size_t(field)]; }

    // The lines as a file, each ended by CR LF, in UTF-8; replaced whole or not
    // at all. False with the reason otherwise.
    static bool SaveLines(const QString &fileName, const QStringList &lines, QString &error);

private:
    static QString htmlColour(const QString &colour);
    TReportItem &addRow(int level, const QString &name);
    void widenTextColumns(const TReportItem &row);
    QString padded(TReportField field, const QString &value) const;
    void appendPadded(QString &line, TReportField field, const QString &value) const;

    TNamedItems<TListCollectionItem> m_libraries;
    std::vector<TReportItem> m_rows;
    std::array<QString, 4> m_indents;
    bool m_omitName = false;
    bool m_textMode = false; // one line per row: line breaks in values become blanks
    bool m_border = false;
    bool m_headers = true;
    std::array<int, ReportFieldCount> m_widths{};
    int m_nameWidth = 4;
    std::array<QString, 4> m_colours;
    QString m_separator;
};
