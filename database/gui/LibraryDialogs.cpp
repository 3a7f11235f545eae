/*
 * Holds the helpers that the library and volume dialogs build on: access to the open library
 * module, pictures, buttons, the choice of owner window and the rules for names. The name rules
 * build on one another: EnteredName trims, SameName compares trimmed names, IsNewName rejects
 * empty and known ones, and EnableOKForNewName ties that verdict to an OK button. Connect hands
 * the dialogs and the question to the library module as callbacks, so that module needs no window
 * code of its own.
 */
#include "LibraryDialogs.h"

#include "DatabaseGuiContext.h"
#include "NewCollectionToolBaseForm.h"
#include "NewVolumeDialogForm.h"

#include "controls/ImageList.h"
#include "database/core/DataModuleZelvar.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/DialogBase.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace LibraryDialogs {

void Connect(TLibraryServices &services)
{
    // A cancelled dialog is reported as an empty name. The callbacks capture nothing, so they may
    // outlive this call.
    services.NewLibraryDialog = [] {
        QString name;
        return ExecuteNewLibraryDialog(name) ? name : QString();
    };
    services.NewVolumeDialog = [](int libraryId) {
        QString name;
        return ExecuteNewVolumeDialog(libraryId, name) ? name : QString();
    };
    services.AskYesNo = [](const QString &question) { return AskYesNo(DialogOwner(), question); };
}

TZelvarDataModule &Module()
{
    TZelvarDataModule *module = DatabaseGuiContext().Main;
    if (!module)
        throw EDatabaseError(QStringLiteral("The library database is not open."));
    return *module;
}

TImageList *CreateImageList(QObject *owner)
{
    auto *list = new TImageList(16, 16, owner);
    QStyle *style = QApplication::style();
    const auto add = [list, style](const char *themeName, QStyle::StandardPixmap fallback) {
        // The style's own icon stands in where the icon theme lacks the name, so no position in
        // the list is skipped.
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(themeName), style->standardIcon(fallback));
        list->Add(icon.pixmap(16, 16).toImage());
    };
    const auto addVolumes = [&add] {
        add("drive-harddisk", QStyle::SP_DriveHDIcon);
        add("media-optical", QStyle::SP_DriveCDIcon);
        add("drive-removable-media", QStyle::SP_DriveFDIcon);
    };
    // The order of these calls fixes the indexes: volumes at 0 to 2, the folders at 3 and 4,
    // volumes again at 5 to 7. Volume picture 1 is therefore also found at 5 + 1 = 6.
    addVolumes();
    add("folder", QStyle::SP_DirClosedIcon);
    add("folder-open", QStyle::SP_DirOpenIcon);
    addVolumes();
    return list;
}

// Caption i gets picture i, so the captions must come in the order hard disc, compact disc,
// removable media. In a box that was empty, the item's index is then also the volume's icon index.
void AddVolumeIconItems(QComboBox *box, const QStringList &captions)
{
    TImageList *images = CreateImageList(box);
    for (int i = 0; i < captions.size(); ++i)
        box->addItem(QIcon(QPixmap::fromImage(images->Image(i))), captions.at(i));
}

QWidget *DialogOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // Null when no window of the program is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

void AddOKCancelButtons(TDialogBaseForm *form, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), form);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), form);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    form->ButtonLayout->addWidget(ok);
    form->ButtonLayout->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
}

QLabel *NewLabel(QWidget *parent, const char *objectName, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

void TranslateKeepingTitle(TDialogBaseForm *form)
{
    const QString title = form->ATTitlePanel->Title();
    FormTranslation::TranslateForm(*TTranslationEngine::Create(), form);
    form->ATTitlePanel->SetTitle(title);
}

QString EnteredName(const QString &text)
{
    return text.trimmed();
}

bool SameName(const QString &a, const QString &b)
{
    // Folding keeps the length, so trimmed names of different sizes cannot match, and the loop
    // below may index both by the same i.
    const QString left = EnteredName(a);
    const QString right = EnteredName(b);
    if (left.size() != right.size())
        return false;
    // Only A to Z are folded: 'R' (82) becomes 'r' (114), so "ROCK " equals "rock". An accented
    // capital stays as it is, which a general case-insensitive compare would not respect.
    const auto fold = [](QChar c) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
    };
    for (qsizetype i = 0; i < left.size(); ++i)
        if (fold(left.at(i)) != fold(right.at(i)))
            return false;
    return true;
}

bool IsNewName(const QString &text, const QStringList &names)
{
    if (EnteredName(text).isEmpty())
        return false;
    // With an empty list every name that is not blank counts as new.
    return std::none_of(names.begin(), names.end(),
                        [&text](const QString &name) { return SameName(name, text); });
}

bool IsNewName(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return IsNewName(box->currentText(), items);
}

void EnableOKForNewName(QLineEdit *edit, QPushButton *ok, const QStringList &otherNames)
{
    // The names are captured by value, so the caller's list may go once this returns.
    const auto update = [edit, ok, otherNames] { ok->setEnabled(IsNewName(edit->text(), otherNames)); };
    // One connection: a second call replaces the names.
    QObject::disconnect(edit, &QLineEdit::textChanged, ok, nullptr);
    // The button is the connection's context, which lets the disconnect above find it and ends it
    // when the button is destroyed.
    QObject::connect(edit, &QLineEdit::textChanged, ok, update);
    // Run once by hand, so OK is right before the first keystroke.
    update();
}

bool AskYesNo(QWidget *parent, const QString &text)
{
    // Tested before the box is built, since a widget cannot be made without a QApplication.
    if (qEnvironmentVariable("ZV_NO_MESSAGE_BOXES") == QLatin1String("1") ||
        !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zelvar 2"), MessageService::DisplayText(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Both questions delete data: Enter must not say Yes by accident.
    box.setDefaultButton(QMessageBox::No);
    // Closing the box by other means than Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}

} // namespace LibraryDialogs
