/*
 * Lets the user choose the levels, columns, format and colours of a list report, then writes it to
 * a file or previews it. The constructor builds the widgets, fills them from the settings and
 * adapts them to the view; the destructor writes the choices back. CreateReport and PreviewReport
 * both go through ProduceReport, which loads the container's selected rows, builds the report from
 * the current widget states and saves the lines. The enabled state of a check box counts as much
 * as its check: a disabled level or option is left out of the report while its check is still
 * stored. In views other than the database view, the volume count column is taken out of the list
 * and put back on saving.
 */
#include "BasicReportBaseForm.h"

#include "controls/CLVHTMLColorEdit.h"
#include "foundation/core/HelperRoutines.h"
#include "foundation/core/MessageService.h"
#include "foundation/core/RegZelvar.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/BusyCursor.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/TitlePanel.h"
#include "foundation/gui/ZvGlobal.h"
#include "mainwindow/core/ViewFields.h"
#include "mainwindow/gui/CLVContainer.h"
#include "mainwindow/gui/HtmlView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <exception>

namespace {

// Null when there is no global object; loading and saving then do nothing and the widgets keep
// their initial state.
TRegZelvar *reportSettings()
{
    return ZvGlobal() ? &ZvGlobal()->Settings() : nullptr;
}

// Tag-kind and rating names as the lists show them; the fixed English ones when
// no language file answers.
TReportNames reportNames()
{
    TReportNames names;
    // Each name starts as the fixed text and is replaced only if the lookup returns. A lookup that
    // throws costs just that one translation, and the list always has 11 entries, with the tag
    // kind as the index.
    for (int kind = 0; kind < 11; ++kind) {
        QString name = QString::fromLatin1(TagKindLongTexts[kind]);
        try {
            if (ZvGlobal())
                name = ZvGlobal()->GetTagNameText(kind);
        } catch (const std::exception &) {
        }
        names.TagKinds << name;
    }
    try {
        names.Ratings = TRatingFields().Lines();
    } catch (const std::exception &) {
        names.Ratings.clear();
    }
    // The rating names are taken as a whole or not at all: if the lookup gives 5 lines instead of
    // 6, all of them are replaced by the fixed ones, so languages are not mixed and positions do
    // not shift.
    if (names.Ratings.size() != 6) {
        names.Ratings.clear();
        for (const char *rating : RatingNameTexts)
            names.Ratings << QString::fromLatin1(rating);
    }
    return names;
}

} // namespace

