/*
 * Puts the library database's dialogs behind the tool interfaces and hands out the functions that
 * build them. An adapter makes its dialog in its constructor and holds it through TOwnedForm, so
 * the dialog goes with the adapter or earlier with its owner window. Execute runs it modally;
 * results are read from the adapter afterwards, so the adapter must outlive the run.
 */
#include "DatabaseToolAdapters.h"

#include "database/core/RegZelvarDatabaseSettings.h"
#include "database/gui/DBManagementForm.h"
#include "database/gui/RemapPathToolBaseForm.h"
#include "database/gui/SelectLibraryVolumePageFrame.h"
#include "database/gui/SelectVolumeDialogForm.h"
#include "database/gui/SynchronizeVolumeBaseForm.h"
#include "foundation/gui/ZvGlobal.h"

#include <QLineEdit>

namespace {

using DatabaseTools::TOwnedForm;

class TSelectVolumeTool : public ISelectVolumeDialog {
public:
    TSelectVolumeTool(QWidget *owner, bool allowEditing)
        : m_form(new TSelectVolumeDialogForm(owner, allowEditing))
    {
    }
    int Execute() override
    {
        // Cleared before each run, so a cancelled second run does not report the choice of the
        // first.
        m_volumeId = m_libraryId = -1;
        const int result = m_form.exec();
        // A dialog that is already gone gives Rejected, so the page is read only after a real run.
        // The ids are copied, and the getters need no form later.
        if (result == QDialog::Accepted) {
            m_libraryId = m_form->Page->LibraryId();
            m_volumeId = m_form->Page->VolumeId();
        }
        return result;
    }
    int VolumeId() const override { return m_volumeId; }
    int LibraryId() const override { return m_libraryId; }

private:
    TOwnedForm<TSelectVolumeDialogForm> m_form;
    int m_volumeId = -1;
    int m_libraryId = -1;
};

class TSynchronizeVolumeTool : public IToolWindow {
public:
    TSynchronizeVolumeTool(QWidget *owner, int volumeId)
        : m_form(new TSynchronizeVolumeBaseForm(owner, volumeId))
    {
    }
    int Execute() override { return m_form.exec(); }

private:
    TOwnedForm<TSynchronizeVolumeBaseForm> m_form;
};

class TRemapPathTool : public IRemapPathTool {
public:
    explicit TRemapPathTool(QWidget *owner) : m_form(new TRemapPathToolBaseForm(owner)) {}
    void SetMode(quint8 mode) override
    {
        // ApplyMode takes no argument, so the mode has to be in the form before the call.
        m_form->Mode = mode;
        m_form->ApplyMode();
    }
    int Execute() override { return m_form.exec(); }
    // Reads the edit field at the moment of the call and therefore needs the form to be still
    // there.
    QString NewPath() const override { return m_form->PathEdit->text(); }

private:
    TOwnedForm<TRemapPathToolBaseForm> m_form;
};

class TDatabaseManagementTool : public IToolWindow {
public:
    explicit TDatabaseManagementTool(QWidget *owner)
        : m_settings(ZvGlobal()->Settings()), m_form(new TDBManagementForm(owner, m_settings))
    {
    }
    int Execute() override { return m_form.exec(); }
    bool Changed() const override { return m_form->ChangedFlag(); }

private:
    // Declared before m_form on purpose: members are built in this order and destroyed in reverse,
    // so the settings exist before the form receives them and until it is gone.
    TRegZelvarDatabaseSettings m_settings;
    TOwnedForm<TDBManagementForm> m_form;
};

} // namespace

namespace DatabaseTools {

std::function<std::unique_ptr<ISelectVolumeDialog>(QWidget *, bool)> SelectVolumeCreator()
{
    return [](QWidget *owner, bool allowEditing) {
        return std::make_unique<TSelectVolumeTool>(owner, allowEditing);
    };
}

std::function<std::unique_ptr<IToolWindow>(QWidget *, int)> SynchronizeVolumeCreator()
{
    return [](QWidget *owner, int volumeId) {
        return std::make_unique<TSynchronizeVolumeTool>(owner, volumeId);
    };
}

std::function<std::unique_ptr<IRemapPathTool>(QWidget *)> RemapPathCreator()
{
    return [](QWidget *owner) { return std::make_unique<TRemapPathTool>(owner); };
}

std::function<std::unique_ptr<IToolWindow>(QWidget *)> DatabaseManagementCreator()
{
    // The return type is spelled out because the two returns, nullptr and a unique_ptr of the
    // adapter, have no common deduced type.
    return [](QWidget *owner) -> std::unique_ptr<IToolWindow> {
        // The adapter's constructor reads the settings from the global without a check; a null
        // tool makes the launcher end the command as after Cancel.
        if (!ZvGlobal())
            return nullptr;
        return std::make_unique<TDatabaseManagementTool>(owner);
    };
}

} // namespace DatabaseTools
