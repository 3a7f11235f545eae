/*
 * Builds the quick-filter bar and fits it to the width at hand. The constructor lays all parts out
 * in one row and watches the caption panel's client area; each resize of that area reaches
 * arrangeRows through eventFilter, which moves the check box and the two buttons to the second row
 * or back. The parts are public, and nothing here reacts to the field, the expression or the
 * buttons.
 */
#include "QuickFilterFrame.h"

#include "controls/CaptionPanel.h"

#include "foundation/core/TranslationEngine.h"
#include "foundation/gui/FormTranslation.h"
#include "foundation/gui/GuiHelpers.h"
#include "foundation/gui/NamedObjects.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

TQuickFilterFrame::TQuickFilterFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("QuickFilterFrame"));
    FormTranslation::MarkAsFrame(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QuickSearchFECaptionPanel = WithObjectName(new TFECaptionPanel(this), "QuickSearchFECaptionPanel");
    QuickSearchFECaptionPanel->SetCaption(QStringLiteral("Quick Filter"));
    layout->addWidget(QuickSearchFECaptionPanel);

    QWidget *client = QuickSearchFECaptionPanel->ClientArea();
    auto *rows = new QVBoxLayout(client);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    m_firstRow = new QHBoxLayout();
    m_secondRow = new QHBoxLayout();
    rows->addLayout(m_firstRow);
    rows->addLayout(m_secondRow);
    FieldLabel = WithObjectName(new QLabel(QStringLiteral("Field:"), client), "FieldLabel");
    FieldComboBox = WithObjectName(new QComboBox(client), "FieldComboBox");
    FieldComboBox->addItems(
        {QStringLiteral("<No filter>"),    QStringLiteral("Album"),      QStringLiteral("Artist"),
         QStringLiteral("Band/orchestra"), QStringLiteral("Composer"),   QStringLiteral("Conductor"),
         QStringLiteral("Copyright"),      QStringLiteral("Filename"),   QStringLiteral("Genre"),
         QStringLiteral("Lyricist"),       QStringLiteral("Media"),      QStringLiteral("Mood"),
         QStringLiteral("Path"),           QStringLiteral("Preference"), QStringLiteral("Produced"),
         QStringLiteral("Publisher"),      QStringLiteral("Rating"),     QStringLiteral("Remix"),
         QStringLiteral("Situation"),      QStringLiteral("Subtitle"),   QStringLiteral("Title")});
    FieldComboBox->setCurrentIndex(0);
    FieldLabel->setBuddy(FieldComboBox);
    ExpressionLabel = WithObjectName(new QLabel(QStringLiteral("E&xpression:"), client), "ExpressionLabel");
    FieldFilterEdit = WithObjectName(new QLineEdit(client), "FieldFilterEdit");
    // Fits the "<No filter>" entry selected above. This class does not follow later changes of the
    // field.
    FieldFilterEdit->setEnabled(false);
    ExpressionLabel->setBuddy(FieldFilterEdit);
    ExactWithCLVFlatCheckBox =
        WithObjectName(new QCheckBox(QStringLiteral("Exact Matches"), client), "ExactWithCLVFlatCheckBox");
    ApplyButton = WithObjectName(new QPushButton(QStringLiteral("Apply"), client), "ApplyButton");
    ResetButton = WithObjectName(new QPushButton(QStringLiteral("Reset"), client), "ResetButton");
    m_firstRow->addWidget(FieldLabel);
    m_firstRow->addWidget(FieldComboBox);
    m_firstRow->addWidget(ExpressionLabel);
    // The only part with a stretch factor, so the expression takes the spare width of the row.
    m_firstRow->addWidget(FieldFilterEdit, 1);
    m_firstRow->addWidget(ExactWithCLVFlatCheckBox);
    m_firstRow->addWidget(ApplyButton);
    m_firstRow->addWidget(ResetButton);
    // The client area is watched rather than the frame, because its width is what the rows have to
    // share. The parts must exist by now, as arrangeRows reads all of them.
    client->installEventFilter(this);

    // Comes after the parts are made, so that their captions are there to be translated.
    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    if (!ThemesActive())
        QuickSearchFECaptionPanel->SetCaptionColor(palette().color(QPalette::Dark));
}

bool TQuickFilterFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QuickSearchFECaptionPanel->ClientArea() && event->type() == QEvent::Resize)
        arrangeRows(static_cast<QResizeEvent *>(event)->size().width());
    // The event is only observed: passing it on lets the client area and its layout handle the
    // resize as usual.
    return QFrame::eventFilter(watched, event);
}

void TQuickFilterFrame::arrangeRows(int width)
{
    // What one row needs with room for the expression: from the parts' own sizes,
    // so that the choice does not depend on the row they are in now.
    const QList<QWidget *> fixed = {FieldLabel,  FieldComboBox, ExpressionLabel, ExactWithCLVFlatCheckBox,
                                    ApplyButton, ResetButton};
    const QMargins margins = QuickSearchFECaptionPanel->ClientArea()->layout()->contentsMargins();
    // The first row holds seven parts, these six and the expression edit, so it has six gaps, as
    // many as the list has entries. With side margins of 4 and 4, a spacing of 2 and size hints
    // adding up to 500, the sum is 8 + 150 + 12 + 500 = 670: a width of 670 keeps one row, 669
    // gives two.
    int oneRow =
        margins.left() + margins.right() + MinimumExpressionWidth + m_firstRow->spacing() * int(fixed.size());
    for (const QWidget *part : fixed)
        oneRow += part->sizeHint().width();
    const bool twoRows = width < oneRow;
    // Most resizes do not cross the limit and must not shuffle the layouts. The flag starts as
    // false, which matches the single row the constructor builds.
    if (twoRows == m_twoRows)
        return;
    m_twoRows = twoRows;
    const QList<QWidget *> moved = {ExactWithCLVFlatCheckBox, ApplyButton, ResetButton};
    // Removing a widget from a layout that does not hold it does nothing, so both rows can be
    // asked without knowing where the part is. The widgets themselves stay children of the client
    // area.
    for (QWidget *part : moved) {
        m_firstRow->removeWidget(part);
        m_secondRow->removeWidget(part);
    }
    // Only the stretch of an earlier two-row layout can be left now. takeAt gives up ownership,
    // hence the delete; without this loop every change to two rows would add another stretch.
    while (QLayoutItem *item = m_secondRow->takeAt(0))
        delete item;
    QHBoxLayout *target = twoRows ? m_secondRow : m_firstRow;
    target->addWidget(ExactWithCLVFlatCheckBox);
    // Pushes the two buttons to the right end, away from the check box. In the first row the
    // expression edit already takes the spare width.
    if (twoRows)
        target->addStretch(1);
    target->addWidget(ApplyButton);
    target->addWidget(ResetButton);
}

void TQuickFilterFrame::SetCloseAction(QAction *action)
{
    QuickSearchFECaptionPanel->SetCloseAction(action);
}
