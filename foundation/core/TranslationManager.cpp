/*
 * Converts the language-file model to and from a component stream. ReadFrom walks the root's
 * properties by name and passes the nested collections to readCollection, which calls one item
 * reader per element; a name that a reader has no branch for goes to unknownProperty. ToComponent
 * is the mirror image: collectionOf builds the nested lists and putText leaves out empty strings.
 * The load and save methods only add the resource file or byte form around these two. Lookups and
 * SplitItemLines work on the finished model and change nothing.
 */
#include "TranslationManager.h"

#include <QRegularExpression>

#include <limits>

using namespace ComponentStream;

namespace {

// Indexed by the numeric value of TDefinedType, so the order must follow the enum: entry 2 is
// "dtLabel" because dtLabel is 2. A name added to the enum needs its entry here, a matching one in
// kClassNames and a higher kDefinedTypeCount; with too few entries the array ends in null
// pointers. The strings are what files contain, so renaming one makes files that hold the old name
// unreadable.
constexpr std::array<const char *, kDefinedTypeCount> kTypeNames = {"dtUnknown",
                                                                    "dtTabSheet",
                                                                    "dtLabel",
                                                                    "dtCheckBox",
                                                                    "dtButton",
                                                                    "dtATTitlePanel",
                                                                    "dtXPSectionLabel",
                                                                    "dtEdit",
                                                                    "dtComboBox",
                                                                    "dtAction",
                                                                    "dtPanel",
                                                                    "dtRadioButton",
                                                                    "dtMenuItem",
                                                                    "dtGroupBox",
                                                                    "dtSpeedButton",
                                                                    "dtToolButton",
                                                                    "dtListBox",
                                                                    "dtDIBImage",
                                                                    "dtImage",
                                                                    "dtFECaptionPanel",
                                                                    "dtOpenDialog",
                                                                    "dtSaveDialog",
                                                                    "dtCheckListBox",
                                                                    "dtMemo",
                                                                    "dtXPHoverLabel",
                                                                    "dtCLVCombo",
                                                                    "dtCLVSpeedButtonEdit",
                                                                    "dtVirtualDrawTree",
                                                                    "dtVirtualStringTree",
                                                                    "dtListView",
                                                                    "dtPJMenuSpeedButton",
                                                                    "dtCLVBitButton"};

// Runs parallel to kTypeNames, index for index. The class name cannot be derived by swapping the
// prefix: the last kind is "dtCLVBitButton" while its class is "TCLVBitBtn".
constexpr std::array<const char *, kDefinedTypeCount> kClassNames = {"-",
                                                                     "TTabSheet",
                                                                     "TLabel",
                                                                     "TCheckBox",
                                                                     "TButton",
                                                                     "TATTitlePanel",
                                                                     "TXPSectionLabel",
                                                                     "TEdit",
                                                                     "TComboBox",
                                                                     "TAction",
                                                                     "TPanel",
                                                                     "TRadioButton",
                                                                     "TMenuItem",
                                                                     "TGroupBox",
                                                                     "TSpeedButton",
                                                                     "TToolButton",
                                                                     "TListBox",
                                                                     "TDIBImage",
                                                                     "TImage",
                                                                     "TFECaptionPanel",
                                                                     "TOpenDialog",
                                                                     "TSaveDialog",
                                                                     "TCheckListBox",
                                                                     "TMemo",
                                                                     "TXPHoverLabel",
                                                                     "TCLVCombo",
                                                                     "TCLVSpeedButtonEdit",
                                                                     "TVirtualDrawTree",
                                                                     "TVirtualStringTree",
                                                                     "TListView",
                                                                     "TPJMenuSpeedButton",
                                                                     "TCLVBitBtn"};

// Written as the class of the root component, and put in front of property names in the errors
// raised while reading the root.
const QString kRootClass = QStringLiteral("TTranslationManager");

// Items of the stream replace the target's only when there are some.
template <typename T, typename ReadItem>
void readCollection(const Property &p, const QString &owner, std::vector<T> &target, ReadItem readItem)
{
    // A reference into the property, not a copy, so the property list has to outlive the loop
    // below.
    const auto &items = expectCollection(p, owner);
    if (items.empty())
        return;
    // Filled on the side and moved in at the end: if the third item of five throws, the target
    // still holds its old items and not a mixture.
    std::vector<T> fresh;
    fresh.reserve(items.size());
    for (const CollectionItem &ci : items) {
        // Each item starts from its defaults. A property missing in the stream therefore becomes
        // empty (or 0, or dtUnknown) and does not inherit anything from the old entry at the same
        // position.
        T item;
        readItem(ci.properties, item);
        fresh.push_back(std::move(item));
    }
    target = std::move(fresh);
}

// Properties are matched by name, so their order in the stream does not matter, and a property
// given twice keeps the later value. The other item readers work the same way.
void readStringItem(const PropertyList &props, TCStringItem &s)
{
    static const QString owner = QStringLiteral("TCStringItem");
    for (const Property &p : props) {
        if (p.name == u"ID") {
            // The limits passed are those of the 32-bit ID field; the narrowing cast relies on
            // them.
            s.ID = std::int32_t(expectInteger(p, owner, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()));
        } else if (p.name == u"TextString") {
            s.TextString = expectText(p, owner);
        } else {
            unknownProperty(p, owner);
        }
    }
}

// The nested strings go through readCollection again, with this category's own vector as the
// target. That vector is empty at this point because the category was just created, so an empty
// StringsCollection simply leaves it empty.
void readCategoryItem(const PropertyList &props, TCategoryItem &c)
{
    static const QString owner = QStringLiteral("TCategoryItem");
    for (const Property &p : props) {
        if (p.name == u"StringsCollection")
            readCollection(p, owner, c.StringsCollection, readStringItem);
        else if (p.name == u"Category")
            c.Category = expectText(p, owner);
        else
            unknownProperty(p, owner);
    }
}

// Each text property has its own field and none is derived from another. A control normally
// arrives with only a few of them, as putText does not write the empty ones.
void readControlItem(const PropertyList &props, TControlItem &c)
{
    static const QString owner = QStringLiteral("TControlItem");
    for (const Property &p : props) {
        const QString &n = p.name;
        if (n == u"ControlName")
            c.ControlName = expectText(p, owner);
        else if (n == u"ControlType") {
            // Only names absent from kTypeNames are refused. "dtUnknown" is in the table and is
            // accepted like the other kinds. The throw leaves readCollection before its final move
            // and ReadFrom before its assignment, so the whole load is dropped.
            if (!DefinedTypeFromName(expectIdentifier(p, owner), &c.ControlType))
                throw Error(QStringLiteral("Error reading %1.%2: Invalid property value").arg(owner, n));
        } else if (n == u"Caption")
            c.Caption = expectText(p, owner);
        else if (n == u"Text")
            c.Text = expectText(p, owner);
        else if (n == u"Title")
            c.Title = expectText(p, owner);
        else if (n == u"Items")
            c.Items = expectText(p, owner);
        else if (n == u"Action")
            c.Action = expectText(p, owner);
        else if (n == u"Hint")
            c.Hint = expectText(p, owner);
        else
            unknownProperty(p, owner);
    }
}

// Caption here belongs to the form itself; the captions of its components are read one level down
// by readControlItem.
void readFormItem(const PropertyList &props, TFormItem &f)
{
    static const QString owner = QStringLiteral("TFormItem");
    for (const Property &p : props) {
        if (p.name == u"ControlsCollection")
            readCollection(p, owner, f.ControlsCollection, readControlItem);
        else if (p.name == u"Filename")
            f.Filename = expectText(p, owner);
        else if (p.name == u"FormName")
            f.FormName = expectText(p, owner);
        else if (p.name == u"Caption")
            f.Caption = expectText(p, owner);
        else
            unknownProperty(p, owner);
    }
}

// Leaves out empty texts. For items this loses nothing, since a missing property reads back as
// empty. For the root strings it matters: a model saved with an empty Language and read over one
// holding "German" still says "German" afterwards. The name must be plain Latin-1.
void putText(PropertyList &props, const char *name, const QString &text)
{
    if (!text.isEmpty())
        props.push_back({QString::fromLatin1(name), Value::text(text, TextForm::AsciiOrWide)});
}

// Turns a vector into a collection value in the same order. writeItem gets the item and an empty
// property list to append to. An empty vector still yields a collection, just one without items,
// which readCollection takes as "keep what is there".
template <typename T, typename WriteItem> Value collectionOf(const std::vector<T> &items, WriteItem writeItem)
{
    std::vector<CollectionItem> out;
    out.reserve(items.size());
    for (const T &item : items) {
        CollectionItem ci;
        writeItem(item, ci.properties);
        out.push_back(std::move(ci));
    }
    return Value::collection(std::move(out));
}

} // namespace

