/*
 * Converts between a template's XML elements and plain lists that can be edited without touching
 * the document. Load splits the fields into active and unused ones and unescapes the texts; Save
 * builds a new document from the lists, escapes the texts again and regroups the active fields by
 * tab. Saving and loading again therefore keeps the order within a tab, but not how fields of
 * different tabs were mixed.
 */
#include "DTETemplateContent.h"

#include "DTETemplateHandlerUnit.h"
#include "DTETemplateManagerUnit.h"
#include "TEFieldNameTranslatorUnit.h"

#include "foundation/core/HelperRoutines.h"

#include <QSet>

namespace {

QString withXmlExtension(const QString &fileName)
{
    // A dot in a folder name is no extension: "/my.dir/list" becomes "/my.dir/list.xml", and
    // "/my.dir/list.txt" becomes the same.
    const qsizetype nameStart = fileName.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? fileName.left(dot) : fileName;
    return stem + QStringLiteral(".xml");
}

void writeField(TXMLFieldsType &fields, const TAdjustFieldData &data, int order, bool inUse, int tab)
{
    TXMLFieldType field = fields.Add();
    field.SetDisplayName(data.DisplayName);
    field.SetControlName(data.Code);
    field.SetType(data.FieldType);
    field.SetOrder(order);
    field.SetInUse(inUse ? 1 : 0);
    field.SetTab(tab);
}

} // namespace

int TDTETemplateContent::TabIndexOf(int id) const
{
    for (int i = 0; i < Tabs.size(); ++i) {
        if (Tabs.at(i).Id == id)
            return i;
    }
    return -1;
}

TDTETemplateContent TDTETemplateContent::Load(const QString &fileName, const TTEFieldNameTranslator &names)
{
    const TXMLDTETemplateType root = LoadDTETemplate(fileName);
    TDTETemplateContent content;
    content.Description = UnescapeXML(root.Description());
    for (const TXMLTabType &tab : root.Tabs().Items())
        content.Tabs.append(TDTETemplateTab{UnescapeXML(tab.Name()), tab.Id()});
    for (const TXMLFieldType &field : root.Fields().Items()) {
        TAdjustFieldData data;
        data.Code = field.ControlName();
        data.DisplayName = names.GetDisplayName(data.Code);
        data.FieldType = field.Type();
        // Tab is read for active fields only, so an unused field with a missing or malformed Tab
        // does not stop the load; its TabId stays -1.
        if (field.InUse() == 1) {
            data.TabId = field.Tab();
            content.ActiveFields.append(data);
        } else {
            content.UnusedFields.append(data);
        }
    }
    return content;
}

QString TDTETemplateContent::Save(const QString &fileName) const
{
    const QString target = withXmlExtension(fileName);
    TXMLDTETemplateType root = NewDTETemplate();
    root.SetDescription(EscapeXML(Description, false));
    root.SetId(QStringLiteral("#zvdtetemplate"));
    root.SetVersion(TDTETemplateManager::CurrentVersion());
    TXMLTabsType tabs = root.Tabs();
    for (const TDTETemplateTab &tab : Tabs) {
        TXMLTabType element = tabs.Add();
        element.SetName(EscapeXML(tab.Name, false));
        element.SetId(tab.Id);
    }
    TXMLFieldsType fields = root.Fields();
    // A tab id listed twice takes its fields once, under its first tab.
    QSet<int> written;
    for (const TDTETemplateTab &tab : Tabs) {
        if (written.contains(tab.Id))
            continue;
        written.insert(tab.Id);
        int order = 0;
        // With tabs 1 and 2 and active fields A (tab 2), B (tab 1), C (tab 2), the file gets B as
        // 0, then A as 0 and C as 1.
        for (const TAdjustFieldData &field : ActiveFields) {
            if (field.TabId == tab.Id)
                writeField(fields, field, order++, true, tab.Id);
        }
    }
    int order = 0;
    for (const TAdjustFieldData &field : UnusedFields)
        writeField(fields, field, order++, false, -1);

    // A handle on the same document, so the encoding set here applies to the tree built above. It
    // must be set before the bytes are made.
    Xml::Document document = root.OwnerDocument();
    document.setEncoding(QStringLiteral("ISO-8859-1"));
    SaveDTETemplateFile(target, DTETemplateFileBytes(document));
    return target;
}
