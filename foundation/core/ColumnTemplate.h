#pragma once

#include "platform/XmlDocument.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A column template that cannot be read, parsed or written, or a "width" or
// "visible" that is not a number.
class EColumnTemplateError : public std::runtime_error {
public:
    explicit EColumnTemplateError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One "column" element of a column template.
class TXMLColumnType {
public:
    TXMLColumnType() = default;
    explicit TXMLColumnType(Xml::Node node) : m_node(std::move(node)) {}

    QString Name() const { return m_node.attribute(QStringLiteral("name")); }
    void SetName(const QString &value) { m_node.setAttribute(QStringLiteral("name"), value); }
    QString Displayname() const { return m_node.attribute(QStringLiteral("displayname")); }
    void SetDisplayname(const QString &value) { m_node.setAttribute(QStringLiteral("displayname"), value); }
    // Throw EColumnTemplateError for a text that is not a decimal number.
    int Width() const;
    void SetWidth(int value) { m_node.setAttribute(QStringLiteral("width"), QString::number(value)); }
    int Visible() const;
    void SetVisible(int value) { m_node.setAttribute(QStringLiteral("visible"), QString::number(value)); }
    // The player's column files name a column by a number (its field).
    int Id() const;
    void SetId(int value) { m_node.setAttribute(QStringLiteral("id"), QString::number(value)); }

    const Xml::Node &node() const { return m_node; }

private:
    Xml::Node m_node;
};

// The root element "ColumnsTemplate": a list of "column" items. A missing
// attribute reads as empty text.
class TXMLColumnsTemplateType {
public:
    TXMLColumnsTemplateType() = default;
    TXMLColumnsTemplateType(Xml::Document document, Xml::Node root)
        : m_document(std::move(document)), m_root(std::move(root))
    {
    }

    QString Version() const { return m_root.attribute(QStringLiteral("version")); }
    void SetVersion(const QString &value) { m_root.setAttribute(QStringLiteral("version"), value); }
    QString Id() const { return m_root.attribute(QStringLiteral("id")); }
    void SetId(const QString &value) { m_root.setAttribute(QStringLiteral("id"), value); }
    QString Description() const { return m_root.attribute(QStringLiteral("description")); }
    void SetDescription(const QString &value) { m_root.setAttribute(QStringLiteral("description"), value); }

    int Count() const { return int(m_root.children(QStringLiteral("column")).size()); }
    // Throws the list index error outside 0..Count()-1.
    TXMLColumnType Column(int index) const;
    TXMLColumnType Add();
    // At Index (0..Count()); Count() appends. The later columns move one place
    // on, so a handle to one of them then sees the column that moved into its place.
    TXMLColumnType Insert(int index);

    const Xml::Document &document() const { return m_document; }

private:
    Xml::Document m_document;
    Xml::Node m_root;
};

// Throws EColumnTemplateError (the parser's message) for a missing or malformed
// file, or one whose root is not "ColumnsTemplate".
TXMLColumnsTemplateType LoadColumnsTemplate(const QString &fileName);
TXMLColumnsTemplateType NewColumnsTemplate();

// Column ids ("cn_artist") to the display texts of the language file's category
// "AFEDBEColumns". Creating it throws EETE when the language file lacks a text.
class TColumnTranslator {
public:
    TColumnTranslator();
    // Empty for an unknown id; ids compared without regard to case.
    QString GetDisplayName(const QString &id) const;

    static const QStringList &ColumnIds();

private:
    QStringList m_displayNames;
};

// Field names of the lists' quick filter and their library database columns.
class TTranslationClass {
public:
    // Empty for an unknown field or one without a column; names without regard to case.
    QString GetDBColumn(const QString &fieldName) const;
    static int Count();
};

// The template being upgraded, alive for one upgrade.
class TColumnTemplateManager {
public:
    explicit TColumnTemplateManager(const QString &fileName);
    // Runs every upgrade step whose version matches; saves after each step that ran.
    void Upgrade();

private:
    void Save();
    void Append(const QString &name, const QString &displayName, int width);

    QString m_fileName;
    TXMLColumnsTemplateType m_template;
};

// The fixed first column of every list built from a template.
inline constexpr const char *FixedMixColumnId = "cn_mix";

// Brings the file to version "1.4" in place; files of "1.4" or an unknown
// version are not rewritten. Throws EColumnTemplateError.
void UpgradeColumnsTemplateFile(const QString &fileName);

// The template's "id" for a kind: 1 "#zv_columns_afe", 2 "#zv_columns_dbe",
// 3 "#zv_columns_orsen"; empty for other kinds, which write no id.
QString ColumnsTemplateKindId(int kind);
// The version a template written now carries.
QString CurrentColumnsTemplateVersion();

// Written atomically as ISO-8859-1 with CR LF line ends. Throws
// EColumnTemplateError when the file cannot be written.
void WriteColumnsTemplate(const TXMLColumnsTemplateType &columnsTemplate, const QString &fileName);
