#pragma once

#include "ToolInterfaces.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// The library database's own dialogs behind the tool factory's interfaces.
namespace DatabaseTools {

// A dialog the tool owns, unless its owner window took it along first.
template <typename Form> class TOwnedForm {
public:
    explicit TOwnedForm(Form *form) : m_form(form) {}
    ~TOwnedForm() { delete m_form.data(); }
    TOwnedForm(const TOwnedForm &) = delete;
    TOwnedForm &operator=(const TOwnedForm &) = delete;
    Form *operator->() const { return m_form.data(); }
    // Rejected when the dialog is gone.
    int exec() const { return m_form ? m_form->exec() : int(QDialog::Rejected); }

private:
    QPointer<Form> m_form;
};

// Any modal dialog made as Dialog(owner), as a tool window.
template <typename Dialog> std::function<std::unique_ptr<IToolWindow>(QWidget *)> DialogCreator()
{
    class TDialogTool : public IToolWindow {
    public:
        explicit TDialogTool(QWidget *owner) : m_form(new Dialog(owner)) {}
        int Execute() override { return m_form.exec(); }

    private:
        TOwnedForm<Dialog> m_form;
    };
    return [](QWidget *owner) { return std::make_unique<TDialogTool>(owner); };
}

// The add-to-database wizard: a dialog made as Wizard(owner), or by
// Wizard::CreateWithFiles(owner, files, folder) when it starts with files, with
// SetFiles(files, folder, recursePictures), SetLibraryId, SetVolumeId, IsFinishing() and
// FilesWereAdded().
template <typename Wizard>
std::function<std::unique_ptr<IAddToDatabaseWizard>(QWidget *, const QStringList &, const QString &)>
AddToDatabaseCreator()
{
    class TWizardTool : public IAddToDatabaseWizard {
    public:
        explicit TWizardTool(Wizard *wizard) : m_form(wizard) {}
        int Execute() override { return m_form.exec(); }
        // An add that stopped part-way changed the library too.
        bool Changed() const override { return m_form->IsFinishing() || m_form->FilesWereAdded(); }
        void SetFiles(const QStringList &files, const QString &folder, bool recursePictures) override
        {
            m_form->SetFiles(files, folder, recursePictures);
        }
        void SetLibraryId(int libraryId) override { m_form->SetLibraryId(libraryId); }
        void SetVolumeId(int volumeId) override { m_form->SetVolumeId(volumeId); }

    private:
        TOwnedForm<Wizard> m_form;
    };
    return [](QWidget *owner, const QStringList &files, const QString &folder) {
        return std::make_unique<TWizardTool>(files.isEmpty() ? new Wizard(owner)
                                                             : Wizard::CreateWithFiles(owner, files, folder));
    };
}

std::function<std::unique_ptr<ISelectVolumeDialog>(QWidget *, bool)> SelectVolumeCreator();
std::function<std::unique_ptr<IToolWindow>(QWidget *, int)> SynchronizeVolumeCreator();
std::function<std::unique_ptr<IRemapPathTool>(QWidget *)> RemapPathCreator();
std::function<std::unique_ptr<IToolWindow>(QWidget *)> DatabaseManagementCreator();

} // namespace DatabaseTools
