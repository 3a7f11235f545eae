/*
 * Shows HTML pages and decides itself what each link and placeholder may do. Pages reach the
 * screen through Navigate or a followed link, which load through loadResource and get their
 * placeholders filled there if they belong to the module, or through ShowOwnPage, which sets the
 * caller's html directly. Clicks arrive in followLink, which sends script links to callExternal;
 * that checks the page and the member before calling the external object, then may load the page
 * again. Printing works on a copy of the document.
 */
#include "HtmlView.h"

#include "mainwindow/core/HtmlPrintHeader.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/AbstractWizardWelcomePage.h"
#include "foundation/gui/ZvGlobal.h"

#include "platform/LoggerUnit.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>

#include <exception>

namespace {

const QLatin1String kModuleScheme("res://");
const QLatin1String kPageFolder("/HTT/");

// The global's resource file name wins; without a global or a name, the welcome page's own module
// is used.
QString moduleFile()
{
    const TZvGlobal *global = ZvGlobal();
    if (global && !global->ResourcesFileName().isEmpty())
        return global->ResourcesFileName();
    return TAbstractWizardWelcomePageFrame::ResourceModule();
}

bool opensOnDesktop(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

void drawPrintLine(QPainter &painter, const QRectF &band, const TPrintLine &line)
{
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, line.Left);
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, line.Centre);
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, line.Right);
}

} // namespace

const QString THtmlView::PrintHeader = QStringLiteral("&w&bPage &p of &P");
const QString THtmlView::PrintFooter = QStringLiteral("&u&b&d");

THtmlView::THtmlView(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("EmbeddedWB"));
    setFrameShape(QFrame::NoFrame);
    // Every link is looked at here first: scripts never reach the document loader.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &THtmlView::followLink);
}

THtmlView::~THtmlView() = default;

QString THtmlView::PageAddress(const QString &pageResource)
{
    return kModuleScheme + moduleFile() + pageResource;
}

QString THtmlView::AddressFile(const QString &address)
{
    if (address.startsWith(kModuleScheme, Qt::CaseInsensitive)) {
        const QString rest = address.mid(kModuleScheme.size());
        const qsizetype page = rest.lastIndexOf(kPageFolder, -1, Qt::CaseInsensitive);
        if (page < 0)
            return QString();
        return TAbstractWizardWelcomePageFrame::PageFile(rest.left(page), rest.mid(page));
    }
    const QUrl url(address);
    if (url.isLocalFile())
        return url.toLocalFile();
    // A relative path names no page here, because there is nothing to resolve it against.
    return QDir::isAbsolutePath(address) ? address : QString();
}

QString THtmlView::ModuleFolder()
{
    const QString index =
        TAbstractWizardWelcomePageFrame::PageFile(moduleFile(), QStringLiteral("/HTT/INDEX"));
    return index.isEmpty() ? QString() : QFileInfo(index).absolutePath();
}

// Compares canonical paths, so links and ".." cannot make an outside file look like a module page.
// A missing file or folder has an empty canonical path and is refused. The added slash keeps
// "/w/en2/INDEX" from matching the folder "/w/en".
bool THtmlView::isModuleFile(const QString &file)
{
    const QString folder = QFileInfo(ModuleFolder()).canonicalFilePath();
    const QString page = QFileInfo(file).canonicalFilePath();
    return !folder.isEmpty() && !page.isEmpty() && page.startsWith(folder + QLatin1Char('/'));
}

bool THtmlView::IsModulePage() const
{
    return source().isLocalFile() && isModuleFile(source().toLocalFile());
}

void THtmlView::Navigate(const QString &address)
{
    const QString file = AddressFile(address);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        Log(QStringLiteral("Page not found: ") + address, LogLevel::Warning);
        const QString text = TTranslationEngine::Create()->GetTextDef(
            QStringLiteral("HtmlView"), 1, QStringLiteral("The page %s could not be found."));
        // The address is put in before escaping, so markup in it is shown as text.
        setHtml(QStringLiteral("<p>%1</p>")
                    .arg(QString(text).replace(QLatin1String("%s"), address).toHtmlEscaped()));
        return;
    }
    setSource(QUrl::fromLocalFile(file));
}

