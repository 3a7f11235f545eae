// Query templates of TSQLManager: writing the slots into a template file and
// reading them back.
#include "SQLManager.h"

#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "platform/XmlDocument.h"

#include "platform/CheckedSaveFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Entries of a template in file order: text (value and expr), number (value and
// operator), second value of a number (the name with "2").
enum class Entry { Text, Number, Second };

// One field element of the template. A number slot that can hold a range has two entries, one for
// each value.
struct TemplateEntry {
    TSQLManager::Slot slot;
    Entry entry;
};

// Drives both writing and reading, so a slot that is left out here would be neither saved nor
// restored. VbrCbr has no Second entry because it is only tested for equality.
constexpr TemplateEntry kEntries[] = {
    {TSQLManager::Library, Entry::Text},       {TSQLManager::Volume, Entry::Text},
    {TSQLManager::Artist, Entry::Text},        {TSQLManager::FeaturedArtist, Entry::Text},
    {TSQLManager::Title, Entry::Text},         {TSQLManager::Subtitle, Entry::Text},
    {TSQLManager::Remix, Entry::Text},         {TSQLManager::Album, Entry::Text},
    {TSQLManager::Publisher, Entry::Text},     {TSQLManager::BandOrch, Entry::Text},
    {TSQLManager::Comment, Entry::Text},       {TSQLManager::Composer, Entry::Text},
    {TSQLManager::Lyricist, Entry::Text},      {TSQLManager::Language, Entry::Text},
    {TSQLManager::PartOfSeries, Entry::Text},  {TSQLManager::RecYear, Entry::Number},
    {TSQLManager::RecYear, Entry::Second},     {TSQLManager::RelYear, Entry::Number},
    {TSQLManager::RelYear, Entry::Second},     {TSQLManager::Rating, Entry::Number},
    {TSQLManager::Rating, Entry::Second},      {TSQLManager::Bpm, Entry::Number},
    {TSQLManager::Bpm, Entry::Second},         {TSQLManager::Genre, Entry::Text},
    {TSQLManager::Mood, Entry::Text},          {TSQLManager::Preference, Entry::Text},
    {TSQLManager::Situation, Entry::Text},     {TSQLManager::Tempo, Entry::Text},
    {TSQLManager::Path, Entry::Text},          {TSQLManager::FileName, Entry::Text},
    {TSQLManager::Bitrate, Entry::Number},     {TSQLManager::Bitrate, Entry::Second},
    {TSQLManager::Frequency, Entry::Number},   {TSQLManager::Frequency, Entry::Second},
    {TSQLManager::SongLength, Entry::Number},  {TSQLManager::SongLength, Entry::Second},
    {TSQLManager::FileSize, Entry::Number},    {TSQLManager::FileSize, Entry::Second},
    {TSQLManager::OrgArtist, Entry::Text},     {TSQLManager::OrgTitle, Entry::Text},
    {TSQLManager::OrgLyricist, Entry::Text},   {TSQLManager::OrgYear, Entry::Number},
    {TSQLManager::OrgYear, Entry::Second},     {TSQLManager::VbrCbr, Entry::Number},
    {TSQLManager::ReleaseType, Entry::Number}, {TSQLManager::ReleaseType, Entry::Second},
    {TSQLManager::Quality, Entry::Number},     {TSQLManager::Quality, Entry::Second},
};

// Written to the root for identification; loading does not test it and relies on the version
// attribute instead.
const QString kId = QStringLiteral("#Zelvar2_dbq");

// Only id 1 is told apart; every other id gives text 3. The fallback is passed along as the
// default text.
QString text(int id, const char *fallback)
{
    auto engine = TTranslationEngine::Create();
    switch (id) {
    case 1:
        return engine->GetTextDef(QStringLiteral("CustomQueryFrame"), 1, QString::fromUtf8(fallback));
    default:
        return engine->GetTextDef(QStringLiteral("CustomQueryFrame"), 3, QString::fromUtf8(fallback));
    }
}

// The line of the source where the parser stopped, for the message.
QString sourceLine(const QByteArray &bytes, int line)
{
    // Parser lines count from 1, so 0 or less means that no position is known and the message goes
    // without a source line.
    if (line <= 0)
        return QString();
    const QList<QByteArray> lines = bytes.split('\n');
    // The number is checked against the real line count before indexing. Trimming also drops the
    // CR left by a CR LF line end.
    return line <= lines.size() ? QString::fromLatin1(lines.at(line - 1)).trimmed() : QString();
}

