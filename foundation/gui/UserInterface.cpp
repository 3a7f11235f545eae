/*
 * Picks the dialogs' fonts once per shared instance and hands them to labels according to their
 * "Tag" property. Create keeps just a weak reference, so the fonts are chosen anew when a caller
 * asks after the last holder has gone.
 */
#include "UserInterface.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

std::shared_ptr<TUserInterface> TUserInterface::Create()
{
    static std::weak_ptr<TUserInterface> shared;
    if (auto existing = shared.lock())
        return existing;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<TUserInterface> created(new TUserInterface());
    shared = created;
    return created;
}

TUserInterface::TUserInterface()
{
    const QStringList installed = QFontDatabase::families();
    const std::pair<const char *, int> candidates[] = {
        {"Trebuchet MS", 16}, {"Arial Narrow", 18}, {"Tahoma", 16}, {"Verdana", 16}};
    // The fallback is set first and replaced by the first match: with just Tahoma and Verdana
    // installed, the header becomes Tahoma 16.
    m_header = QFont(QStringLiteral("Arial"), 18);
    for (const auto &[family, points] : candidates) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) {
            m_header = QFont(QLatin1String(family), points);
            break;
        }
    }
    m_whiteBold = QFont(QStringLiteral("Verdana"), 9, QFont::Bold);
    m_message = QApplication::font("QMessageBox");
}

void TUserInterface::ApplyFonts(QWidget *formOrFrame) const
{
    if (!formOrFrame)
        return;
    const QList<QLabel *> labels = formOrFrame->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        bool ok = false;
        const int tag = label->property("Tag").toInt(&ok);
        // A label without the property, or with one that is no number, keeps its font.
        if (!ok)
            continue;
        switch (tag) {
        case 1:
            label->setFont(m_header);
            break;
        case 2: {
            label->setFont(m_whiteBold);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(palette);
            break;
        }
        case 3:
            label->setFont(m_message);
            break;
        case 4: {
            // A copy is made bold, so the shared message font stays as it is for tag 3.
            QFont bold = m_message;
            bold.setBold(true);
            label->setFont(bold);
            break;
        }
        default:
            break;
        }
    }
}