TBasicReportBaseForm::TBasicReportBaseForm(QWidget *owner, int viewKind, TCLVContainer *container)
    : TDialogBaseForm(owner), m_container(container), m_databaseView(viewKind == 2)
{
    setObjectName(QStringLiteral("BasicReportBaseForm"));
    setWindowTitle(QStringLiteral("Basic Report"));
    // The default answer to SaveFileName, set before anything can call it. An accepted dialog
    // gives its first file, and the default suffix is added to a name typed without one;
    // cancelling gives an empty string.
    SaveFileName = [](QWidget *parent, const QString &title, const QString &suffix, const QString &filter) {
        QFileDialog dialog(parent, title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    buildForm();
    loadSettings();
    // Disabling the two boxes is what switches these levels off: updateExclude and ProduceReport
    // test isEnabled. Their checks stay as loaded, so saving from this view does not change the
    // choice made for the database view.
    if (!m_databaseView) {
        LibrariesCheckBox->setEnabled(false);
        VolumesCheckBox->setEnabled(false);
        // The entry is found by its caption in the current language. If the stored column order
        // has no such caption, nothing is removed and m_removedIndex stays -1.
        const QString volumes = text(1);
        for (int i = 0; i < ItemsCheckListBox->count(); ++i) {
            if (ItemsCheckListBox->item(i)->text() == volumes) {
                m_removedIndex = i;
                m_removedName = volumes;
                m_removedChecked = ItemsCheckListBox->item(i)->checkState() == Qt::Checked;
                // takeItem gives up the list's ownership, so the item has to be deleted here. Its
                // place, name and check are noted first because saveSettings needs them.
                delete ItemsCheckListBox->takeItem(i);
                break;
            }
        }
    }
    // These three run once by hand because the signals do not cover the start: setChecked does not
    // emit clicked, and a stored mode that selects neither format toggles no radio button, which
    // would leave both format panels visible.
    updateExclude();
    updateUpDown();
    updateFormatPanels();
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
}

TBasicReportBaseForm::~TBasicReportBaseForm()
{
    // The child widgets are still alive in this body and are deleted only later by the QWidget
    // destructor, so their states can be read here. Saving does not depend on how the dialog was
    // closed.
    saveSettings();
}

QString TBasicReportBaseForm::text(int id) const
{
    const std::shared_ptr<TTranslationEngine> engine = TTranslationEngine::Create();
    // 1 is the caption of the volume count column, 2 the file filter for text reports; any other
    // id gives the filter for HTML reports.
    switch (id) {
    case 1:
        return engine->GetTextDef(QStringLiteral("BasicReportBaseForm"), 1,
                                  QStringLiteral("Number Of Volumes"));
    case 2:
        return engine->GetTextDef(QStringLiteral("BasicReportBaseForm"), 2,
                                  QStringLiteral("Text files (*.txt);;All files (*)"));
    default:
        return engine->GetTextDef(QStringLiteral("BasicReportBaseForm"), 3,
                                  QStringLiteral("HTML files (*.html *.htm);;All files (*)"));
    }
}

void TBasicReportBaseForm::buildForm()
{
    ATTitlePanel->SetTitle(QStringLiteral("How should the report look?"));
    ATTitlePanel->SetCaption(QStringLiteral(
        "HTML reports have more graphic controls, but both report types have the same basic look"));

    const auto named = [](QWidget *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto *grid = new QGridLayout(ClientArea);

    auto *elements = new QGroupBox(QStringLiteral("Elements To Include In The Report"), ClientArea);
    named(elements, "ElementsGroupBox");
    auto *elementsLayout = new QVBoxLayout(elements);
    // The target is a reference to the member pointer, so one call creates the box, stores it in
    // the member, names it and places it.
    const auto checkBox = [&](QCheckBox *&target, const char *name, const char *caption, QWidget *parent,
                              QBoxLayout *layout) {
        target = new QCheckBox(QString::fromUtf8(caption), parent);
        named(target, name);
        layout->addWidget(target);
    };
    checkBox(LibrariesCheckBox, "LibrariesCheckBox", "&Libraries", elements, elementsLayout);
    checkBox(VolumesCheckBox, "VolumesCheckBox", "&Volumes", elements, elementsLayout);
    checkBox(FoldersCheckBox, "FoldersCheckBox", "&Folders", elements, elementsLayout);
    checkBox(FilenamesCheckBox, "FilenamesCheckBox", "F&ilenames", elements, elementsLayout);
    grid->addWidget(elements, 0, 0);

    auto *format = new QGroupBox(QStringLiteral("Report Format"), ClientArea);
    named(format, "FormatGroupBox");
    auto *formatLayout = new QVBoxLayout(format);
    auto *radios = new QHBoxLayout;
    TextRadioButton = new QRadioButton(QStringLiteral("Text"), format);
    named(TextRadioButton, "TextRadioButton");
    HTMLRadioButton = new QRadioButton(QStringLiteral("HTML"), format);
    named(HTMLRadioButton, "HTMLRadioButton");
    radios->addWidget(TextRadioButton);
    radios->addWidget(HTMLRadioButton);
    radios->addStretch(1);
    formatLayout->addLayout(radios);
    TextPanel = named(new QWidget(format), "TextPanel");
    auto *textLayout = new QHBoxLayout(TextPanel);
    textLayout->setContentsMargins(0, 0, 0, 0);
    auto *separatorLabel = new QLabel(QStringLiteral("&Column separator:"), TextPanel);
    named(separatorLabel, "SeparatorLabel");
    SeparatorEdit = new QLineEdit(TextPanel);
    named(SeparatorEdit, "SeparatorEdit");
    // The setting keeps one character.
    SeparatorEdit->setMaxLength(1);
    separatorLabel->setBuddy(SeparatorEdit);
    textLayout->addWidget(separatorLabel);
    textLayout->addWidget(SeparatorEdit);
    textLayout->addStretch(1);
    formatLayout->addWidget(TextPanel);
    HTMLPanel = named(new QWidget(format), "HTMLPanel");
    auto *htmlLayout = new QGridLayout(HTMLPanel);
    htmlLayout->setContentsMargins(0, 0, 0, 0);
    UseBorderCheckBox = new QCheckBox(QStringLiteral("Use border"), HTMLPanel);
    named(UseBorderCheckBox, "UseBorderCheckBox");
    htmlLayout->addWidget(UseBorderCheckBox, 0, 0, 1, 3);
    // This order is the meaning of the index in ColorButtons and ColorEdits: 0 libraries, 1
    // volumes, 2 folders, 3 file names. Loading, saving and ProduceReport rely on it. The object
    // names count from 1, so index 0 is ColorEdit1.
    const char *const colourCaptions[4] = {"Libraries background color", "Volumes background color",
                                           "Folders background color", "Filenames background color"};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromLatin1(colourCaptions[i]), HTMLPanel);
        label->setObjectName(QStringLiteral("ColorLabel%1").arg(i + 1));
        ColorButtons[std::size_t(i)] = new TColorPickerButton(HTMLPanel);
        ColorButtons[std::size_t(i)]->setObjectName(QStringLiteral("ColorButton%1").arg(i + 1));
        ColorButtons[std::size_t(i)]->setFixedSize(24, 20);
        ColorEdits[std::size_t(i)] = new TCLVHTMLColorEditEx(HTMLPanel);
        ColorEdits[std::size_t(i)]->setObjectName(QStringLiteral("ColorEdit%1").arg(i + 1));
        ColorEdits[std::size_t(i)]->SetColorButton(ColorButtons[std::size_t(i)]);
        ColorEdits[std::size_t(i)]->setMaximumWidth(90);
        htmlLayout->addWidget(label, i + 1, 0);
        htmlLayout->addWidget(ColorButtons[std::size_t(i)], i + 1, 1);
        htmlLayout->addWidget(ColorEdits[std::size_t(i)], i + 1, 2);
    }
    formatLayout->addWidget(HTMLPanel);
    formatLayout->addStretch(1);
    grid->addWidget(format, 1, 0);

    auto *options = new QGroupBox(QStringLiteral("Options"), ClientArea);
    named(options, "OptionsGroupBox");
    auto *optionsLayout = new QVBoxLayout(options);
    checkBox(ExcludeCheckBox, "ExcludeCheckBox", "E&xclude element (first) field from report", options,
             optionsLayout);
    checkBox(HeadersCheckBox, "HeadersCheckBox", "Render column headers", options, optionsLayout);
    grid->addWidget(options, 2, 0);

    auto *columns = new QGroupBox(QStringLiteral("Report Columns"), ClientArea);
    named(columns, "ColumnsGroupBox");
    auto *columnsLayout = new QGridLayout(columns);
    ItemsCheckListBox = new QListWidget(columns);
    named(ItemsCheckListBox, "ItemsCheckListBox");
    columnsLayout->addWidget(ItemsCheckListBox, 0, 0, 1, 4);
    const auto button = [&](QPushButton *&target, const char *name, const char *caption, int column) {
        target = new QPushButton(QString::fromLatin1(caption), columns);
        named(target, name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // an edit could then trigger one of them.
        target->setAutoDefault(false);
        columnsLayout->addWidget(target, 1, column);
    };
    button(AllButton, "AllButton", "All", 0);
    button(NoneButton, "NoneButton", "None", 1);
    button(UpButton, "UpButton", "Up", 2);
    button(DownButton, "DownButton", "Down", 3);
    grid->addWidget(columns, 0, 1, 3, 1);
    grid->setColumnStretch(1, 1);

    const auto bottomButton = [&](QPushButton *&target, const char *name, const char *caption) {
        target = new QPushButton(QString::fromLatin1(caption), this);
        named(target, name);
        target->setAutoDefault(false);
        ButtonLayout->addWidget(target);
    };
    bottomButton(CreateReportButton, "CreateReportButton", "Create Report");
    bottomButton(PreviewReportButton, "PreviewReportButton", "Preview Report");
    bottomButton(ExitButton, "ExitButton", "Exit");

    // clicked reacts to the user only, not to setChecked, so loading the settings does not call
    // updateExclude for every box.
    for (QCheckBox *box : {LibrariesCheckBox, VolumesCheckBox, FoldersCheckBox, FilenamesCheckBox})
        connect(box, &QCheckBox::clicked, this, &TBasicReportBaseForm::updateExclude);
    connect(ItemsCheckListBox, &QListWidget::currentRowChanged, this, &TBasicReportBaseForm::updateUpDown);
    connect(AllButton, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(NoneButton, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(UpButton, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(TextRadioButton, &QRadioButton::toggled, this, &TBasicReportBaseForm::updateFormatPanels);
    connect(HTMLRadioButton, &QRadioButton::toggled, this, &TBasicReportBaseForm::updateFormatPanels);
    connect(CreateReportButton, &QPushButton::clicked, this, &TBasicReportBaseForm::CreateReport);
    connect(PreviewReportButton, &QPushButton::clicked, this, &TBasicReportBaseForm::PreviewReport);
    // Exit rejects the dialog, yet the choices are not lost, since the destructor saves them.
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TBasicReportBaseForm::loadSettings()
{
    TRegZelvar *store = reportSettings();
    if (!store)
        return;
    LibrariesCheckBox->setChecked(store->GetBasicReportUseLibraries());
    VolumesCheckBox->setChecked(store->GetBasicReportUseVolume());
    FoldersCheckBox->setChecked(store->GetBasicReportUseFolders());
    FilenamesCheckBox->setChecked(store->GetBasicReportUseFilenames());
    ExcludeCheckBox->setChecked(store->GetBasicReportExcludeElement());

    const QString order = store->GetBasicReportFieldOrder();
    // Splitting an empty string would give one empty name and so a blank column in the list; an
    // empty setting has to give no names.
    const QStringList names = order.isEmpty() ? QStringList() : order.split(QLatin1Char(','));
    const QStringList visibility = store->GetBasicReportFieldVisibility().split(QLatin1Char(','));
    ItemsCheckListBox->clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto *item = new QListWidgetItem(names.at(i), ItemsCheckListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only an explicit "0" hides a column. With the order "A,B,C" and the visibility "1,0", A
        // is checked, B is not, and C, which has no flag, is checked.
        const bool hidden = i < visibility.size() && visibility.at(i) == QLatin1String("0");
        item->setCheckState(hidden ? Qt::Unchecked : Qt::Checked);
    }

    const quint8 mode = store->GetBasicReportMode();
    // A stored mode other than 0 or 1 checks neither button; Mode then returns None and both
    // format panels are hidden.
    TextRadioButton->setChecked(mode == 0);
    HTMLRadioButton->setChecked(mode == 1);
    UseBorderCheckBox->setChecked(store->GetBasicReportUseBorder());
    // The settings hold the colours as numbers while the edits take HTML text, hence the
    // conversion. saveSettings goes the other way with RGBColor.
    const std::array<qint32, 4> colours = {store->GetBasicReportColor1(), store->GetBasicReportColor2(),
                                           store->GetBasicReportColor3(), store->GetBasicReportColor4()};
    for (std::size_t i = 0; i < colours.size(); ++i)
        ColorEdits[i]->SetHTMLColor(
            TCLVHTMLColorEditBase::ColorToHTMLColor(TCLVHTMLColorEditBase::ColorOfRGB(colours[i])));
    SeparatorEdit->setText(store->GetBasicReportColumnSeparator());
    HeadersCheckBox->setChecked(store->GetBasicReportHeaders());
}

void TBasicReportBaseForm::saveSettings()
{
    TRegZelvar *store = reportSettings();
    if (!store)
        return;
    store->SetBasicReportUseLibraries(LibrariesCheckBox->isChecked());
    store->SetBasicReportUseVolume(VolumesCheckBox->isChecked());
    store->SetBasicReportUseFolders(FoldersCheckBox->isChecked());
    store->SetBasicReportUseFilenames(FilenamesCheckBox->isChecked());
    store->SetBasicReportExcludeElement(ExcludeCheckBox->isChecked());
    // The two lists run in parallel: entry i of one belongs to entry i of the other, which is how
    // loadSettings reads them back.
    QStringList names;
    QStringList visibility;
    for (int i = 0; i < ItemsCheckListBox->count(); ++i) {
        names << ItemsCheckListBox->item(i)->text();
        visibility << (ItemsCheckListBox->item(i)->checkState() == Qt::Checked ? QStringLiteral("1")
                                                                               : QStringLiteral("0"));
    }
    // The entry the file view hid is kept at its place for the database view.
    if (m_removedIndex >= 0) {
        // Both lists get the entry at the same index and so stay in step. If it was third of five,
        // the index is 2 and it goes back between the second and third of the four remaining,
        // however the user has reordered those. The minimum keeps the index within the list.
        const qsizetype at = std::min<qsizetype>(m_removedIndex, names.size());
        names.insert(at, m_removedName);
        visibility.insert(at, m_removedChecked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The comma is the separator loadSettings splits on, so a column name must not contain one.
    store->SetBasicReportFieldOrder(names.join(QLatin1Char(',')));
    store->SetBasicReportFieldVisibility(visibility.join(QLatin1Char(',')));
    // With neither format chosen, the stored mode is left as it was.
    if (TextRadioButton->isChecked())
        store->SetBasicReportMode(0);
    else if (HTMLRadioButton->isChecked())
        store->SetBasicReportMode(1);
    store->SetBasicReportUseBorder(UseBorderCheckBox->isChecked());
    store->SetBasicReportColor1(ColorEdits[0]->RGBColor());
    store->SetBasicReportColor2(ColorEdits[1]->RGBColor());
    store->SetBasicReportColor3(ColorEdits[2]->RGBColor());
    store->SetBasicReportColor4(ColorEdits[3]->RGBColor());
    store->SetBasicReportColumnSeparator(SeparatorEdit->text());
    store->SetBasicReportHeaders(HeadersCheckBox->isChecked());
}

void TBasicReportBaseForm::updateExclude()
{
    // Leaving out the first field is offered only when file names are the sole level. In the
    // database view, libraries and volumes must be unchecked too. Elsewhere those boxes are
    // disabled and their checks are ignored: a checked but disabled Libraries box does not stand
    // in the way.
    bool onlyFiles = !FoldersCheckBox->isChecked() && FilenamesCheckBox->isChecked();
    if (LibrariesCheckBox->isEnabled())
        onlyFiles = onlyFiles && !LibrariesCheckBox->isChecked() && !VolumesCheckBox->isChecked();
    ExcludeCheckBox->setEnabled(onlyFiles);
}

void TBasicReportBaseForm::updateUpDown()
{
    const int row = ItemsCheckListBox->currentRow();
    // Without a current row the value is -1 and both buttons go off. In a list of 4, row 3 turns
    // Down off because 3 < 3 fails, and row 0 turns Up off.
    UpButton->setEnabled(row > 0);
    DownButton->setEnabled(row >= 0 && row < ItemsCheckListBox->count() - 1);
}

void TBasicReportBaseForm::updateFormatPanels()
{
    // Switching formats toggles both buttons and so calls this twice. Both states are read afresh
    // each time, so the last call leaves the right panel showing.
    TextPanel->setVisible(TextRadioButton->isChecked());
    HTMLPanel->setVisible(HTMLRadioButton->isChecked());
}

void TBasicReportBaseForm::moveSelected(int step)
{
    const int row = ItemsCheckListBox->currentRow();
    const int target = row + step;
    // Refuses a move without a current row or past either end, so the item is never taken out
    // without a place to put it.
    if (row < 0 || target < 0 || target >= ItemsCheckListBox->count())
        return;
    // The target needs no correction for the removed row. Moving B down in A, B, C takes row 1,
    // leaving A, C, and inserting at 2 gives A, C, B.
    QListWidgetItem *item = ItemsCheckListBox->takeItem(row);
    ItemsCheckListBox->insertItem(target, item);
    ItemsCheckListBox->setCurrentRow(target);
    // Taking the item out can change the current row and run this while the list is one short, so
    // the buttons are set again for the final list.
    updateUpDown();
}

void TBasicReportBaseForm::checkAll(bool checked)
{
    for (int i = 0; i < ItemsCheckListBox->count(); ++i)
        ItemsCheckListBox->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

TReportMode TBasicReportBaseForm::Mode() const
{
    if (TextRadioButton->isChecked())
        return TReportMode::Text;
    if (HTMLRadioButton->isChecked())
        return TReportMode::HTML;
    return TReportMode::None;
}

TReportEntries TBasicReportBaseForm::Entries() const
{
    TReportEntries entries;
    // Goes by the list as shown, so the user's order becomes the column order. Unchecked entries
    // are passed on too, with their flag, while the entry removed for the file view is absent.
    for (int i = 0; i < ItemsCheckListBox->count(); ++i)
        entries.append(
            {ItemsCheckListBox->item(i)->text(), ItemsCheckListBox->item(i)->checkState() == Qt::Checked});
    return entries;
}

void TBasicReportBaseForm::LoadFromContainer(TCLVBasicReport &report, TCLVContainer &container)
{
    TListRows rows;
    const QModelIndexList nodes = container.SelectedNodes();
    rows.reserve(nodes.size());
    // Selected nodes without item data are skipped, so there can be fewer rows than nodes. The
    // pointers come from the container and are not freed here.
    for (const QModelIndex &node : nodes)
        if (const TListItemData *data = container.GetItemData(node))
            rows << data;
    TTextCompare compare;
    if (ZvGlobal())
        compare = ZvGlobal()->FileNameComparer();
    // Also covers a global object that returns an empty comparer; SortGroups is thus always given
    // a callable one.
    if (!compare)
        compare = [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b); };
    // Sorting comes second because it works on the groups of the rows just loaded.
    report.LoadRows(rows, reportNames());
    report.SortGroups(compare);
}

bool TBasicReportBaseForm::ProduceReport(const QString &fileName, TReportMode mode)
{
    QStringList lines;
    {
        // The block ends the busy cursor before the file is saved, so an error message is not
        // shown under a wait cursor.
        const TBusyCursor wait;
        // The selection is read again for every report, so a changed selection or sorting is
        // picked up. Without a container, the report is cleared rather than left with earlier
        // contents.
        if (m_container)
            LoadFromContainer(m_report, *m_container);
        else
            m_report.Clear();
        // A checked box that is disabled counts as off. Outside the database view this keeps
        // libraries and volumes out whatever was stored, and it drops the exclude option as soon
        // as another level makes it unavailable.
        m_report.BuildRows(LibrariesCheckBox->isChecked() && LibrariesCheckBox->isEnabled(),
                           VolumesCheckBox->isChecked() && VolumesCheckBox->isEnabled(),
                           FoldersCheckBox->isChecked(), FilenamesCheckBox->isChecked(), mode,
                           ExcludeCheckBox->isChecked() && ExcludeCheckBox->isEnabled(),
                           UseBorderCheckBox->isChecked(), HeadersCheckBox->isChecked());
        if (mode == TReportMode::Text) {
            // The separator, like the colours in the other branch, is set before writing so that
            // it reflects the widgets at this moment. With no format chosen neither branch runs
            // and the lines stay empty.
            m_report.SetSeparator(SeparatorEdit->text());
            m_report.WriteText(lines, Entries());
        } else if (mode == TReportMode::HTML) {
            m_report.SetLibraryColor(ColorEdits[0]->HTMLColor());
            m_report.SetVolumeColor(ColorEdits[1]->HTMLColor());
            m_report.SetFolderColor(ColorEdits[2]->HTMLColor());
            m_report.SetFileColor(ColorEdits[3]->HTMLColor());
            m_report.WriteHTML(lines, Entries());
        }
        // The built rows are dropped only after the writers have filled the lines, which are all
        // that saving needs.
        m_report.ClearRows();
    }
    QString error;
    if (!TCLVBasicReport::SaveLines(fileName, lines, error)) {
        MessageService::ShowError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), error));
        return false;
    }
    return true;
}

void TBasicReportBaseForm::CreateReport()
{
    const bool html = Mode() == TReportMode::HTML;
    // With no format chosen, the dialog offers the text suffix and filter.
    const QString file =
        SaveFileName(this, QStringLiteral("Select a filename"),
                     html ? QStringLiteral("html") : QStringLiteral("txt"), html ? text(3) : text(2));
    // An empty name means the user cancelled. The result is not needed here, since ProduceReport
    // has already shown any error.
    if (!file.isEmpty())
        ProduceReport(file, Mode());
}

void TBasicReportBaseForm::PreviewReport()
{
    const TReportMode mode = Mode();
    const QString folder = ZvGlobal() ? ZvGlobal()->GetTempFolder() : QDir::tempPath();
    QString suffix;
    if (mode == TReportMode::Text)
        suffix = QStringLiteral("txt");
    else if (mode == TReportMode::HTML)
        suffix = QStringLiteral("html");
    // mkpath also succeeds when the folder already exists, so only a real failure ends the preview
    // here.
    if (!QDir().mkpath(folder)) {
        MessageService::ShowError(
            QStringLiteral("%1: the folder cannot be made").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    // The name is fixed for each format, ~brep.txt or ~brep.html, so a new preview overwrites the
    // previous one instead of piling up files. With no format it ends in the bare dot.
    const QString file = QDir(folder).filePath(QStringLiteral("~brep.") + suffix);
    if (!ProduceReport(file, mode))
        return;
    // The window is made once and reused. The QPointer turns null if the window is destroyed, and
    // then window and view are made anew together; PreviewView is a plain pointer and is valid
    // only as long as the window is.
    if (!PreviewWindow) {
        PreviewWindow = new QDialog(this);
        PreviewWindow->setObjectName(QStringLiteral("BasicReportPreview"));
        PreviewWindow->setWindowTitle(windowTitle());
        auto *layout = new QVBoxLayout(PreviewWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        PreviewView = new THtmlView(PreviewWindow);
        layout->addWidget(PreviewView);
        PreviewWindow->resize(760, 560);
    }
    // Undoes what the last preview left in the reused view: after a text report, an HTML one would
    // otherwise keep the fixed-pitch font and the disabled wrapping.
    PreviewView->clear();
    PreviewView->setFont(QFont());
    PreviewView->setLineWrapMode(QTextEdit::WidgetWidth);
    if (mode == TReportMode::HTML) {
        PreviewView->Navigate(file);
        // The same address would not be read again.
        PreviewView->reload();
    } else {
        // Plain text keeps its columns only in a fixed-pitch font.
        QFile in(file);
        // The file was written just before, but it can still fail to open. The user is then told,
        // and the window is not shown or brought forward.
        if (!in.open(QIODevice::ReadOnly)) {
            MessageService::ShowError(
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), in.errorString()));
            return;
        }
        PreviewView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        PreviewView->setLineWrapMode(QTextEdit::NoWrap);
        PreviewView->setPlainText(QString::fromUtf8(in.readAll()));
    }
    // show does not block, so the report dialog stays usable next to the preview. raise brings
    // forward a window that was already open behind others.
    PreviewWindow->show();
    PreviewWindow->raise();
    // The keys go to the preview, Esc there closing it alone, also where no window
    // manager hands a window that opens the keyboard.
    PreviewWindow->activateWindow();
    PreviewView->setFocus();
}
