#pragma once

// Small builders the settings pages share: each control gets its object name, so
// the form translation and the tests find it.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace SettingsWidgets {

inline QVBoxLayout *PageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 8, 12, 8);
    return layout;
}

inline QCheckBox *CheckBox(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    if (layout)
        layout->addWidget(box);
    return box;
}

inline QRadioButton *RadioButton(QWidget *parent, QLayout *layout, QButtonGroup *group, int id,
                                 const char *name, const QString &caption)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    if (layout)
        layout->addWidget(button);
    if (group)
        group->addButton(button, id);
    return button;
}

inline QGroupBox *GroupBox(QWidget *parent, QLayout *layout, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    if (layout)
        layout->addWidget(box);
    return box;
}

inline QLabel *Label(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    if (layout)
        layout->addWidget(label);
    return label;
}

// A stored choice outside the group's ids checks nothing.
inline void CheckChoice(QButtonGroup *group, int stored)
{
    if (QAbstractButton *button = group->button(stored))
        button->setChecked(true);
}

} // namespace SettingsWidgets