// Gives a null string for a value outside the table, which a cast from int can produce; the range
// check must stay ahead of the array access.
QString DefinedTypeName(TDefinedType type)
{
    const int i = int(type);
    if (i < 0 || i >= kDefinedTypeCount)
        return QString();
    return QString::fromLatin1(kTypeNames[i]);
}

// Exact, case-sensitive search from the start of the table: "dtLabel" is found at i = 2 and gives
// TDefinedType(2). On failure *type is not written, so the caller's earlier value survives.
bool DefinedTypeFromName(const QString &name, TDefinedType *type)
{
    for (int i = 0; i < kDefinedTypeCount; ++i) {
        if (name == QLatin1String(kTypeNames[i])) {
            *type = TDefinedType(i);
            return true;
        }
    }
    return false;
}

const std::array<const char *, kDefinedTypeCount> &DefinedTypeClassNames()
{
    return kClassNames;
}

// Because the copy starts from the current content and not from an empty model, a stream with
// nothing but a Language changes that one string and keeps forms, categories and project name.
void TTranslationManager::ReadFrom(const Component &root)
{
    // Read into a copy so a bad stream leaves the current texts in place.
    TTranslationManager next = *this;
    static const QString owner = kRootClass;
    for (const Property &p : root.properties) {
        if (p.name == u"FormsCollection")
            readCollection(p, owner, next.FormsCollection, readFormItem);
        else if (p.name == u"CategoriesCollection")
            readCollection(p, owner, next.CategoriesCollection, readCategoryItem);
        else if (p.name == u"Language")
            next.Language = expectText(p, owner);
        else if (p.name == u"ProjectName")
            next.ProjectName = expectText(p, owner);
        else
            unknownProperty(p, owner);
    }
    // The model lives entirely in properties, so a child component means this is some other kind
    // of stream. The check has to stay before the assignment that makes the new content current.
    if (!root.children.empty())
        throw Error(QStringLiteral("Error reading %1: unexpected child components").arg(owner));
    *this = std::move(next);
}