void THtmlView::ShowOwnPage(const QString &html, const QStringList &callableMembers)
{
    setHtml(html);
    m_ownPageMembers = callableMembers;
    m_ownPageDocument = document();
    // Taken after setHtml, because loading the html may itself change the revision.
    m_ownPageRevision = document()->revision();
}

bool THtmlView::isOwnPage() const
{
    return m_ownPageDocument == document() && m_ownPageRevision == document()->revision();
}

void THtmlView::SetExternalObject(std::unique_ptr<TStartPageAutoObject> object)
{
    m_external = std::move(object);
}

QVariant THtmlView::loadResource(int type, const QUrl &name)
{
    // Only HTML from the module's folder is filled, and only with an object to ask. Images, style
    // sheets, other pages and an unreadable file take the base class's way. A reload passes
    // through here too, which is how figures get refreshed.
    if (type == QTextDocument::HtmlResource && m_external && name.isLocalFile() &&
        isModuleFile(name.toLocalFile())) {
        QFile file(name.toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            return fillPage(QString::fromUtf8(file.readAll()));
    }
    return QTextBrowser::loadResource(type, name);
}

QString THtmlView::fillPage(const QString &html)
{
    return FillPlaceholders(html, [this](const TExternalCall &call) { return fillPlaceholder(call); });
}

QString THtmlView::fillPlaceholder(const TExternalCall &call)
{
    using Kind = TStartPageAutoObject::TResultKind;
    const std::optional<Kind> kind = TStartPageAutoObject::ResultKind(call.Member);
    // A placeholder that cannot be answered becomes an empty string, and the rest of the page is
    // still shown.
    if (!kind || *kind == Kind::None || !TStartPageAutoObject::Accepts(call)) {
        Log(QStringLiteral("Page placeholder without a result: ") + call.Member, LogLevel::Warning);
        return QString();
    }
    // Set only during the reload in callExternal: the tip already at hand is used, and the object
    // is not asked for another.
    if (*kind == Kind::Tip && m_tip) {
        m_shownTip = m_tip;
        return m_tip->toHtmlEscaped();
    }
    QString result;
    try {
        result = m_external->Invoke(call);
    } catch (const std::exception &e) {
        Log(call.Member + QStringLiteral(": ") + QString::fromUtf8(e.what()), LogLevel::Error);
        return QString();
    }
    if (*kind == Kind::Tip)
        m_shownTip = result;
    // Rows are inserted as markup, so the object has to escape the values within them; other
    // results are plain text and are escaped here.
    return *kind == Kind::Rows ? result : result.toHtmlEscaped();
}

void THtmlView::followLink(const QUrl &link)
{
    if (link.scheme().compare(QLatin1String("javascript"), Qt::CaseInsensitive) == 0) {
        callExternal(QUrl::fromPercentEncoding(link.toEncoded()));
        return;
    }
    if (opensOnDesktop(link)) {
        QDesktopServices::openUrl(link);
        return;
    }
    // A bare "#part" link on an own page scrolls in place. Resolving it against source() would
    // lead to the page loaded before, since setHtml leaves source() unchanged.
    if (isOwnPage() && link.hasFragment() && link.toString(QUrl::RemoveFragment).isEmpty()) {
        scrollToAnchor(link.fragment());
        return;
    }
    QUrl target = link.isRelative() ? source().resolved(link) : link;
    if (target.scheme().compare(QLatin1String("res"), Qt::CaseInsensitive) == 0) {
        // The fragment is no part of the file name, so it is taken off for the lookup and put back
        // afterwards.
        const QString file = AddressFile(link.toString(QUrl::RemoveFragment));
        target = file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
        if (target.isValid())
            target.setFragment(link.fragment());
    }
    if (!target.isLocalFile()) {
        Log(QStringLiteral("Link ignored: ") + link.toString(), LogLevel::Warning);
        return;
    }
    if (!QFileInfo(target.toLocalFile()).isFile()) {
        // Navigate shows the not-found text in place of the missing page.
        Navigate(target.toLocalFile());
        return;
    }
    // Set directly, not through Navigate, which would drop the fragment.
    setSource(target);
}

void THtmlView::callExternal(const QString &href)
{
    // Asked separately from IsModulePage, which goes by source() and may still describe the page
    // loaded before an own page. An own page is then held to its list of members below.
    const bool ownPage = isOwnPage();
    if (!m_external || (!ownPage && !IsModulePage())) {
        Log(QStringLiteral("Script link ignored on ") + source().toString() + QStringLiteral(": ") + href,
            LogLevel::Warning);
        return;
    }
    const std::optional<TExternalCall> call = ParseExternalLink(href);
    if (!call || !TStartPageAutoObject::Accepts(*call)) {
        Log(QStringLiteral("Script link not understood: ") + href, LogLevel::Warning);
        return;
    }
    if (ownPage && !m_ownPageMembers.contains(call->Member)) {
        Log(QStringLiteral("Script link not allowed on this page: ") + href, LogLevel::Warning);
        return;
    }
    QString result;
    const QUrl shown = source();
    // The call may open windows, change the page or delete this view, so the view is checked
    // before any member is touched again.
    const QPointer<THtmlView> alive(this);
    try {
        result = m_external->Invoke(*call);
    } catch (const std::exception &e) {
        const QString message = QString::fromUtf8(e.what());
        Log(call->Member + QStringLiteral(": ") + message, LogLevel::Error);
        MessageService::ShowError(message);
        return;
    }
    if (!alive)
        return;
    const bool tip = TStartPageAutoObject::ResultKind(call->Member) == TStartPageAutoObject::TResultKind::Tip;
    // A command may change the figures the page shows (a tool added files to the
    // library): a module page that still stands reads them again. The page shows a
    // new tip where its tip placeholder stands.
    if (!tip && (ownPage || source() != shown))
        return;
    const int scrolled = verticalScrollBar()->value();
    // A tip link's result replaces the tip; after other commands the tip on show is kept, so only
    // the figures change.
    m_tip = tip ? std::optional<QString>(result) : m_shownTip;
    reload();
    // Cleared after the reload, so the next page loaded asks the object for its own tip.
    m_tip.reset();
    verticalScrollBar()->setValue(scrolled);
}

void THtmlView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event without a menu also keeps it from going on to the parent widget.
    event->accept();
}

