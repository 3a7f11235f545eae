/*
 * Builds a read-only properties dialog in one go: the constructor reads the file's details, puts
 * them into labels beside translated captions and adds a Close button. Nothing is read again
 * later, so a change to the file shows only in a new dialog.
 */
#include "FilePropertiesDialog.h"

#include "foundation/core/TranslationEngine.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QString text(int id, const char *english)
{
    return TTranslationEngine::Create()->GetTextDef(QStringLiteral("File Commands"), id,
                                                    QString::fromUtf8(english));
}

QLabel *valueLabel(const QString &value, QWidget *parent)
{
    // The parent owns the label, so nobody deletes it by hand. The mouse can select the text for
    // copying.
    auto *label = new QLabel(value, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TFilePropertiesDialog::TFilePropertiesDialog(QWidget *owner, const QString &fileName) : QDialog(owner)
{
    setObjectName(QStringLiteral("FilePropertiesDialog"));
    const QFileInfo info(fileName);
    // The name goes in after translation, so a translated title must keep its %s.
    setWindowTitle(text(10, "Properties of %s").replace(QStringLiteral("%s"), info.fileName()));
    auto *form = new QFormLayout;
    NameLabel = valueLabel(info.fileName(), this);
    FolderLabel = valueLabel(info.absolutePath(), this);
    // Rounded size first, exact byte count in brackets: 1536 bytes read "1.50 KiB (1,536)" in a US
    // English locale.
    SizeLabel = valueLabel(QLocale().formattedDataSize(info.size()) +
                               QStringLiteral(" (%1)").arg(QLocale().toString(info.size())),
                           this);
    DateLabel = valueLabel(QLocale().toString(info.lastModified(), QLocale::LongFormat), this);
    PermissionsLabel = valueLabel(PermissionText(fileName), this);
    form->addRow(text(11, "Name:"), NameLabel);
    form->addRow(text(12, "Folder:"), FolderLabel);
    form->addRow(text(13, "Size:"), SizeLabel);
    form->addRow(text(14, "Modified:"), DateLabel);
    form->addRow(text(15, "Permissions:"), PermissionsLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box reports it as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString TFilePropertiesDialog::PermissionText(const QString &fileName)
{
    const QFile::Permissions p = QFileInfo(fileName).permissions();
    // The order must match the letters below, as both are read with the same index. Mode 0750
    // gives "rwxr-x---".
    const QFile::Permission bits[] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                      QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                      QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
    const char letters[] = "rwxrwxrwx";
    QString out;
    for (int i = 0; i < 9; ++i)
        out += p.testFlag(bits[i]) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return out;
}
