/*
 * Builds a report page as plain strings and writes it out. Begin leaves a table cell open that End
 * closes, so the caller joins Begin, any sections or paragraphs, and End in that order before
 * handing the whole to Save. The pieces share no state.
 */
#include "ReportPage.h"

#include "platform/CheckedSaveFile.h"

#include <QDir>
#include <QFileInfo>

QString ReportPage::Begin(const QString &title)
{
    return QStringLiteral(
               "<html><head>  <title>Untitled</title>  <style type=\"text/css\">  .pgtitle{    font-family: "
               "Tahoma, "
               "Arial, Helvetica;    font-weight : ligther;    font-size : 20pt;    color: #888BA3;  }  "
               ".menycategory {    "
               "font-family: Verdana, Geneva;    font-size : 7.5pt;    font-weight : bold;    text-transform "
               ": "
               "uppercase;    text-decoration: none;    color: #656F83;  }  TD{    font-family: Tahoma, "
               "verdana;    "
               "font-size : 8pt;  }  </style></head><body>\n") +
           QStringLiteral(
               "  <table border=\"0\" width=\"100%\">  <tr><td class=\"pgtitle\">%1</td></tr>  <tr><td>\n")
               .arg(title.toHtmlEscaped());
}

QString ReportPage::Section(const QString &caption, TCounted counted, const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return QString();
    const bool one = fileNames.size() == 1;
    // The caption and count are filled in here first: "Missing" with two names under Items becomes
    // "Missing (2 items)".
    const QString countFormat =
        counted == TCounted::Files ? (one ? QStringLiteral("%1 (%2 file)") : QStringLiteral("%1 (%2 files)"))
                                   : (one ? QStringLiteral("%1 (%2 item)") : QStringLiteral("%1 (%2 items)"));
    QString items;
    for (const QString &name : fileNames)
        items += QStringLiteral("<li>") + name.toHtmlEscaped() + QStringLiteral("<br>");
    // Both values go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a file name holding "%2" would itself be taken for a marker.
    return QStringLiteral("<table border=0 width=\"100%\">\n") +
           QStringLiteral(
               "<tr><td class=\"menycategory\" bgcolor=\"#656F83\"><span style=\"font-weight: bold; "
               "color: white;\">%1</span></td></tr><tr><td><ul>%2</ul></td></tr></table><br><br>\n")
               .arg(countFormat.arg(caption.toHtmlEscaped(), QString::number(fileNames.size())), items);
}

QString ReportPage::Paragraph(const QString &caption, const QString &text)
{
    return QStringLiteral("<table border=0 width=\"100%\">\n") +
           QStringLiteral("<tr><td class=\"menycategory\" bgcolor=\"#656F83\"><span style=\"font-weight: bold; "
                          "color: white;\">%1</span></td></tr><tr><td><p>%2</p></td></tr></table><br><br>\n")
               .arg(caption.toHtmlEscaped(), text.toHtmlEscaped());
}

QString ReportPage::End()
{
    return QStringLiteral("  </td></tr></body></html>\n");
}

bool ReportPage::Save(const QString &path, const QString &page, QString &error)
{
    // The result is not looked at: without the folder the open below fails and gives the reason.
    QDir().mkpath(QFileInfo(path).absolutePath());
    CheckedSaveFile file(path);
    // The steps stop at the first failure, so commit is reached only after the page has been
    // written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(page.toUtf8()) < 0 ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
