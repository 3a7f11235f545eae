/*
 * Builds the translation model from a folder of XML fragments. LoadFolder takes the files in name
 * order and gives each to AddFragment, which runs a FragmentReader on a copy of the model and
 * keeps the copy only if the run succeeds. The reader pulls one element at a time and merges it
 * into what earlier fragments left: a category or form met again is continued, while a repeated
 * text number or component is an error. Errors are thrown as ELanguageSource, and those found
 * while parsing carry file and line.
 */
#include "TranslationManagerSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <limits>

// The text is held twice: as UTF-8 for what(), so that a plain std::exception handler can show it,
// and as the QString that message() returns.
ELanguageSource::ELanguageSource(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

// Reads one file, once. It writes straight into the model it was given, so after a throw that
// model may be half filled; AddFragment passes a copy for this reason. The model must outlive the
// reader, which holds only a reference.
class FragmentReader {
public:
    FragmentReader(const QString &file, TTranslationManager &into) : m_file(file), m_into(into) {}

    void run()
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            throw ELanguageSource(QStringLiteral("%1: cannot open: %2").arg(m_file, f.errorString()));
        // The parser keeps a pointer to f, a local of this method, so all parsing has to be
        // finished when run() returns.
        m_xml.setDevice(&f);
        if (!m_xml.readNextStartElement())
            fail(QStringLiteral("no root element"));
        if (m_xml.name() != u"translation")
            fail(QStringLiteral("root element must be <translation>, not <%1>").arg(m_xml.name()));
        checkAttributes({u"language", u"project"});
        // Attributes belong to the element the parser stands on. The root's must be read before
        // the loop below moves on to its children.
        mergeRootText(&TTranslationManager::Language, u"language");
        mergeRootText(&TTranslationManager::ProjectName, u"project");
        // Each handler has to consume its element up to the end tag, or the next call would step
        // into its children. The loop ends both at </translation> and on malformed XML, hence the
        // error check after it.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"category")
                readCategory();
            else if (m_xml.name() == u"form")
                readForm();
            else
                fail(QStringLiteral("unknown element <%1>").arg(m_xml.name()));
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

private:
    // Reports the line the parser has reached, which for an element with long text can lie below
    // its start tag.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ELanguageSource(
            QStringLiteral("%1:%2: %3").arg(m_file, QString::number(m_xml.lineNumber()), what));
    }

    // Refuses attributes outside the list, so a misspelt "captoin" is reported and not silently
    // lost. An empty list means that the element takes no attributes.
    void checkAttributes(std::initializer_list<QStringView> allowed)
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes()) {
            bool known = false;
            for (QStringView n : allowed)
                known = known || a.name() == n;
            if (!known)
                fail(QStringLiteral("unknown attribute \"%1\" on <%2>").arg(a.name(), m_xml.name()));
        }
    }

    // Gives an empty string both for a missing attribute and for an empty one; has() tells the two
    // apart.
    QString attribute(const char16_t *name) const
    {
        return m_xml.attributes().value(QString::fromUtf16(name)).toString();
    }
    bool has(const char16_t *name) const { return m_xml.attributes().hasAttribute(QString::fromUtf16(name)); }

    QString required(const char16_t *name)
    {
        const QString v = attribute(name);
        if (v.isEmpty())
            fail(QStringLiteral("<%1> needs a non-empty \"%2\"").arg(m_xml.name(), QStringView(name)));
        return v;
    }

    // A root attribute may be missing or repeated with the same value, but not contradicted. With
    // language="German" in the first fragment, a second without the attribute or with "German"
    // passes, and one with "French" fails.
    void mergeRootText(QString TTranslationManager::*field, const char16_t *attr)
    {
        if (!has(attr))
            return;
        const QString v = attribute(attr);
        QString &target = m_into.*field;
        if (!target.isEmpty() && target != v)
            fail(QStringLiteral("\"%1\" is already \"%2\" in another fragment")
                     .arg(QStringView(attr), target));
        target = v;
    }

    void readCategory()
    {
        checkAttributes({u"name"});
        const QString name = required(u"name");
        TCategoryItem *cat = nullptr;
        // Looks among the categories of earlier fragments too, so one category can be spread over
        // several files.
        for (TCategoryItem &c : m_into.CategoriesCollection) {
            if (c.Category == name)
                cat = &c;
        }
        if (!cat) {
            m_into.CategoriesCollection.push_back({{}, name});
            // Taken after push_back, which may move the elements. It stays valid through the loop
            // below because only this category's own strings grow there.
            cat = &m_into.CategoriesCollection.back();
        }
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"text")
                fail(QStringLiteral("unknown element <%1> in category \"%2\"").arg(m_xml.name(), name));
            checkAttributes({u"id"});
            bool ok = false;
            // Parsed as 64 bits so that a number just out of range is still seen as a number:
            // 2147483648 converts and is then refused by the range check. That check is also what
            // makes the cast to 32 bits further down exact.
            const qlonglong id = required(u"id").toLongLong(&ok);
            if (!ok || id < std::numeric_limits<std::int32_t>::min() ||
                id > std::numeric_limits<std::int32_t>::max())
                fail(QStringLiteral("text id \"%1\" is not a 32-bit number").arg(attribute(u"id")));
            for (const TCStringItem &s : cat->StringsCollection) {
                if (s.ID == id)
                    fail(QStringLiteral("category \"%1\" number %2 is defined twice")
                             .arg(name, QString::number(id)));
            }
            // Consumes everything up to </text>, so the loop continues with the next sibling. A
            // nested element inside the text counts as an error.
            const QString text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError())
                fail(m_xml.errorString());
            // An empty text would be reported as missing when looked up.
            if (text.isEmpty())
                fail(QStringLiteral("category \"%1\" number %2 is empty").arg(name, QString::number(id)));
            cat->StringsCollection.push_back({std::int32_t(id), text});
        }
    }

    void readForm()
    {
        checkAttributes({u"name", u"caption", u"filename"});
        const QString name = required(u"name");
        TFormItem *form = nullptr;
        for (TFormItem &f : m_into.FormsCollection) {
            if (f.FormName == name)
                form = &f;
        }
        if (!form) {
            m_into.FormsCollection.push_back({});
            form = &m_into.FormsCollection.back();
            form->FormName = name;
        }
        // Pairs each field with its attribute. Unlike language and project, a second non-empty
        // setting is refused even when the value is the same. An empty attribute leaves the field
        // empty and does not count as set.
        for (auto [field, attr] :
             {std::pair{&TFormItem::Caption, u"caption"}, std::pair{&TFormItem::Filename, u"filename"}}) {
            if (!has(attr))
                continue;
            if (!(form->*field).isEmpty())
                fail(QStringLiteral("form \"%1\" has its %2 set twice").arg(name, QStringView(attr)));
            form->*field = attribute(attr);
        }
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"control")
                fail(QStringLiteral("unknown element <%1> in form \"%2\"").arg(m_xml.name(), name));
            readControl(*form);
        }
    }

    // The component is assembled in a local and appended at the end. The duplicate check therefore
    // compares it only with those already in the form, including those from earlier fragments.
    void readControl(TFormItem &form)
    {
        checkAttributes({u"name", u"type", u"caption", u"text", u"title", u"hint", u"action"});
        TControlItem c;
        c.ControlName = required(u"name");
        for (const TControlItem &other : form.ControlsCollection) {
            if (other.ControlName == c.ControlName)
                fail(QStringLiteral("form \"%1\" component \"%2\" is defined twice")
                         .arg(form.FormName, c.ControlName));
        }
        const QString type = required(u"type");
        if (!DefinedTypeFromName(type, &c.ControlType))
            fail(QStringLiteral("unknown component kind \"%1\"").arg(type));
        // These are optional; a missing one becomes an empty string, which the stream writer
        // leaves out. They must be fetched before the loop below, which moves the parser off this
        // element.
        c.Caption = attribute(u"caption");
        c.Text = attribute(u"text");
        c.Title = attribute(u"title");
        c.Hint = attribute(u"hint");
        c.Action = attribute(u"action");
        QStringList lines;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"item")
                fail(QStringLiteral("unknown element <%1> in component \"%2\"")
                         .arg(m_xml.name(), c.ControlName));
            checkAttributes({});
            lines.append(m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
            if (m_xml.hasError())
                fail(m_xml.errorString());
        }
        // One <item> per line, joined the way SplitItemLines takes them apart: "A" and "B" become
        // "A\r\nB". Without <item> elements the result is empty.
        c.Items = lines.join(QStringLiteral("\r\n"));
        form.ControlsCollection.push_back(std::move(c));
    }

    QString m_file;
    TTranslationManager &m_into;
    QXmlStreamReader m_xml;
};

} // namespace

namespace LanguageSource {

void AddFragment(const QString &file, TTranslationManager &into)
{
    // A fragment that fails half-way adds nothing.
    TTranslationManager next = into;
    // The copy already holds the earlier fragments, which is how repeated numbers and components
    // are caught across files.
    FragmentReader(file, next).run();
    into = std::move(next);
}

TTranslationManager LoadFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw ELanguageSource(QStringLiteral("%1: no such folder").arg(folder));
    // The order decides where new categories and forms land in the model. Sorting is by
    // characters, so "10.xml" comes before "2.xml".
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw ELanguageSource(QStringLiteral("%1: no *.xml fragments").arg(folder));
    TTranslationManager out;
    for (const QString &f : files)
        AddFragment(dir.filePath(f), out);
    return out;
}

} // namespace LanguageSource
