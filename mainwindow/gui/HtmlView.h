#pragma once

#include "StartPageAutoObject.h"

#include <QStringList>
#include <QTextBrowser>

#include <memory>
#include <optional>

class QPrinter;

// The program's embedded page viewer: the welcome page, the about box and the
// previews show their HTML pages in it. It never runs script. The pages of the
// active language's resource module ("res://<module>/HTT/INDEX", kept as files in
// the language's welcome folder) may call an external object: their placeholders
// <!--zv:Member(...)--> are filled from it before a page is shown, and their links
// "JavaScript: window.external.Member(...);" call it. Pages from anywhere else get
// no calls. http, https and mailto links open in the desktop's programs; other
// links to local pages are followed. No context menu.
class THtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlView(QWidget *parent = nullptr);
    ~THtmlView() override;

    // "res://" + the active language's resource module + pageResource ("/HTT/INDEX").
    static QString PageAddress(const QString &pageResource);
    // The local page an address stands for: a module address, a file URL or a
    // path. Empty when it names none.
    static QString AddressFile(const QString &address);
    // The folder of the pages that may call the external object.
    static QString ModuleFolder();

    // Shows the page of a module address, a file URL or a path.
    void Navigate(const QString &address);

    // The object the program's own pages call; the view keeps it. Null: none.
    void SetExternalObject(std::unique_ptr<TStartPageAutoObject> object);
    TStartPageAutoObject *ExternalObject() const { return m_external.get(); }
    // Whether the page shown is one of the module's.
    bool IsModulePage() const;

    // Shows a page the caller wrote itself (a report) whose links may call only the
    // named members of the external object. The permission ends with this page:
    // whatever is shown next gets the usual treatment.
    void ShowOwnPage(const QString &html, const QStringList &callableMembers);

    // Prints the page with 19.05 mm margins, the title and "Page n of m" above and
    // the address and date below.
    void PrintPage(QPrinter *printer);
    static const QString PrintHeader; // "&w&bPage &p of &P"
    static const QString PrintFooter; // "&u&b&d"

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void followLink(const QUrl &link);
    void callExternal(const QString &href);
    QString fillPage(const QString &html);
    QString fillPlaceholder(const TExternalCall &call);
    static bool isModuleFile(const QString &file);
    bool isOwnPage() const;

    std::unique_ptr<TStartPageAutoObject> m_external;
    // The tip a tip link gave, used for the page shown again after it.
    std::optional<QString> m_tip;
    // The tip on the page shown, kept when the page is filled again for its figures.
    std::optional<QString> m_shownTip;
    // The page ShowOwnPage put up, told by its document and revision.
    QStringList m_ownPageMembers;
    const QTextDocument *m_ownPageDocument = nullptr;
    int m_ownPageRevision = -1;
};
