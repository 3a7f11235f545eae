#pragma once

#include <QString>

// The program's XML templates of every kind are told apart by the "id" attribute
// of their root element.
class TTemplateParser {
public:
    // True when the file loads as XML and its root's "id" is exactly expectedId.
    // Then description is the root's "description", or its "name" when that is
    // missing, and version its "version"; an attribute that is missing leaves its
    // argument as it was.
    static bool ReadTemplateInfo(const QString &fileName, const QString &expectedId, QString &description,
                                 QString &version);
};
