/*
 * Builds a wizard's opening page: an HTML view above a coloured strip that holds one check box.
 * The box is filled from the settings when the page is constructed and written back when it is
 * destroyed; with an empty key both steps are skipped. ShowPage turns the current module name and
 * the page resource into a path through PageFile and loads that file. The module name is shared by
 * all pages, so a change reaches a page at its next ShowPage.
 */
#include "AbstractWizardWelcomePage.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"

#include "platform/AppFolders.h"
#include "platform/KeyStore.h"

#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QFrame>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The string is built on first use, which keeps it clear of static initialisation order across
// source files; returning a reference lets the setter assign to it.
QString &resourceModule()
{
    static QString module = QStringLiteral("english.res");
    return module;
}

// Names of languages and pages are plain words, so a page path can never climb
// out of the welcome folder.
bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(name).hasMatch();
}

} // namespace

TAbstractWizardWelcomePageFrame::TAbstractWizardWelcomePageFrame(QWidget *owner, const QString &wizardKey,
                                                                 const QString &pageResource)
    : TAbstractWizardPageFrame(owner), m_wizardKey(wizardKey), m_pageResource(pageResource)
{
    setObjectName(QStringLiteral("AbstractWizardWelcomePageFrame"));
    resize(width(), 331);

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    EmbeddedWB = new QTextBrowser(Content());
    EmbeddedWB->setObjectName(QStringLiteral("EmbeddedWB"));
    EmbeddedWB->setFrameShape(QFrame::NoFrame);
    EmbeddedWB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EmbeddedWB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clicking a link must not replace the page; the browser then only emits anchorClicked.
    EmbeddedWB->setOpenLinks(false);
    EmbeddedWB->setContextMenuPolicy(Qt::NoContextMenu);
    EmbeddedWB->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(EmbeddedWB, 1);

    Panel = new QFrame(Content());
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFixedHeight(25);
    // Without this a child widget does not paint its palette's Window colour, and the strip would
    // show its parent's background.
    Panel->setAutoFillBackground(true);
    QPalette panelPalette = Panel->palette();
    panelPalette.setColor(QPalette::Window, QColor(0x64, 0x87, 0xDC));
    panelPalette.setColor(QPalette::WindowText, Qt::white);
    Panel->setPalette(panelPalette);
    auto *panelLayout = new QHBoxLayout(Panel);
    panelLayout->setContentsMargins(8, 4, 8, 4);
    HideStartDialogCheckBox = new QCheckBox(Panel);
    HideStartDialogCheckBox->setObjectName(QStringLiteral("HideStartDialogCheckBox"));
    HideStartDialogCheckBox->setFont(QFont(QStringLiteral("Tahoma")));
    panelLayout->addWidget(HideStartDialogCheckBox);
    panelLayout->addStretch(1);
    layout->addWidget(Panel);

    if (!m_wizardKey.isEmpty()) {
        TRegZelvar settings;
        HideStartDialogCheckBox->setChecked(settings.GetDoNotShowFirstPage(m_wizardKey));
    }
    QPalette boxPalette = HideStartDialogCheckBox->palette();
    boxPalette.setColor(QPalette::WindowText, Qt::white);
    boxPalette.setColor(QPalette::ButtonText, Qt::white);
    HideStartDialogCheckBox->setPalette(boxPalette);
    HideStartDialogCheckBox->setText(
        TTranslationEngine::Create()->GetText(QStringLiteral("General Wizard"), 1));
    ShowPage();
}

TAbstractWizardWelcomePageFrame::~TAbstractWizardWelcomePageFrame()
{
    if (m_wizardKey.isEmpty())
        return;
    // A destructor cannot hand the error on; the flag is only a convenience.
    try {
        // A click on the box changes nothing in the settings until this point.
        TRegZelvar settings;
        settings.SetDoNotShowFirstPage(m_wizardKey, HideStartDialogCheckBox->isChecked());
    } catch (const ERegistryException &e) {
        qWarning().noquote() << e.message();
    }
}

void TAbstractWizardWelcomePageFrame::SetResourceModule(const QString &moduleFile)
{
    resourceModule() = moduleFile;
}

QString TAbstractWizardWelcomePageFrame::ResourceModule()
{
    return resourceModule();
}

QString TAbstractWizardWelcomePageFrame::PageFile(const QString &moduleFile, const QString &pageResource)
{
    const QString language = QFileInfo(moduleFile).completeBaseName();
    // "/HTT/FRWSTART" gives "FRWSTART", the part after the last slash, just as "english.res" gives
    // the folder "english" above. A resource ending in a slash leaves an empty name, which fails
    // the check below.
    const QString page = pageResource.section(QLatin1Char('/'), -1);
    if (!isPlainName(language) || !isPlainName(page))
        return {};
    return AppFolders::resourcesFolder() + QStringLiteral("/welcome/") + language + QLatin1Char('/') + page +
           QStringLiteral(".htm");
}

// An empty resource leaves the browser as it is, while a missing file or a rejected name clears
// it. SetPageResource only stores the path, so call this after it to see the new page.
void TAbstractWizardWelcomePageFrame::ShowPage()
{
    if (m_pageResource.isEmpty())
        return;
    const QString file = PageFile(ResourceModule(), m_pageResource);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        EmbeddedWB->clear();
        return;
    }
    EmbeddedWB->setSearchPaths({QFileInfo(file).absolutePath()});
    EmbeddedWB->setSource(QUrl::fromLocalFile(file));
}
