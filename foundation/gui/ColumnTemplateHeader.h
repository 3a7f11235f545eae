#pragma once

#include "foundation/core/ColumnTemplate.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QTreeView;

// A list's header columns built from a column template, and written back to one.

using TColumnMenuClick = std::function<void(QAction *item)>;

// Replaces the tree's header columns with the fixed "cn_mix" column and the
// template's columns; returns the template's description. The tree's model must
// accept column removal, insertion and header data (QStandardItemModel does).
// Each header section carries its column id as tool tip (Qt::ToolTipRole), the
// hint of the column from then on. With a menu, one checkable item per column.
// Throws EColumnTemplateError, or EETE when the language file lacks a caption.
QString BuildColumnsFromTemplate(QTreeView *tree, const QString &fileName, QMenu *columnMenu = nullptr,
                                 const TColumnMenuClick &onClick = {});

// The visible columns in their shown order, then the hidden ones, under the id of
// the kind (ColumnsTemplateKindId). Throws EColumnTemplateError when the file
// cannot be written.
void SaveColumnsTemplate(QTreeView *tree, const QString &fileName, int kind, const QString &description);
