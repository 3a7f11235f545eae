#include "FormTranslation.h"

#include "foundation/core/TranslationEngine.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace {

const char kFrameProperty[] = "zvFrame";

bool setNamedProperty(QObject *o, const char *name, const QString &value)
{
    const int index = o->metaObject()->indexOfProperty(name);
    if (index < 0 || !o->metaObject()->property(index).isWritable())
        return false;
    return o->setProperty(name, value);
}

// The component's visible text: its caption, label or title.
void setCaption(QObject *o, const QString &text)
{
    if (auto *w = qobject_cast<QLabel *>(o))
        w->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(text);
    else if (auto *e = qobject_cast<QLineEdit *>(o))
        e->setText(text);
    else if (auto *a = qobject_cast<QAction *>(o))
        a->setText(text);
    else if (auto *m = qobject_cast<QMenu *>(o))
        m->setTitle(text);
    else if (!setNamedProperty(o, "caption", text) && !setNamedProperty(o, "text", text)) {
        if (auto *win = qobject_cast<QWidget *>(o); win && win->isWindow())
            win->setWindowTitle(text);
    }
}

void setHint(QObject *o, const QString &hint)
{
    if (auto *w = qobject_cast<QWidget *>(o))
        w->setToolTip(hint);
    else if (auto *a = qobject_cast<QAction *>(o))
        a->setToolTip(hint);
}

void setEditText(QObject *o, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(o))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(o))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(o))
        t->setPlainText(text);
    else if (auto *c = qobject_cast<QComboBox *>(o)) {
        if (c->isEditable())
            c->setEditText(text);
    } else
        setNamedProperty(o, "text", text);
}

void setTabCaption(QObject *page, const QString &caption, const QString &hint)
{
    auto *w = qobject_cast<QWidget *>(page);
    for (QObject *p = page ? page->parent() : nullptr; w && p; p = p->parent()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p)) {
            const int i = tabs->indexOf(w);
            if (i >= 0) {
                tabs->setTabText(i, caption);
                tabs->setTabToolTip(i, hint);
                return;
            }
        }
    }
    setCaption(page, caption);
    setHint(page, hint);
}

// Items of lists and combo boxes; renaming in place keeps selection and check marks.
void setItems(QObject *o, const QStringList &lines)
{
    if (auto *c = qobject_cast<QComboBox *>(o)) {
        if (c->count() == lines.size()) {
            for (int i = 0; i < lines.size(); ++i)
                c->setItemText(i, lines[i]);
        } else {
            const int current = c->currentIndex();
            const QString edit = c->currentText();
            c->clear();
            c->addItems(lines);
            c->setCurrentIndex(current < lines.size() ? current : -1);
            if (c->isEditable())
                c->setEditText(edit);
        }
    } else if (auto *l = qobject_cast<QListWidget *>(o)) {
        if (l->count() == lines.size()) {
            for (int i = 0; i < lines.size(); ++i)
                l->item(i)->setText(lines[i]);
        } else {
            l->clear();
            l->addItems(lines);
        }
    }
}

void setLines(QObject *o, const QStringList &lines)
{
    const QString text = lines.join(QLatin1Char('\n'));
    if (auto *p = qobject_cast<QPlainTextEdit *>(o))
        p->setPlainText(text);
    else if (auto *t = qobject_cast<QTextEdit *>(o))
        t->setPlainText(text);
}

// Column captions; lines beyond the last column are ignored.
void setColumnCaptions(QObject *o, const QStringList &lines)
{
    QAbstractItemModel *model = nullptr;
    if (auto *view = qobject_cast<QAbstractItemView *>(o))
        model = view->model();
    if (!model)
        return;
    const int columns = model->columnCount();
    for (int i = 0; i < lines.size() && i < columns; ++i)
        model->setHeaderData(i, Qt::Horizontal, lines[i], Qt::DisplayRole);
}

void setLockCaption(QObject *o, const QString &caption)
{
    if (setNamedProperty(o, "lockCaption", caption))
        return;
    if (auto *box = o->findChild<QCheckBox *>())
        box->setText(caption);
}

// "Text files|*.txt|All files|*.*" to the file dialog's own filter list.
QStringList fileDialogFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return out;
}

void setDialog(QObject *o, const QString &title, const QString &filter)
{
    if (auto *d = qobject_cast<QFileDialog *>(o)) {
        d->setWindowTitle(title);
        d->setNameFilters(fileDialogFilters(filter));
    } else if (auto *w = qobject_cast<QWidget *>(o)) {
        w->setWindowTitle(title);
    }
}

