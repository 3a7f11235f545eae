#pragma once

#include "WizardMainForm.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolBar;
class QVBoxLayout;
class TTitlePanel;

// A page asked for its wizard while its owner is no wizard.
class EIntfCastError : public std::runtime_error {
public:
    EIntfCastError() : std::runtime_error("Interface not supported") {}
};

// The base of every wizard page. A page is a scrolling frame: put its controls
// into Content() (give Content() a layout), and say where Back and Next lead.
// The owner (the wizard) keeps the page while it is not shown.
class TAbstractWizardPageFrame : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int NoPage = -1;
    static constexpr int FinishPage = 9999;

    explicit TAbstractWizardPageFrame(QWidget *owner);

    // The page Back leads to, or NoPage to disable Back.
    virtual int GetPreviousPageIndex() = 0;
    // The page Next leads to, NoPage to disable Next, FinishPage to finish.
    virtual int GetNextPageIndex() = 0;

    // Throws EIntfCastError when the owner is no wizard.
    IWizardMainForm *GetWizard() const;
    QWidget *Owner() const { return m_owner; }
    QWidget *Content() const { return m_content; }

private:
    QPointer<QWidget> m_owner;
    QWidget *m_content = nullptr;
};

// One entry of a wizard's page list. Several entries may share a page.
struct TWizardFrame {
    QPointer<TAbstractWizardPageFrame> Frame; // owned by the wizard form
    QString Title;
    QString Subtitle;
    QString PageName; // the frame's objectName when the entry was added
};

// The base of the wizards: an ordered list of page entries shown one at a time
// in EmbedPanel, Back and Next driven by what the shown page says about its
// neighbours, Next turning into Finish on the last step.
//
// A wizard creates its pages with itself as owner, adds them with AddPage and
// implements FinishWizard (SetFinishing(true), then the work). The first page
// is shown when the dialog is shown (StartWizard). A wizard with a welcome page
// overrides StartWizard to call NextPage after it when the page's box is checked.
// Page entries are indexed from 0 in the order added; FinishPage is never one.
class TAbstractWizardDialog : public QDialog, public IWizardMainForm {
    Q_OBJECT
public:
    explicit TAbstractWizardDialog(QWidget *owner = nullptr);
    ~TAbstractWizardDialog() override;

    // IWizardMainForm
    int GetPageIndex() const override { return m_pageIndex; }
    int GetPageCount() const override { return int(m_pages.size()); }
    bool IsFinishing() const override { return m_isFinishing; }
    void SetFinishCaption(bool force) override;
    void NextPage() override;
    void PreviousPage() override;
    bool IsCurrentPage(const QString &name) const override;
    void GotoPage(int index) override;
    void SetBackEnabled(bool value) override;
    void SetNextEnabled(bool value) override;

    // What Next does on a page whose next index is FinishPage.
    virtual void FinishWizard() = 0;
    virtual void GoNext();
    virtual void GoBack();
    virtual void ShowCurrentPage();
    virtual void StartWizard();

    void AddPage(TAbstractWizardPageFrame *frame, const QString &title = QString(),
                 const QString &subtitle = QString());
    // Forgets the entries, not the pages.
    void ClearPages();
    // Every entry added for the page named pageName shows newFrame from now on.
    void ReplacePage(const QString &pageName, TAbstractWizardPageFrame *newFrame);
    const TWizardFrame &Page(int index) const;

    void HideTitlePanel();
    void ShowTitlePanel();
    void HideCurrentPage();
    void EmbedCurrentPage();
    void UpdateButtons();
    // The objectName of the embedded page, or a name no page has.
    QString GetCurrentPageName() const;
    QString GetNextCaption() const;
    QString GetFinishCaption() const;

    // One wheel message on the embedded page (delta negative downwards).
    void MouseWheel(int delta);

    bool MovingForward() const { return m_movingForward; }
    TAbstractWizardPageFrame *CurrentPage() const { return m_currentPage; }
    QString ShownPageName() const { return m_shownPageName; }
    bool RefreshSamePage() const { return m_refreshSamePage; }
    // Off when several entries share a page that should stay as it is between them.
    void SetRefreshSamePage(bool value) { m_refreshSamePage = value; }

    std::function<void(TAbstractWizardDialog *)> OnAfterNext;
    std::function<void(TAbstractWizardDialog *)> OnAfterBack;

    TTitlePanel *ATTitlePanel = nullptr;
    QLabel *Image1 = nullptr;
    QWidget *EmbedPanel = nullptr;
    QWidget *CoolBar = nullptr;
    QToolBar *ToolBar = nullptr;
    QFrame *Bevel1 = nullptr;
    QPushButton *PreviousButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *CancelButton = nullptr;

    static QString NoPageName();

    // Where a wizard's own button goes in the row of Back, Next and Cancel: at the row's left
    // end, or just left of Back. It takes their size; hidden, it takes no room.
    enum class TRowPlace { LeftEnd, BeforeBack };
    void AddRowButton(QPushButton *button, TRowPlace place);

protected:
    void SetFinishing(bool value) { m_isFinishing = value; }
    void SetPageIndex(int index) { m_pageIndex = index; }

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const TWizardFrame &entryAt(int index) const;
    void watchPage(TAbstractWizardPageFrame *frame);
    void layOut();
    void placeChrome();
    // Button and show handlers: an error is shown, never thrown into the event loop.
    void guarded(const std::function<void()> &action);

    bool m_movingForward = false;
    QPointer<TAbstractWizardPageFrame> m_currentPage;
    std::vector<std::unique_ptr<TWizardFrame>> m_pages;
    int m_pageIndex = 0;
    QString m_shownPageName;
    bool m_refreshSamePage = true;
    bool m_isFinishing = false;
    QVBoxLayout *m_embedLayout = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
};
