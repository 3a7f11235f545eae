/*
 * Hands out parser factories instead of parsers, so each consumer builds its own parser for the
 * template folder it passes.
 */
#include "FilenameToTagTools.h"

#include "TemplateSelectionForm.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/gui/ZvGlobal.h"
#include "tageditor/gui/TagEditorTools.h"
#include "tools/core/FilenameToTag.h"

std::unique_ptr<IFilenameTagParser> MakeTagEditorFilenameParser(const QString &templateFolder)
{
    std::unique_ptr<IFilenameTagParser> parser = MakeFilenameToTag(templateFolder);
    TRegZelvar *store = ZvSettings();
    // With no parser or no settings store the template mode stays as MakeFilenameToTag left it.
    if (parser && store && store->GetFN2TUseFullPath())
        parser->SetTemplateMode(TFilenameTemplateMode::UnanchoredExtended);
    return parser;
}

void InstallFilenameToTag()
{
    SetFilenameParserFactory(&MakeFilenameToTag);
    TFilenameToTag::SetTemplateChooser(&TTemplateSelectionForm::Choose);
    TagEditorTools().MakeFilenameParser = &MakeTagEditorFilenameParser;
}
