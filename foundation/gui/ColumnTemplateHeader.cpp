/*
 * Moves column layouts between a template file and a tree's header. Loading rebuilds the model's
 * columns behind one fixed column at logical index 0, and can fill a menu with one checkable item
 * per template column. Each section carries its column id in the header's tooltip role, and saving
 * reads the ids back from there, so that role must stay intact between the two. Saving writes the
 * visible columns in the order shown on screen, then places the hidden ones by their logical
 * index.
 */
#include "ColumnTemplateHeader.h"

#include "foundation/core/ColumnTemplate.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

#include <vector>

namespace {

struct TemplateColumn {
    QString id;
    QString displayName;
    int width = 0;
    bool visible = false;
};

QString headerId(const QAbstractItemModel *model, int section)
{
    return model->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString();
}

// The fixed first column keeps its place: a drag that moves it, or moves another
// column in front of it, is put back.
void keepMixColumnFirst(QHeaderView *header)
{
    // The property marks a header that already has the handler, so building columns again on the
    // same tree does not connect it twice.
    if (header->property("zvMixGuard").toBool())
        return;
    header->setProperty("zvMixGuard", true);
    QObject::connect(header, &QHeaderView::sectionMoved, header, [header](int, int, int) {
        const QAbstractItemModel *model = header->model();
        if (!model || model->columnCount() == 0 || headerId(model, 0) != QLatin1String(FixedMixColumnId))
            return;
        // moveSection emits sectionMoved again, but by then column 0 is at visual index 0 and the
        // nested call stops here.
        if (header->visualIndex(0) != 0)
            header->moveSection(header->visualIndex(0), 0);
    });
}

int savedWidth(QHeaderView *header, int section)
{
    if (!header->isSectionHidden(section))
        return header->sectionSize(section);
    // A hidden section reports no size; showing it brings back the size it had.
    header->showSection(section);
    const int width = header->sectionSize(section);
    header->hideSection(section);
    return width;
}

} // namespace

QString BuildColumnsFromTemplate(QTreeView *tree, const QString &fileName, QMenu *columnMenu,
                                 const TColumnMenuClick &onClick)
{
    // Everything is read before the tree changes, so a bad file leaves it as it was.
    const TColumnTranslator translator;
    const TXMLColumnsTemplateType columnsTemplate = LoadColumnsTemplate(fileName);
    const QString description = columnsTemplate.Description();
    std::vector<TemplateColumn> columns;
    for (int i = 0; i < columnsTemplate.Count(); ++i) {
        const TXMLColumnType node = columnsTemplate.Column(i);
        columns.push_back({node.Name(), node.Displayname(), node.Width(), node.Visible() == 1});
    }

    if (columnMenu)
        columnMenu->clear();

    QAbstractItemModel *model = tree->model();
    if (!model) {
        // A view does not take ownership of the model set on it, so the new one is parented to the
        // tree.
        model = new QStandardItemModel(tree);
        tree->setModel(model);
    }
    QHeaderView *header = tree->header();
    if (model->columnCount() > 0)
        model->removeColumns(0, model->columnCount());
    // One section more than the template has, for the fixed column: template column i becomes
    // section i + 1.
    model->insertColumns(0, int(columns.size()) + 1);
    if (model->columnCount() != int(columns.size()) + 1)
        throw EColumnTemplateError(QStringLiteral("The list cannot take the columns of %1").arg(fileName));
    header->setStretchLastSection(false);
    // The style's minimum would widen the fixed 20-pixel column.
    header->setMinimumSectionSize(qMin(header->minimumSectionSize(), 20));
    header->setSectionsMovable(true);
    // Makes visual order equal logical order, so that the template's order is also the order on
    // screen. A visual order of 2, 0, 1 becomes 0, 2, 1 and then 0, 1, 2.
    for (int logical = 0; logical < model->columnCount(); ++logical) {
        if (header->visualIndex(logical) != logical)
            header->moveSection(header->visualIndex(logical), logical);
    }

    model->setHeaderData(0, Qt::Horizontal, QString(), Qt::DisplayRole);
    model->setHeaderData(0, Qt::Horizontal, QString::fromLatin1(FixedMixColumnId), Qt::ToolTipRole);
    header->setSectionHidden(0, false);
    header->resizeSection(0, 20);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    keepMixColumnFirst(header);

    for (int i = 0; i < int(columns.size()); ++i) {
        const TemplateColumn &column = columns[i];
        const int section = i + 1;
        model->setHeaderData(section, Qt::Horizontal, translator.GetDisplayName(column.id), Qt::DisplayRole);
        model->setHeaderData(section, Qt::Horizontal, column.id, Qt::ToolTipRole);
        int width = column.width;
        QHeaderView::ResizeMode mode = QHeaderView::Interactive;
        // The rating column ignores the width in the file, and the user cannot resize it.
        if (column.id == QLatin1String("cn_rating")) {
            width = 80;
            mode = QHeaderView::Fixed;
        }
        if (column.id == QLatin1String("cn_track"))
            model->setHeaderData(section, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter),
                                 Qt::TextAlignmentRole);
        // The section is sized while shown; hiding it afterwards makes the header remember that
        // width, which savedWidth later recovers.
        header->setSectionHidden(section, false);
        header->setSectionResizeMode(section, mode);
        header->resizeSection(section, width);
        header->setSectionHidden(section, !column.visible);
    }

    if (columnMenu) {
        for (const TemplateColumn &column : columns) {
            QAction *item = columnMenu->addAction(column.displayName);
            item->setCheckable(true);
            item->setChecked(column.visible);
            item->setData(column.id);
            // The action is the connection's context and the lambda holds its own copy of onClick,
            // so the handler lasts as long as the menu item.
            if (onClick)
                QObject::connect(item, &QAction::triggered, item, [onClick, item] { onClick(item); });
        }
    }
    return description;
}

void SaveColumnsTemplate(QTreeView *tree, const QString &fileName, int kind, const QString &description)
{
    TXMLColumnsTemplateType columnsTemplate = NewColumnsTemplate();
    if (const QString id = ColumnsTemplateKindId(kind); !id.isEmpty())
        columnsTemplate.SetId(id);
    columnsTemplate.SetDescription(description);
    columnsTemplate.SetVersion(CurrentColumnsTemplateVersion());

    const QAbstractItemModel *model = tree->model();
    QHeaderView *header = tree->header();
    // Without a model the count is 0, so the file gets its description and version but no columns.
    const int count = model ? model->columnCount() : 0;
    // A section without an id could not be recognised on loading, and each load adds the fixed
    // column itself, so neither is written.
    auto skipped = [&](int section) {
        const QString id = headerId(model, section);
        return id.isEmpty() || id == QLatin1String(FixedMixColumnId);
    };
    auto fill = [&](TXMLColumnType column, int section, int visible) {
        column.SetName(headerId(model, section));
        column.SetDisplayname(model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString());
        column.SetWidth(savedWidth(header, section));
        column.SetVisible(visible);
    };

    for (int visual = 0; visual < count; ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section) || skipped(section))
            continue;
        fill(columnsTemplate.Add(), section, 1);
    }
    for (int section = 0; section < count; ++section) {
        if (!header->isSectionHidden(section) || skipped(section))
            continue;
        const int written = columnsTemplate.Count();
        // Insert never gets a position beyond the number of columns already written: with 2
        // written, section 2 goes to Insert(2), whereas section 5 is appended.
        fill(section <= written ? columnsTemplate.Insert(section) : columnsTemplate.Add(), section, 0);
    }

    WriteColumnsTemplate(columnsTemplate, fileName);
}
