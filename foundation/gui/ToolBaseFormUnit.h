#pragma once

#include "ZvGlobal.h"

#include <QDialog>

#include <memory>
#include <type_traits>

class QFrame;
class QLabel;
class QToolBar;
class TTitlePanel;
// The data modules live in the database library, which builds on this one; a
// tool only holds them.
class TStandardDatabaseDataModule;
class TZelvarDataModule;

// The common base of the larger tool windows: a white strip across the top with
// the tool's name in bold and its icon, the tool's own controls in ClientArea and
// a tool bar at the bottom. Tools are made by CreateTool, which hands each one the
// two data modules it works with before its InitTool runs.
class TToolBaseForm : public QDialog {
    Q_OBJECT
public:
    // owner: the window the tool is modal to. Tools derived from this one take
    // (QWidget *owner) as their constructor.
    explicit TToolBaseForm(QWidget *owner = nullptr);

    // The tool, made with its owner, given both modules (not owned; either may be
    // null) and initialised. The two types differ, so the modules cannot trade
    // places unnoticed.
    template <typename Tool>
    static std::unique_ptr<Tool> CreateTool(QWidget *owner, TStandardDatabaseDataModule *standardDataModule,
                                            TZelvarDataModule *libraryDataModule)
    {
        static_assert(std::is_base_of_v<TToolBaseForm, Tool>, "a tool derives from TToolBaseForm");
        auto tool = std::make_unique<Tool>(owner);
        TToolBaseForm *base = tool.get();
        base->m_standardDataModule = standardDataModule;
        base->m_libraryDataModule = libraryDataModule;
        base->InitTool();
        return tool;
    }

    // The tool with the global object's standard and library modules, as the
    // main program's commands make every tool.
    template <typename Tool> static std::unique_ptr<Tool> CreateProgramTool(QWidget *owner)
    {
        TZvGlobal *global = ZvGlobal();
        return CreateTool<Tool>(owner, global ? global->GetStandardDataModule() : nullptr,
                                global ? global->GetMainDataModule() : nullptr);
    }

    TStandardDatabaseDataModule *StandardDataModule() const { return m_standardDataModule; }
    TZelvarDataModule *LibraryDataModule() const { return m_libraryDataModule; }

    QFrame *Bevel1 = nullptr;
    TTitlePanel *TopWhitePanel = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *ToolNameLabel = nullptr;
    QWidget *ClientArea = nullptr;
    QToolBar *BottomToolBar = nullptr;

protected:
    // Runs at the end of CreateTool, with both modules set; empty here.
    virtual void InitTool() {}

    // The tool's name in the strip and its icon beside it.
    void SetToolName(const QString &name);
    void SetToolIcon(const QPixmap &icon);
    // A widget that takes the bottom tool bar's free width, so the buttons added
    // after it sit at the right.
    QWidget *AddBottomSpacer(const char *name);

private:
    TStandardDatabaseDataModule *m_standardDataModule = nullptr;
    TZelvarDataModule *m_libraryDataModule = nullptr;
};