void THtmlView::PrintPage(QPrinter *printer)
{
    // Orientation and margins are set before the painter begins, because the printable area below
    // depends on them.
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(19.05, 19.05, 19.05, 19.05), QPageLayout::Millimeter);
    // The copy is laid out for the printer, leaving the document on screen with its own layout.
    std::unique_ptr<QTextDocument> doc(document()->clone());
    QPainter painter;
    if (!painter.begin(printer))
        throw std::runtime_error("The printer could not be opened.");
    doc->documentLayout()->setPaintDevice(printer);
    const QSizeF area = printer->pageRect(QPrinter::DevicePixel).size();
    // Each band is one and a half text lines high, in printer pixels. With an area 1000 high and
    // bands of 50, the body starts at 50 and is 900 high.
    const qreal band = QFontMetricsF(painter.font(), printer).height() * 1.5;
    const QRectF body(0, band, area.width(), area.height() - 2 * band);
    doc->setPageSize(body.size());

    TPrintLineValues values;
    values.Title = doc->metaInformation(QTextDocument::DocumentTitle);
    values.Address = source().toString();
    values.Date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Counted only after the paint device and page size are set, since both decide where pages
    // break.
    values.Pages = doc->pageCount();
    for (int page = 0; page < values.Pages; ++page) {
        // The printer starts on its first page, so a new one is needed only between pages.
        if (page > 0)
            printer->newPage();
        values.Page = page + 1;
        drawPrintLine(painter, QRectF(0, 0, area.width(), band), ExpandPrintLine(PrintHeader, values));
        drawPrintLine(painter, QRectF(0, area.height() - band, area.width(), band),
                      ExpandPrintLine(PrintFooter, values));
        painter.save();
        // The document is one long strip, moved up by a body height per page. With the numbers
        // above, page index 2 moves by 50 - 1800 = -1750, so document height 1800 lands at 50,
        // just under the header.
        painter.translate(0, body.top() - page * body.height());
        doc->drawContents(&painter, QRectF(0, page * body.height(), body.width(), body.height()));
        painter.restore();
    }
}