void apply(QObject *o, const TControlItem &item)
{
    const bool bound = FormTranslation::HasAction(o);
    switch (item.ControlType) {
    case TDefinedType::dtUnknown:
        return;
    case TDefinedType::dtTabSheet:
        setTabCaption(o, item.Caption, item.Hint);
        return;
    case TDefinedType::dtLabel:
    case TDefinedType::dtXPSectionLabel:
    case TDefinedType::dtPanel:
    case TDefinedType::dtGroupBox:
    case TDefinedType::dtFECaptionPanel:
    case TDefinedType::dtAction:
        setCaption(o, item.Caption);
        setHint(o, item.Hint);
        return;
    case TDefinedType::dtCheckBox:
    case TDefinedType::dtButton:
    case TDefinedType::dtRadioButton:
    case TDefinedType::dtMenuItem:
    case TDefinedType::dtSpeedButton:
    case TDefinedType::dtToolButton:
    case TDefinedType::dtXPHoverLabel:
    case TDefinedType::dtPJMenuSpeedButton:
    case TDefinedType::dtCLVBitButton:
        if (!bound) {
            setCaption(o, item.Caption);
            setHint(o, item.Hint);
        }
        return;
    case TDefinedType::dtATTitlePanel:
        setCaption(o, item.Caption);
        setHint(o, item.Hint);
        setNamedProperty(o, "title", item.Title);
        return;
    case TDefinedType::dtEdit:
        setEditText(o, item.Text);
        setHint(o, item.Hint);
        return;
    case TDefinedType::dtComboBox:
        setItems(o, SplitItemLines(item.Items));
        setEditText(o, item.Text);
        setHint(o, item.Hint);
        return;
    case TDefinedType::dtListBox:
    case TDefinedType::dtCheckListBox:
        setItems(o, SplitItemLines(item.Items));
        return;
    case TDefinedType::dtDIBImage:
        if (!bound)
            setHint(o, item.Hint);
        return;
    case TDefinedType::dtImage:
        setHint(o, item.Hint);
        return;
    case TDefinedType::dtOpenDialog:
    case TDefinedType::dtSaveDialog:
        setDialog(o, item.Title, item.Hint);
        return;
    case TDefinedType::dtMemo:
        setHint(o, item.Hint);
        setLines(o, SplitItemLines(item.Items));
        return;
    case TDefinedType::dtCLVCombo:
    case TDefinedType::dtCLVSpeedButtonEdit:
        setLockCaption(o, item.Caption);
        setHint(o, item.Hint);
        return;
    case TDefinedType::dtVirtualDrawTree:
    case TDefinedType::dtVirtualStringTree:
    case TDefinedType::dtListView:
        setColumnCaptions(o, SplitItemLines(item.Items));
        return;
    }
}

// Components of a section: everything below the root down to nested frames and
// separate forms (dialogs, main windows), which carry their own sections. Menus
// and floating tool windows are windows too but belong to the form.
bool endsSection(const QObject *o)
{
    if (FormTranslation::IsFrame(o))
        return true;
    return qobject_cast<const QDialog *>(o) || qobject_cast<const QMainWindow *>(o);
}

template <typename Visit> void walk(QObject *parent, Visit &visit)
{
    for (QObject *child : parent->children()) {
        visit(child);
        if (!endsSection(child))
            walk(child, visit);
    }
}

enum class Scope { Form, Frame, Actions };

void translate(const TTranslationEngine &engine, QObject *root, Scope scope)
{
    if (!root || !engine.IsLoaded())
        return;
    const TFormItem *form = engine.Manager().FindForm(root->objectName());
    if (!form)
        return;
    if (scope == Scope::Form) {
        if (auto *w = qobject_cast<QWidget *>(root))
            w->setWindowTitle(form->Caption);
    }
    QHash<QString, const TControlItem *> byName;
    for (const TControlItem &c : form->ControlsCollection) {
        if (!byName.contains(c.ControlName))
            byName.insert(c.ControlName, &c);
    }
    auto visit = [&](QObject *o) {
        const QString name = o->objectName();
        if (name.isEmpty())
            return;
        const TControlItem *item = byName.value(name);
        if (!item)
            return;
        if (scope == Scope::Actions && item->ControlType != TDefinedType::dtAction)
            return;
        apply(o, *item);
    };
    walk(root, visit);
}

} // namespace

void FormTranslation::TranslateForm(const TTranslationEngine &engine, QWidget *form)
{
    translate(engine, form, Scope::Form);
}

void FormTranslation::TranslateFrame(const TTranslationEngine &engine, QWidget *frame)
{
    translate(engine, frame, Scope::Frame);
}

void FormTranslation::TranslateActions(const TTranslationEngine &engine, QObject *module)
{
    translate(engine, module, Scope::Actions);
}

void FormTranslation::MarkAsFrame(QWidget *widget)
{
    if (widget)
        widget->setProperty(kFrameProperty, true);
}

bool FormTranslation::IsFrame(const QObject *object)
{
    return object && object->property(kFrameProperty).toBool();
}

bool FormTranslation::HasAction(const QObject *component)
{
    if (!component)
        return false;
    if (auto *tool = qobject_cast<const QToolButton *>(component); tool && tool->defaultAction())
        return true;
    const QVariant bound = component->property("action");
    return bound.isValid() && qobject_cast<QAction *>(bound.value<QObject *>()) != nullptr;
}
