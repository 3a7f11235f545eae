#pragma once

#include "DTETemplateHandlerUnit.h"

#include <QString>

// Carries a tag-editor template file forward to the current version, in place.
class TDTETemplateManager {
public:
    // Adds the fields of every version step the file lacks and drops TENCD; a file
    // of any version but "", "1.1" and "1.2" is not touched. The file is written
    // (atomically) only when it reached "1.3" here; true then. Throws ETemplateError.
    static bool UpgradeFile(const QString &fileName);

    static QString CurrentVersion();

private:
    explicit TDTETemplateManager(const QString &fileName);
    // True when the last step ran.
    bool Upgrade();

    QString FileName;
    TXMLDTETemplateType Template;
};
