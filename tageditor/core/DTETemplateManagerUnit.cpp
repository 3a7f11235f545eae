/*
 * Brings a loaded template up to date by running version steps one after another on the document
 * in memory. Each step adds its table of fields through appendFields and then stamps the next
 * version, which is what lets the following step run. UpgradeFile saves over the same file once
 * the last step has run, so a failure before that leaves the file as it was.
 */
#include "DTETemplateManagerUnit.h"

#include <QSet>

#include <span>

namespace {

struct AddedField {
    const char *displayName;
    const char *code;
    int type;
};

constexpr AddedField kVersion11Fields[] = {
    {"Org. Lyricist", "TOLY", 0}, {"Language", "TLAN", 0},    {"Filedata (read only)", "TFDT", 12},
    {"Release Type", "TRTY", 0},  {"Artist URL", "WOAR", 13}, {"Audio File URL", "WOAF", 13},
    {"Buy CD URL", "WCOM", 13},   {"Radio URL", "WORS", 13},  {"Publisher URL", "WPUB", 13},
};
constexpr AddedField kVersion12Fields[] = {
    {"Quality", "TQUAL", 0},
    {"Involved people list", "TIPL", 14},
    {"Musician credits list", "TMCL", 14},
};
constexpr AddedField kVersion13Fields[] = {
    {"Part Of Series", "TPARTOF", 0},
};

// Appends the step's fields as unused ones. A code the template already holds is
// not added again: the edit page keys its controls by code.
void appendFields(TXMLFieldsType fields, std::span<const AddedField> added)
{
    // Filled before anything is added and kept up to date in the loop, so a code listed twice in a
    // table would also be added once. A field already there keeps its tab, order and use.
    QSet<QString> present;
    for (const TXMLFieldType &field : fields.Items())
        present.insert(field.ControlName());
    for (const AddedField &row : added) {
        const QString code = QLatin1String(row.code);
        if (present.contains(code))
            continue;
        present.insert(code);
        TXMLFieldType field = fields.Add();
        field.SetDisplayName(QLatin1String(row.displayName));
        field.SetControlName(code);
        field.SetType(row.type);
        // These fields belong to no tab yet, hence -1 for both order and tab.
        field.SetOrder(-1);
        field.SetInUse(0);
        field.SetTab(-1);
    }
}

} // namespace

// The last step of Upgrade stamps this value too. Raising it needs a new step there; otherwise a
// "1.2" file would be marked as newer without that version's fields.
QString TDTETemplateManager::CurrentVersion()
{
    return QStringLiteral("1.3");
}

TDTETemplateManager::TDTETemplateManager(const QString &fileName)
    : FileName(fileName), Template(LoadDTETemplate(fileName))
{
}

bool TDTETemplateManager::Upgrade()
{
    TXMLFieldsType fields = Template.Fields();
    // The version is read again before each step, so an unversioned file passes through all three
    // and gains up to 9 + 3 + 1 fields, while a "1.2" file gains at most one.
    if (Template.Version().isEmpty()) {
        appendFields(fields, kVersion11Fields);
        const QList<TXMLFieldType> all = fields.Items();
        // Items and Delete count the same elements in the same order, so i fits both. The loop
        // must stop after the removal, since later indexes in the list would be one too high.
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).ControlName() == QLatin1String("TENCD")) {
                fields.Delete(i);
                break;
            }
        }
        Template.SetVersion(QStringLiteral("1.1"));
    }
    if (Template.Version() == QLatin1String("1.1")) {
        appendFields(fields, kVersion12Fields);
        Template.SetVersion(QStringLiteral("1.2"));
    }
    if (Template.Version() == QLatin1String("1.2")) {
        appendFields(fields, kVersion13Fields);
        Template.SetVersion(CurrentVersion());
        return true;
    }
    return false;
}

bool TDTETemplateManager::UpgradeFile(const QString &fileName)
{
    TDTETemplateManager manager(fileName);
    // False leaves the file unwritten, whether it is current already or of a version no step
    // knows.
    if (!manager.Upgrade())
        return false;
    SaveDTETemplateFile(manager.FileName, DTETemplateFileBytes(manager.Template.OwnerDocument()));
    return true;
}
