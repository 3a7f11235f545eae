/*
 * Decides from the root element alone whether an XML file is a template of the wanted kind, and
 * picks up its description and version on the way.
 */
#include "TemplateParser.h"

#include "platform/XmlDocument.h"

bool TTemplateParser::ReadTemplateInfo(const QString &fileName, const QString &expectedId,
                                       QString &description, QString &version)
{
    const Xml::Document document = Xml::Document::fromFile(fileName);
    if (document.isNull())
        return false;
    const Xml::Node root = document.documentElement();
    if (root.isNull() || !root.hasAttribute(QStringLiteral("id")) ||
        root.attribute(QStringLiteral("id")) != expectedId)
        return false;
    // The outputs are touched after the id has matched, so a rejected file leaves both arguments
    // alone.
    if (root.hasAttribute(QStringLiteral("description")))
        description = root.attribute(QStringLiteral("description"));
    else if (root.hasAttribute(QStringLiteral("name")))
        description = root.attribute(QStringLiteral("name"));
    if (root.hasAttribute(QStringLiteral("version")))
        version = root.attribute(QStringLiteral("version"));
    return true;
}
