#pragma once

// Small builders the settings pages share: each control gets its object name, so
// the form translation and the tests find it.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace SettingsWidgets {

inline QVBoxLayout *PageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 8);
    return layout;
}

// A control with its caption and object name, added to the layout when there is one.
template <typename Control>
Control *Captioned(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *control = new Control(caption, parent);
    control->setObjectName(QLatin1String(name));
    if (layout)
        layout->addWidget(control);
    return control;
}

inline QCheckBox *CheckBox(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    return Captioned<QCheckBox>(parent, layout, name, caption);
}

inline QPushButton *PushButton(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    return Captioned<QPushButton>(parent, layout, name, caption);
}

inline QRadioButton *RadioButton(QWidget *parent, QLayout *layout, QButtonGroup *group, int id,
                                 const char *name, const QString &caption)
{
    auto *button = Captioned<QRadioButton>(parent, layout, name, caption);
    if (group)
        group->addButton(button, id);
    return button;
}

inline QGroupBox *GroupBox(QWidget *parent, QLayout *layout, const char *name, const QString &title)
{
    return Captioned<QGroupBox>(parent, layout, name, title);
}

inline QLabel *Label(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    return Captioned<QLabel>(parent, layout, name, caption);
}

// A label whose text wraps at the page's width.
inline QLabel *WrappedLabel(QWidget *parent, QLayout *layout, const char *name, const QString &text)
{
    QLabel *label = Label(parent, layout, name, text);
    label->setWordWrap(true);
    return label;
}

// The checked button of a group of choices: a stored value outside the group's ids
// checks nothing (and nothing checked saves nothing).
inline void CheckChoice(QButtonGroup *group, int stored)
{
    if (QAbstractButton *button = group->button(stored))
        button->setChecked(true);
}

} // namespace SettingsWidgets
