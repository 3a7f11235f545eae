#pragma once

class QObject;
class QWidget;
class TTranslationEngine;

// The active language file applied to forms, frames and action modules by
// component name (objectName). Nothing changes while no file is loaded or the file
// has no section for the root.
namespace FormTranslation {

// A widget marked as a frame (MarkAsFrame) or a dialog or main window inside the
// form is itself translated but its contents are not: they belong to its own section.
void TranslateForm(const TTranslationEngine &engine, QWidget *form);
void TranslateFrame(const TTranslationEngine &engine, QWidget *frame);
// Only the components the file lists as actions.
void TranslateActions(const TTranslationEngine &engine, QObject *module);

void MarkAsFrame(QWidget *widget);
bool IsFrame(const QObject *object);
// A button "bound to an action" keeps the action's translation: a tool button
// with a default action, or any component whose "action" property holds one.
bool HasAction(const QObject *component);

} // namespace FormTranslation
