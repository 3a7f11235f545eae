/*
 * Builds a modal dialog that shows an HTML file in a text browser under a title panel, with an
 * error or an information picture at the panel's end. The constructor loads the file and
 * translates the finished form. SetInfoMode may then swap in other words and the other picture.
 * The destructor keeps the global pointer from outliving the dialog it names.
 */
#include "ErrorLogDialogForm.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

TErrorLogDialogForm *ErrorLogDialogForm = nullptr;

namespace {

QLabel *Picture(QWidget *parent, const char *name, QStyle::StandardPixmap which)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    return label;
}

} // namespace

TErrorLogDialogForm::TErrorLogDialogForm(QWidget *owner, const QString &logFile) : TDialogBaseForm(owner)
{
    setObjectName(QStringLiteral("ErrorLogDialogForm"));
    setWindowTitle(QStringLiteral("View Errors"));
    setSizeGripEnabled(true);
    ATTitlePanel->SetTitle(QStringLiteral("The following errors occured"));
    ATTitlePanel->SetCaption(QStringLiteral("Resize the window to see the full error descriptions"));

    // The pictures sit at the title panel's right end.
    auto *pictures = new QHBoxLayout(ATTitlePanel);
    pictures->setContentsMargins(0, 4, 8, 4);
    pictures->addStretch(1);
    ErrorImage = Picture(ATTitlePanel, "ErrorImage", QStyle::SP_MessageBoxCritical);
    InfoImage = Picture(ATTitlePanel, "InfoImage", QStyle::SP_MessageBoxInformation);
    // Both pictures exist from the start and share the layout, so SetInfoMode just swaps which one
    // is visible.
    InfoImage->hide();
    pictures->addWidget(ErrorImage, 0, Qt::AlignTop);
    pictures->addWidget(InfoImage, 0, Qt::AlignTop);

    auto *body = new QVBoxLayout(ClientArea);
    body->setContentsMargins(8, 8, 8, 8);
    WebBrowser = new QTextBrowser(ClientArea);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // A log names files; following its links would replace the log.
    WebBrowser->setOpenLinks(false);
    body->addWidget(WebBrowser);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    ButtonLayout->addWidget(OKButton);

    // The type is given outright, so the log is read as HTML whatever its file extension is.
    WebBrowser->setSource(QUrl::fromLocalFile(logFile), QTextDocument::HtmlResource);

    // Runs last, when every child widget exists. Texts set later through SetInfoMode are shown as
    // the caller passed them.
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
}

TErrorLogDialogForm::~TErrorLogDialogForm()
{
    // Another instance may be the registered one; destroying this dialog must not clear that
    // pointer.
    if (ErrorLogDialogForm == this)
        ErrorLogDialogForm = nullptr;
}

void TErrorLogDialogForm::SetInfoMode(const QString &caption, const QString &subtitle)
{
    setWindowTitle(caption);
    ATTitlePanel->SetTitle(caption);
    ATTitlePanel->SetCaption(subtitle);
    ErrorImage->hide();
    InfoImage->show();
}