// The file is read and parsed in full before ReadFrom starts, so an error at that stage has not
// touched this object either.
void TTranslationManager::LoadFromFile(const QString &path)
{
    ReadFrom(readResourceFile(path));
}

void TTranslationManager::LoadFromBytes(QByteArrayView fileBytes)
{
    ReadFrom(readResource(fileBytes));
}

// Builds the tree that ReadFrom takes apart, so a property added to a struct needs a line here and
// a branch in its reader; without the branch, files written here would be refused on loading.
// Collections come before the strings at each level. The reader does not depend on that order, but
// the bytes of the saved file do.
Component TTranslationManager::ToComponent() const
{
    Component root;
    root.className = kRootClass;
    root.properties.push_back(
        {QStringLiteral("FormsCollection"),
         collectionOf(FormsCollection, [](const TFormItem &f, PropertyList &props) {
             props.push_back({QStringLiteral("ControlsCollection"),
                              collectionOf(f.ControlsCollection, [](const TControlItem &c, PropertyList &cp) {
                                  putText(cp, "ControlName", c.ControlName);
                                  // Written for each control, dtUnknown included, unlike the texts
                                  // around it, which are dropped when empty.
                                  cp.push_back({QStringLiteral("ControlType"),
                                                Value::identifier(DefinedTypeName(c.ControlType))});
                                  putText(cp, "Caption", c.Caption);
                                  putText(cp, "Text", c.Text);
                                  putText(cp, "Title", c.Title);
                                  putText(cp, "Items", c.Items);
                                  putText(cp, "Action", c.Action);
                                  putText(cp, "Hint", c.Hint);
                              })});
             putText(props, "Filename", f.Filename);
             putText(props, "FormName", f.FormName);
             putText(props, "Caption", f.Caption);
         })});
    root.properties.push_back(
        {QStringLiteral("CategoriesCollection"),
         collectionOf(CategoriesCollection, [](const TCategoryItem &c, PropertyList &props) {
             props.push_back({QStringLiteral("StringsCollection"),
                              collectionOf(c.StringsCollection, [](const TCStringItem &s, PropertyList &sp) {
                                  // Written even when it is 0, since 0 is a usable text number and
                                  // not a sign of absence.
                                  sp.push_back({QStringLiteral("ID"), Value::integer(s.ID)});
                                  putText(sp, "TextString", s.TextString);
                              })});
             putText(props, "Category", c.Category);
         })});
    putText(root.properties, "Language", Language);
    putText(root.properties, "ProjectName", ProjectName);
    return root;
}

QByteArray TTranslationManager::SaveToBytes() const
{
    return writeResource(ToComponent());
}

void TTranslationManager::SaveToFile(const QString &path) const
{
    writeResourceFile(path, ToComponent());
}

// Linear, case-sensitive search. Names are not checked for duplicates when a stream is read; the
// first match wins. The pointer leads into FormsCollection and is good only until that vector
// changes, for example through a successful ReadFrom. Null means no such form.
const TFormItem *TTranslationManager::FindForm(const QString &formName) const
{
    for (const TFormItem &f : FormsCollection) {
        if (f.FormName == formName)
            return &f;
    }
    return nullptr;
}

// Same rules as FindForm: first exact match, null when there is none, and a pointer that ends with
// the next change to CategoriesCollection.
const TCategoryItem *TTranslationManager::FindCategory(const QString &category) const
{
    for (const TCategoryItem &c : CategoriesCollection) {
        if (c.Category == category)
            return &c;
    }
    return nullptr;
}

QStringList SplitItemLines(const QString &items)
{
    // Splitting an empty string would give one empty line; no text has to mean no lines.
    if (items.isEmpty())
        return {};
    // CR LF has to be the first alternative. With a lone CR tried first, "a\r\nb" would break
    // twice and gain an empty line in the middle.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = items.split(breaks);
    // A trailing line break ends the last line rather than adding an empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    // Worked through: "a\r\nb\r\n" splits into "a", "b" and "", and loses the last, leaving two
    // lines. "a\n\n" keeps one empty line after "a", because only a single trailing entry is
    // dropped.
    return lines;
}
