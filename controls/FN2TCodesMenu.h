#pragma once

#include <QString>

#include <functional>

class QMenu;
class QWidget;

// The "Codes" menu of the file-name-to-tag template boxes: a "Symbols" sub-menu of
// separators and joining words, then the field placeholders. Each item shows its
// caption and, in a second column, the text it inserts (also its tool tip and
// data); choosing it hands that text to onCode.
QMenu *CreateFN2TCodesMenu(QWidget *parent, const std::function<void(const QString &code)> &onCode);
