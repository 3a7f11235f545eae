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

namespace {

} // namespace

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
    auto *row = new QHBoxLayout(client);
    row->setContentsMargins(4, 2, 4, 2);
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
    FieldFilterEdit->setEnabled(false);
    ExpressionLabel->setBuddy(FieldFilterEdit);
    ExactWithCLVFlatCheckBox =
        WithObjectName(new QCheckBox(QStringLiteral("Exact Matches"), client), "ExactWithCLVFlatCheckBox");
    ApplyButton = WithObjectName(new QPushButton(QStringLiteral("Apply"), client), "ApplyButton");
    ResetButton = WithObjectName(new QPushButton(QStringLiteral("Reset"), client), "ResetButton");
    row->addWidget(FieldLabel);
    row->addWidget(FieldComboBox);
    row->addWidget(ExpressionLabel);
    row->addWidget(FieldFilterEdit, 1);
    row->addWidget(ExactWithCLVFlatCheckBox);
    row->addWidget(ApplyButton);
    row->addWidget(ResetButton);

    FormTranslation::TranslateFrame(*TTranslationEngine::Create(), this);
    if (!ThemesActive())
        QuickSearchFECaptionPanel->SetCaptionColor(palette().color(QPalette::Dark));
}

void TQuickFilterFrame::SetCloseAction(QAction *action)
{
    QuickSearchFECaptionPanel->SetCloseAction(action);
}