// Reads a number attribute leniently: blank or malformed text gives the fallback, so a damaged
// attribute does not stop a load.
int integer(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

QString TSQLManager::QueryTemplateFileName(const QString &folder, const QString &name)
{
    // The name is the user's: it may hold no folder part, and stays a plain name.
    QString stem = ReplaceIllegalFileNameChars(name, QStringLiteral("_"));
    // Only the last extension is replaced: "rock.live.old" becomes "rock.live.xml", and "rock"
    // becomes "rock.xml".
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        stem.truncate(dot);
    const QString fileName = stem + QStringLiteral(".xml");
    const QDir dir(folder);
    const QString path = dir.absoluteFilePath(fileName);
    // Checked after the extension is cut, so that a name such as ".xml", which leaves an empty
    // stem, is refused too. The second test makes sure that the finished path lies directly in the
    // folder, whatever the replacement above let through.
    if (stem.trimmed().isEmpty() || QFileInfo(path).absolutePath() != dir.absolutePath())
        throw EQueryTemplateError(QStringLiteral("\"%1\" cannot be the name of a query.").arg(name));
    return path;
}

// Writes every entry of kEntries, including slots with no value, so loading the result overwrites
// each slot instead of leaving old contents behind. Values are stored as typed, not converted, so
// a bad number only shows when the statements are built.
QByteArray TSQLManager::QueryTemplateBytes(const QString &name) const
{
    Xml::Document document = Xml::Document::create(QStringLiteral("template"), QStringLiteral("ISO-8859-1"));
    Xml::Node root = document.documentElement();
    root.setAttribute(QStringLiteral("id"), kId);
    root.setAttribute(QStringLiteral("name"), name);
    root.setAttribute(QStringLiteral("exact"), QString::number(m_exact ? 1 : 0));
    root.setAttribute(QStringLiteral("mixed"), QString::number(m_mixed ? 1 : 0));
    root.setAttribute(QStringLiteral("sizeformat"), QString::number(m_sizeFormat));
    // The format version is fixed here; the Version member, which holds what was last loaded, is
    // not written back. Loading refuses a root without this attribute.
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2"));
    Xml::Node fields = root.appendChild(QStringLiteral("fields"));
    fields.setAttribute(QStringLiteral("operator"), m_combinator);
    for (const TemplateEntry &e : kEntries) {
        const TSQLArgument &slot = Condition(e.slot);
        Xml::Node field = fields.appendChild(QStringLiteral("field"));
        switch (e.entry) {
        case Entry::Text:
            field.setAttribute(QStringLiteral("name"), slot.Name);
            field.setAttribute(QStringLiteral("value"), slot.Value);
            field.setAttribute(QStringLiteral("expr"), QString::number(slot.Expr));
            break;
        case Entry::Number:
            field.setAttribute(QStringLiteral("name"), slot.Name);
            field.setAttribute(QStringLiteral("value"), slot.Value);
            field.setAttribute(QStringLiteral("operator"), slot.Operator);
            break;
        // The operator is repeated beside the second value, but loading takes it from the first
        // entry only.
        case Entry::Second:
            field.setAttribute(QStringLiteral("name"), slot.Name + QLatin1Char('2'));
            field.setAttribute(QStringLiteral("value"), slot.Value2);
            field.setAttribute(QStringLiteral("operator"), slot.Operator);
            break;
        }
    }
    // One item a line, unindented, CR LF: the writer's own line breaks are the only
    // raw ones (it writes those inside values as references).
    const QList<QByteArray> lines = document.toBytes(true).split('\n');
    QByteArray out;
    for (const QByteArray &line : lines) {
        // Trimming removes the indentation and any CR, so each line ends in exactly one CR LF;
        // blank lines are dropped.
        const QByteArray item = line.trimmed();
        if (!item.isEmpty())
            out += item + "\r\n";
    }
    return out;
}

QString TSQLManager::SaveQueryTemplate(const QString &folder, const QString &name) const
{
    // The name is settled first, so a refused name throws before any folder is created.
    const QString path = QueryTemplateFileName(folder, name);
    if (!QDir().mkpath(folder))
        throw EQueryTemplateError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    // The root's name attribute gets the name as typed, while the file name uses the cleaned form.
    const QByteArray bytes = QueryTemplateBytes(name);
    CheckedSaveFile out(path);
    // The order matters: commit is reached only after every byte has been accepted, so a short
    // write ends in the exception and not in a committed file.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EQueryTemplateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, out.errorString()));
    return path;
}

bool TSQLManager::LoadQueryTemplate(const QString &fileName)
{
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // A file that cannot be opened and one that is empty are treated alike. The empty second
    // argument below fills "%2", which would otherwise show in the message.
    if (bytes.isEmpty()) {
        MessageService::ShowInformation(
            text(1, "The query could not be loaded. %1 %2")
                .arg(QStringLiteral("Cannot read the file \"%1\".").arg(fileName), QString()));
        return false;
    }
    return LoadQueryTemplateBytes(bytes, fileName);
}

// Both refusals come before the first assignment, so a failed load leaves the manager as it was.
// After that the flags missing from the file fall back to their defaults, but slots the file does
// not name keep their contents, except VbrCbr. For a pure copy of the template, load into a new
// manager, as BuildQueriesFromTemplate does.
bool TSQLManager::LoadQueryTemplateBytes(const QByteArray &bytes, const QString &)
{
    Xml::Error error;
    const Xml::Document document = Xml::Document::fromBytes(bytes, &error);
    if (!document) {
        MessageService::ShowInformation(text(1, "The query could not be loaded. %1 %2")
                                            .arg(error.message, sourceLine(bytes, error.line)));
        return false;
    }
    const Xml::Node root = document.documentElement();
    if (!root.hasAttribute(QStringLiteral("version"))) {
        MessageService::ShowInformation(
            text(3, "This query was saved by an older version and cannot be used."));
        return false;
    }
    Version = integer(root.attribute(QStringLiteral("version")), 0);
    // Only the exact text "1" switches a flag on; "true" or a missing attribute leaves it off.
    m_exact = root.attribute(QStringLiteral("exact"), QStringLiteral("0")) == QLatin1String("1");
    m_mixed = root.attribute(QStringLiteral("mixed"), QStringLiteral("0")) == QLatin1String("1");
    SetSizeFormat(integer(root.attribute(QStringLiteral("sizeformat"), QStringLiteral("1")), 1));
    // Reset so that a template without this field tests nothing, instead of keeping an earlier
    // choice.
    Condition(VbrCbr).Value = QStringLiteral("2");
    const Xml::Node fields = document.selectSingle(QStringLiteral("//fields"));
    // A missing fields element or operator gives empty text, which SetCombinator turns into "AND".
    SetCombinator(fields ? fields.attribute(QStringLiteral("operator")) : QString());
    if (!fields)
        return true;

    for (const Xml::Node &field : fields.children(QStringLiteral("field"))) {
        const QString name = field.attribute(QStringLiteral("name"));
        const QString value = field.attribute(QStringLiteral("value"));
        // The suffix tells the two values apart: "recyear" finds the Number entry and "recyear2"
        // the Second entry of the same slot. This works because no slot name itself ends in "2".
        const auto known =
            std::find_if(std::begin(kEntries), std::end(kEntries), [&](const TemplateEntry &e) {
                const QString entryName = Condition(e.slot).Name;
                return e.entry == Entry::Second ? name == entryName + QLatin1Char('2') : name == entryName;
            });
        // Unknown fields are skipped and the rest still loads. If a name occurs twice, the later
        // field wins.
        if (known == std::end(kEntries))
            continue;
        TSQLArgument &slot = Condition(known->slot);
        switch (known->entry) {
        case Entry::Text:
            slot.Value = value;
            slot.Expr = integer(field.attribute(QStringLiteral("expr")), 0);
            break;
        case Entry::Number:
            slot.Value = value;
            // The file carries an operator for VbrCbr as well, but it is left out here because
            // slotCondition always tests that slot with "=".
            if (known->slot != VbrCbr)
                slot.Operator = field.attribute(QStringLiteral("operator"));
            break;
        case Entry::Second:
            slot.Value2 = value;
            break;
        }
    }
    return true;
}

bool TSQLManager::BuildQueriesFromTemplate(const QString &templateFile, TSqlStatement &detail,
                                           TSqlStatement &subtrack)
{
    // Cleared first, so that every failure below leaves both results empty, whatever the caller
    // passed in.
    detail = TSqlStatement();
    subtrack = TSqlStatement();
    TSQLManager manager;
    if (!manager.LoadQueryTemplate(templateFile))
        return false;
    try {
        // Both statements are built in locals: if the subtrack build throws, the finished detail
        // statement is not handed out alone. A template with no condition in use returns true with
        // empty statements, so callers must test for that as well.
        TSqlStatement files = manager.BuildDetailSQL();
        TSqlStatement subtracks = manager.Mixed() ? manager.BuildSubtrackSQL() : TSqlStatement();
        detail = std::move(files);
        subtrack = std::move(subtracks);
        return true;
    } catch (const EQueryValueError &e) {
        // Only unusable values are caught and shown; other exceptions pass through to the caller.
        MessageService::ShowInformation(e.Message());
        return false;
    }
}
