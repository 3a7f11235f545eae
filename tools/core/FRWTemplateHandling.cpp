/*
 * Reads a rename template from XML into one record and writes that record back as XML.
 * LoadTemplate resets the record, checks the root's id and then hands the document to one of two
 * readers, depending on whether the root has a version attribute. Both readers fill the same
 * record, so the rest of the code does not need to know which layout a file had. Saving goes
 * through TemplateBytes, which writes the "1.0" layout and just the leading run of named fields
 * and levels. Failures are reported as EFRWTemplateError.
 */
#include "FRWTemplateHandling.h"

#include "TemplateFiles.h"

#include "foundation/core/HelperRoutines.h"
#include "foundation/core/RegZelvar.h"
#include "platform/XmlDocument.h"

#include "platform/CheckedSaveFile.h"
#include <QDir>
#include <QFileInfo>

namespace {

// Everything except exactly "0" counts as on, an empty value included.
bool frwOptionOn(const QString &value)
{
    return value != QLatin1String("0");
}

// Without withLimit the length stays 0, which means no limit. With it, a text that is no number
// also ends as 0, because toInt returns 0 on failure.
TFRW_Field frwReadField(const Xml::Node &node, bool withLimit)
{
    TFRW_Field field;
    field.Name = node.attribute(QStringLiteral("name"));
    field.Prefix = node.attribute(QStringLiteral("prefix"));
    field.Suffix = node.attribute(QStringLiteral("suffix"));
    field.EmptyText = node.attribute(QStringLiteral("emptytext"));
    if (withLimit)
        field.LimitLength = node.attribute(QStringLiteral("limitlength")).toInt();
    return field;
}

// A null list gives a level without fields, so callers can pass the result of a search that found
// nothing. The element names of the children are not checked: each one becomes a field until
// kMaxFields is reached, and the rest are dropped.
TFRW_NodeInfo frwReadFields(const Xml::Node &list, bool withLimit)
{
    TFRW_NodeInfo level;
    if (!list)
        return level;
    for (const Xml::Node &child : list.children()) {
        if (level.Fields.size() == TFRW_NodeInfo::kMaxFields)
            break;
        level.Fields.append(frwReadField(child, withLimit));
    }
    return level;
}

// Fills a record that LoadTemplate has just cleared. The folder levels are appended, so a second
// call on the same record would add to them instead of replacing them.
void frwReadVersion10(const Xml::Document &document, TFRW_Template &t)
{
    t.FileNode = frwReadFields(document.selectSingle(QStringLiteral("//filefields")), true);
    if (const Xml::Node dirs = document.selectSingle(QStringLiteral("//dirfields"))) {
        for (const Xml::Node &dir : dirs.children()) {
            if (t.FolderNodes.size() == TFRW_Template::kMaxLevels)
                break;
            t.FolderNodes.append(frwReadFields(dir, true));
        }
    }
    if (const Xml::Node options = document.selectSingle(QStringLiteral("//options"))) {
        // An option that the file does not name leaves the record's value as it is, and an unknown
        // name is ignored.
        for (const Xml::Node &option : options.children()) {
            const QString name = option.attribute(QStringLiteral("name"));
            const QString value = option.attribute(QStringLiteral("value"));
            if (name == QLatin1String("pad_numbers"))
                t.PadNumbers = frwOptionOn(value);
            else if (name == QLatin1String("exclude_empty"))
                t.ExcludeEmpty = frwOptionOn(value);
            else if (name == QLatin1String("remove_illegal"))
                t.RemoveIllegal = frwOptionOn(value);
            else if (name == QLatin1String("use_folders"))
                t.UseFolders = frwOptionOn(value);
            else if (name == QLatin1String("copy_method"))
                t.MoveFiles = frwOptionOn(value);
            else if (name == QLatin1String("destination_dir"))
                t.DestinationDir = value;
        }
    }
}

// The older layout has other option names, no length limits, and folder levels that carry just one
// name each. It is mapped onto the same record, so that saving it afterwards gives a "1.0" file.
void frwReadOlderLayout(const Xml::Document &document, TFRW_Template &t)
{
    t.FileNode = frwReadFields(document.selectSingle(QStringLiteral("//fields")), false);
    if (const Xml::Node options = document.selectSingle(QStringLiteral("//options"))) {
        for (const Xml::Node &option : options.children()) {
            const QString name = option.attribute(QStringLiteral("name"));
            const QString value = option.attribute(QStringLiteral("value"));
            if (name == QLatin1String("padding"))
                t.PadNumbers = frwOptionOn(value);
            else if (name == QLatin1String("exclude_emptyfield"))
                t.ExcludeEmpty = frwOptionOn(value);
            else if (name == QLatin1String("delete_illegal"))
                t.RemoveIllegal = frwOptionOn(value);
        }
    }
    const Xml::Node folders = document.selectSingle(QStringLiteral("//foldergen"));
    if (!folders)
        return;
    // Just "1" switches the folders on here, unlike frwOptionOn, where anything but "0" does.
    t.UseFolders = folders.attribute(QStringLiteral("usefoldergen")) == QLatin1String("1");
    for (const Xml::Node &level : folders.children()) {
        if (t.FolderNodes.size() == TFRW_Template::kMaxLevels)
            break;
        TFRW_NodeInfo node;
        // Each level gets exactly one field with a name, empty texts and no limit. The loop at the
        // end of this function relies on that when it takes Fields[0].
        node.Fields.append(TFRW_Field{level.attribute(QStringLiteral("name")), {}, {}, {}, 0});
        t.FolderNodes.append(node);
    }
    QString emptyText;
    // The folder settings are found by position, as the node right after the foldergen element,
    // not by their name.
    if (const Xml::Node settings = folders.nextSibling()) {
        for (const Xml::Node &option : settings.children()) {
            const QString name = option.attribute(QStringLiteral("name"));
            const QString value = option.attribute(QStringLiteral("value"));
            if (name == QLatin1String("EmptyText"))
                emptyText = value;
            else if (name == QLatin1String("DestinationDir"))
                t.DestinationDir = value;
            else if (name == QLatin1String("CopyMethod"))
                t.MoveFiles = value != QLatin1String("copy");
        }
    }
    // One empty text serves all folder levels in this layout. It is known only after the settings
    // have been read, so it is filled in afterwards, and just for the levels in use.
    const int levels = t.LevelsInUse();
    for (int i = 0; i < levels; ++i)
        t.FolderNodes[i].Fields[0].EmptyText = emptyText;
}

// The bytes must agree with the ISO-8859-1 encoding that TemplateBytes names in its first line, so
// every line of the file goes through here.
void frwAppendLine(QByteArray &out, const QString &line)
{
    out += Latin1XmlBytes(line);
    out += "\r\n";
}

// An attribute as the template files write it: value through the program's XML
// text encoding.
QString frwAttribute(const char *name, const QString &value)
{
    return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + EscapeXMLText(value) +
           QLatin1Char('"');
}

// All five attributes are written even when empty or 0, so frwReadField finds each of them again.
QString frwFieldLine(const TFRW_Field &field)
{
    return QStringLiteral("<field") + frwAttribute("name", field.Name) +
           frwAttribute("prefix", field.Prefix) + frwAttribute("suffix", field.Suffix) +
           frwAttribute("emptytext", field.EmptyText) +
           frwAttribute("limitlength", QString::number(field.LimitLength)) + QStringLiteral("/>");
}

QString frwOptionLine(const char *name, const QString &value)
{
    return QStringLiteral("<option") + frwAttribute("name", QLatin1String(name)) +
           frwAttribute("value", value) + QStringLiteral("/>");
}

QString frwFlag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Counts up to the first field without a name: the names "A", "", "B" give 1, and "B" is neither
// counted nor saved.
int TFRW_NodeInfo::FieldsInUse() const
{
    int count = 0;
    while (count < Fields.size() && count < kMaxFields && !Fields.at(count).Name.isEmpty())
        ++count;
    return count;
}

// A level without fields ends the count just as one with an unnamed first field does, since
// FirstName is empty for both.
int TFRW_Template::LevelsInUse() const
{
    int count = 0;
    while (count < FolderNodes.size() && count < kMaxLevels && !FolderNodes.at(count).FirstName().isEmpty())
        ++count;
    return count;
}

TFRW_TemplateHandling::TFRW_TemplateHandling() : TFRW_TemplateHandling(TRegZelvar().GetRENWPath()) {}

TFRW_TemplateHandling::TFRW_TemplateHandling(const QString &folder)
{
    Template.Folder = folder;
    ClearTemplate();
}

void TFRW_TemplateHandling::ClearTemplate()
{
    Template.FileNode = TFRW_NodeInfo();
    Template.FolderNodes.clear();
    Template.DestinationDir.clear();
    Template.MoveFiles = false;
    Template.ExcludeEmpty = true;
    Template.PadNumbers = true;
    Template.RemoveIllegal = true;
}

// The check for a file comes before ClearTemplate, so a wrong path keeps the loaded template. From
// there on the old content is gone, even when an exception follows.
void TFRW_TemplateHandling::LoadTemplate(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    ClearTemplate();
    const Xml::Document document = Xml::Document::fromFile(fileName);
    // A document that could not be parsed gives a null root, so bad XML and a missing root element
    // end in the same error.
    const Xml::Node root = document ? document.documentElement() : Xml::Node();
    if (!root)
        throw EFRWTemplateError(QStringLiteral("Error in template."));
    if (root.attribute(QStringLiteral("id")) != QLatin1String(kTemplateId))
        throw EFRWTemplateError(QStringLiteral("Invalid Template ID"));
    Template.Name = root.attribute(QStringLiteral("name"));
    // The presence of the attribute tells the layouts apart, not its value: a root without it is
    // read as the older layout.
    if (root.hasAttribute(QStringLiteral("version"))) {
        Template.Version = root.attribute(QStringLiteral("version"));
        if (Template.Version == QLatin1String("1.0"))
            frwReadVersion10(document, Template);
    } else {
        frwReadOlderLayout(document, Template);
    }
}

// The version written is the fixed text "1.0" and not Template.Version, because the layout
// produced here is the one frwReadVersion10 reads.
QByteArray TFRW_TemplateHandling::TemplateBytes() const
{
    const TFRW_Template &t = Template;
    QByteArray out;
    frwAppendLine(out, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    frwAppendLine(out, QStringLiteral("<template") + frwAttribute("id", QLatin1String(kTemplateId)) +
                           frwAttribute("name", t.Name) + frwAttribute("version", QStringLiteral("1.0")) +
                           QLatin1Char('>'));
    frwAppendLine(out, QStringLiteral("<filefields>"));
    const int fileFields = t.FileNode.FieldsInUse();
    for (int i = 0; i < fileFields; ++i)
        frwAppendLine(out, frwFieldLine(t.FileNode.Fields.at(i)));
    frwAppendLine(out, QStringLiteral("</filefields>"));
    frwAppendLine(out, QStringLiteral("<dirfields>"));
    const int levels = t.LevelsInUse();
    // The order of the dir elements is the order of the levels, outermost first. Nothing in the
    // file numbers them, so the order carries the meaning.
    for (int level = 0; level < levels; ++level) {
        frwAppendLine(out, QStringLiteral("<dir>"));
        const TFRW_NodeInfo &node = t.FolderNodes.at(level);
        const int fields = node.FieldsInUse();
        for (int i = 0; i < fields; ++i)
            frwAppendLine(out, frwFieldLine(node.Fields.at(i)));
        frwAppendLine(out, QStringLiteral("</dir>"));
    }
    frwAppendLine(out, QStringLiteral("</dirfields>"));
    frwAppendLine(out, QStringLiteral("<options>"));
    frwAppendLine(out, frwOptionLine("remove_illegal", frwFlag(t.RemoveIllegal)));
    frwAppendLine(out, frwOptionLine("pad_numbers", frwFlag(t.PadNumbers)));
    frwAppendLine(out, frwOptionLine("exclude_empty", frwFlag(t.ExcludeEmpty)));
    frwAppendLine(out, frwOptionLine("use_folders", frwFlag(t.UseFolders)));
    frwAppendLine(out, frwOptionLine("destination_dir", t.DestinationDir));
    frwAppendLine(out, frwOptionLine("copy_method", frwFlag(t.MoveFiles)));
    frwAppendLine(out, QStringLiteral("</options>"));
    frwAppendLine(out, QStringLiteral("</template>"));
    return out;
}

QString TFRW_TemplateHandling::SaveTemplate(const QString &fileName)
{
    const QString folder = TRegZelvar::AddTrailingBackslash(Template.Folder);
    // An empty path means that the name was refused. This is checked before the folder is made, so
    // a bad name leaves nothing on the disk.
    const QString path = TemplateFiles::SavePath(folder, fileName);
    if (path.isEmpty())
        throw EFRWTemplateError(
            QStringLiteral("Cannot create file \"%1\". The name is no file name of the template folder.")
                .arg(folder + fileName));
    if (!QDir().mkpath(folder))
        throw EFRWTemplateError(
            QStringLiteral("Cannot create file \"%1\". The folder cannot be created.").arg(path));
    const QByteArray bytes = TemplateBytes();
    CheckedSaveFile out(path);
    // The conditions run in order and stop at the first failure, so a failed open or a short write
    // never reaches commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EFRWTemplateError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, out.errorString()));
    return path;
}
