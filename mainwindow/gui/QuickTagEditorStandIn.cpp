/*
 * Creates the quick tag editor through a replaceable factory and supplies a placeholder panel when
 * none is set. CreateQuickTagEditor works through the IQuickTagEditor interface alone, so a real
 * editor and the placeholder are set up the same way. The placeholder has real option actions,
 * since they are checked from the settings and by ApplyQuickTagEditorOptions whichever editor is
 * in use.
 */
#include "QuickTagEditorStandIn.h"

#include "foundation/core/EventManagerUnit.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/ZvGlobal.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>

namespace {

// A static inside the function is built at the first call, so a factory can be set at any time,
// even during static initialisation. The reference lets the setter replace it.
TQuickTagEditorFactory &factory()
{
    static TQuickTagEditorFactory current;
    return current;
}

QAction *option(QObject *owner, const char *name, const char *caption)
{
    auto *action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QLatin1String(name));
    // Needed for the options to work at all: setChecked has no effect on an action that is not
    // checkable.
    action->setCheckable(true);
    return action;
}

} // namespace

void SetQuickTagEditorFactory(TQuickTagEditorFactory newFactory)
{
    // Affects later calls of CreateQuickTagEditor only; editors already made stay as they are.
    factory() = std::move(newFactory);
}

std::unique_ptr<IQuickTagEditor> CreateQuickTagEditor(QWidget *parent, QAction *wordPrefsAction)
{
    std::unique_ptr<IQuickTagEditor> editor =
        factory() ? factory()(parent, wordPrefsAction) : std::make_unique<TQuickTagEditorStandIn>(parent);
    // Without the global object the options keep the state the editor gave them, and the value
    // lists are still loaded.
    if (TZvGlobal *global = ZvGlobal()) {
        TRegZelvar &settings = global->Settings();
        editor->SaveID3v1Action()->setChecked(settings.GetQuickTagEditorSaveID3v1());
        editor->MergeWithExistingAction()->setChecked(settings.GetQuickTagEditorMergeWithExisting());
        editor->UseCapitalizerAction()->setChecked(settings.GetUseCapitalizer());
        editor->AutoSetSortOrderAction()->setChecked(settings.GetQuickTagEditorAutoSetSortOrder());
    }
    editor->LoadValueLists();
    return editor;
}

void ApplyQuickTagEditorOptions(IQuickTagEditor &editor, const TQTESettingsEventObject &options)
{
    // toggled is emitted only for an option whose state really changes, so applying the same
    // options twice sets off nothing new.
    editor.SaveID3v1Action()->setChecked(options.SaveID3v1);
    editor.MergeWithExistingAction()->setChecked(options.MergeWithExisting);
    editor.UseCapitalizerAction()->setChecked(options.UseCapitalizer);
    editor.AutoSetSortOrderAction()->setChecked(options.AutoSetSortOrder);
}

TQuickTagEditorStandIn::TQuickTagEditorStandIn(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("QuickTagEditorStandIn"));
    FormTranslation::MarkAsFrame(this);
    actSaveID31 = option(this, "actSaveID31", "Save ID3 v1.1 tag");
    actMergeWithOld = option(this, "actMergeWithOld", "Merge With Existing");
    actUseCapitalizer = option(this, "actUseCapitalizer", "Use Capitalizer");
    actAutoSetSortOrder = option(this, "actAutoSetSortOrder", "Auto Set Sort Order");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    NotAvailableLabel = new QLabel(this);
    NotAvailableLabel->setObjectName(QStringLiteral("NotAvailableLabel"));
    NotAvailableLabel->setWordWrap(true);
    NotAvailableLabel->setAlignment(Qt::AlignCenter);
    NotAvailableLabel->setText(TTranslationEngine::Create()->GetTextDef(
        QStringLiteral("QuickTagEditorStandIn"), 1,
        QStringLiteral("The quick tag editor is not available yet.")));
    layout->addWidget(NotAvailableLabel, 1);
    // Runs last, when the actions and the label exist under their object names.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

TQuickTagEditorStandIn::~TQuickTagEditorStandIn() = default;
