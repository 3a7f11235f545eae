#include "CLVGenreEx.h"

#include "CLVGenre.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

TCLVGenreEx::TCLVGenreEx(QWidget *parent) : TCLVPanel(parent), m_disabledColor(ClvOffColor())
{
    resize(609, 120);

    m_nameLabel = new QLabel(QStringLiteral("&Genre"), this);
    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    m_nameLabel->setGeometry(0, 0, 81, 21);
    m_nameLabel->hide();

    const TGenreChoiceParts parts = MakeGenreChoiceParts(this, 64, 526);
    m_standardRadio = parts.standardRadio;
    m_customRadio = parts.customRadio;
    m_categoryCombo = parts.categoryCombo;
    m_subGenreCombo = parts.subGenreCombo;
    m_customCombo = parts.customCombo;
    for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo})
        AnchorRight(combo, true);
    m_nameLabel->setBuddy(m_categoryCombo);

    m_lockBox = CreateLockBox();
    m_lockBox->setObjectName(QStringLiteral("LockCheck"));
    m_lockBox->setGeometry(0, 0, 60, 21);
    m_lockBox->setText(QStringLiteral("&Genre"));

    connect(m_categoryCombo, &QComboBox::currentIndexChanged, this, &TCLVGenreEx::CategoryChange);
    connect(m_subGenreCombo, &QComboBox::currentIndexChanged, this, &TCLVGenreEx::SubGenreChange);
    connect(m_customCombo, &QComboBox::currentTextChanged, this, &TCLVGenreEx::CustomChange);
    connect(m_customRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            CustomRadioClick();
    });
    connect(m_standardRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            StandardRadioClick();
    });
    connect(m_lockBox, &QCheckBox::toggled, this, &TCLVGenreEx::LockBoxClick);
    m_customCombo->installEventFilter(this);
    m_customCombo->lineEdit()->installEventFilter(this);
    FitLockBox(m_lockBox, nullptr);
    FitCaptions();
    SetPanelCaption(QString());
}

int TCLVGenreEx::EffectiveSubControlsLeft() const
{
    const QWidget *caption = m_checkBoxVisible ? static_cast<const QWidget *>(m_lockBox) : m_nameLabel;
    return qMax(m_subControlsLeft, caption->x() + caption->width() + 2);
}

void TCLVGenreEx::FitCaptions()
{
    TCLVPanel::FitCaptions();
    ClvFitCaption(m_nameLabel, 0);
    FitGenreRadios(this);
    if (m_standardRadio->x() != EffectiveSubControlsLeft())
        PlaceSubControls(true);
}

void TCLVGenreEx::PlaceSubControls(bool keepRightEdges)
{
    const int left = EffectiveSubControlsLeft();
    for (QWidget *part : {static_cast<QWidget *>(m_standardRadio), static_cast<QWidget *>(m_customRadio)})
        part->move(left, part->y());
    for (QComboBox *combo : {m_categoryCombo, m_subGenreCombo, m_customCombo}) {
        const int right = keepRightEdges ? combo->x() + combo->width() : width();
        combo->setGeometry(left, combo->y(), qMax(0, right - left), combo->height());
        UpdateAnchor(combo);
    }
}

bool TCLVGenreEx::Locked() const
{
    return m_lockBox->isChecked();
}

void TCLVGenreEx::SetLocked(bool value)
{
    m_lockBox->setChecked(value);
}

QString TCLVGenreEx::Category() const
{
    return m_categoryCombo->currentText();
}

void TCLVGenreEx::SetCheckBoxVisible(bool value)
{
    m_checkBoxVisible = value;
    m_lockBox->setVisible(value);
    m_nameLabel->setVisible(!value);
    FitCaptions();
}

void TCLVGenreEx::SetSubControlsLeft(int value)
{
    m_subControlsLeft = value;
    PlaceSubControls(false);
    SetPanelCaption(QString());
}

QColor TCLVGenreEx::CheckColor() const
{
    return ClvCheckColor(m_lockBox);
}

void TCLVGenreEx::SetCheckColor(const QColor &colour)
{
    for (QWidget *part : {static_cast<QWidget *>(m_lockBox), static_cast<QWidget *>(m_standardRadio),
                          static_cast<QWidget *>(m_customRadio)})
        ClvSetCheckColor(part, colour);
}

void TCLVGenreEx::SetCustomItems(const QStringList &items)
{
    SetGenreComboItems(m_customCombo, items);
}

void TCLVGenreEx::SetRadioCaptions(const QString &standard, const QString &custom)
{
    m_standardRadio->setText(standard);
    m_customRadio->setText(custom);
    FitCaptions();
}

void TCLVGenreEx::SelectCategory(int index)
{
    SelectGenreItem(m_categoryCombo, index);
}

void TCLVGenreEx::SelectSubGenre(int index)
{
    SelectGenreItem(m_subGenreCombo, index);
}

void TCLVGenreEx::SetCustomText(const QString &text)
{
    SetGenreComboText(m_customCombo, text);
}

void TCLVGenreEx::SetStandardPart(bool enabled, QColor colour)
{
    // A switched-off field stays read-only whatever its choice or lock.
    if (!m_cEnabled) {
        enabled = false;
        colour = m_disabledColor;
    }
    m_categoryCombo->setEnabled(enabled);
    m_subGenreCombo->setEnabled(enabled);
    ClvPaintEditor(m_categoryCombo, colour);
    ClvPaintEditor(m_subGenreCombo, colour);
}

void TCLVGenreEx::SetCustomPart(bool enabled, QColor colour)
{
    if (!m_cEnabled) {
        enabled = false;
        colour = m_disabledColor;
    }
    m_customCombo->setEnabled(enabled);
    ClvPaintEditor(m_customCombo, colour);
}

void TCLVGenreEx::FillSubGenres()
{
    FillSubGenreCombo(m_categoryCombo, m_subGenreCombo);
}

void TCLVGenreEx::CategoryChange()
{
    FillSubGenres();
    m_state = m_categoryCombo->currentIndex() != m_loadedCategory;
}

void TCLVGenreEx::SubGenreChange()
{
    m_state = m_subGenreCombo->currentIndex() != m_loadedSubGenre;
}

void TCLVGenreEx::CustomChange()
{
    m_state = m_customCombo->currentText() != m_loadedCustomText;
}

void TCLVGenreEx::CustomRadioClick()
{
    SetStandardPart(false, m_disabledColor);
    if (Locked())
        SetCustomPart(false, ClvLockedColor());
    else
        SetCustomPart(true, ClvWindowColor());
    m_state = m_loadedIsCustom ? false : m_customCombo->currentText() != m_loadedCustomText;
}

void TCLVGenreEx::StandardRadioClick()
{
    if (Locked())
        SetStandardPart(false, ClvLockedColor());
    else
        SetStandardPart(true, ClvWindowColor());
    SetCustomPart(false, m_disabledColor);
    m_state = m_loadedIsCustom || m_categoryCombo->currentIndex() != m_loadedCategory ||
              m_subGenreCombo->currentIndex() != m_loadedSubGenre;
}

void TCLVGenreEx::LockBoxClick()
{
    const bool locked = Locked();
    const QColor colour = locked ? ClvLockedColor() : ClvWindowColor();
    if (m_standardRadio->isChecked())
        SetStandardPart(!locked, colour);
    else
        SetCustomPart(!locked, colour);
}

void TCLVGenreEx::ChooseCustom(const QString &text)
{
    m_customRadio->setChecked(true);
    SetCustomText(text);
}

void TCLVGenreEx::LoadGenre(const QString &text)
{
    if (Locked()) {
        m_state = true;
        return;
    }
    QString category, sub;
    const bool split = SplitGenreText(text, category, sub);
    const int categoryIndex = FindGenreItem(m_categoryCombo, category);
    auto loadCustom = [&] {
        ChooseCustom(text);
        m_loadedIsCustom = true;
        m_loadedCustomText = text;
        m_loadedCategory = -1;
        m_loadedSubGenre = -1;
    };
    if (categoryIndex < 0) {
        loadCustom();
    } else {
        SelectCategory(categoryIndex);
        FillSubGenres();
        if (split) {
            const int subIndex = FindGenreItem(m_subGenreCombo, sub);
            if (subIndex < 0) {
                loadCustom();
                m_state = false;
                return;
            }
            SelectSubGenre(subIndex);
        }
        m_standardRadio->setChecked(true);
        m_loadedIsCustom = false;
        m_loadedCustomText.clear();
        m_loadedCategory = categoryIndex;
        // What is shown: the empty first entry of a category from the table.
        m_loadedSubGenre = m_subGenreCombo->currentIndex();
    }
    m_state = false;
}

QString TCLVGenreEx::GetGenreText() const
{
    if (m_customRadio->isChecked())
        return m_customCombo->currentText();
    QString text = m_categoryCombo->currentText();
    const QString sub = m_subGenreCombo->currentText();
    if (!sub.isEmpty())
        text += QStringLiteral(", ") + sub;
    return text;
}

void TCLVGenreEx::SetGenreText(const QString &text)
{
    QString category, sub;
    const bool split = SplitGenreText(text, category, sub);
    const int categoryIndex = FindGenreItem(m_categoryCombo, category);
    if (categoryIndex < 0) {
        ChooseCustom(text);
    } else {
        SelectCategory(categoryIndex);
        FillSubGenres();
        m_standardRadio->setChecked(true);
        if (split) {
            const int subIndex = FindGenreItem(m_subGenreCombo, sub);
            if (subIndex >= 0)
                SelectSubGenre(subIndex);
            else
                ChooseCustom(text);
        }
    }
    // A changed sub-genre alone is a change too.
    if (m_customRadio->isChecked())
        m_state = m_customCombo->currentText() != m_loadedCustomText;
    else
        m_state = m_loadedIsCustom || m_categoryCombo->currentIndex() != m_loadedCategory ||
                  m_subGenreCombo->currentIndex() != m_loadedSubGenre;
}

void TCLVGenreEx::SetcEnabled(bool value)
{
    m_cEnabled = value;
    if (!value) {
        SetStandardPart(false, m_disabledColor);
        SetCustomPart(false, m_disabledColor);
        m_standardRadio->setEnabled(false);
        m_customRadio->setEnabled(false);
        m_lockBox->setEnabled(false);
        return;
    }
    m_standardRadio->setEnabled(true);
    m_customRadio->setEnabled(true);
    m_lockBox->setEnabled(true);
    const bool locked = Locked();
    if (m_standardRadio->isChecked()) {
        SetStandardPart(!locked, locked ? ClvLockedColor() : ClvWindowColor());
        SetCustomPart(false, m_disabledColor);
    } else {
        SetStandardPart(false, m_disabledColor);
        SetCustomPart(!locked, locked ? ClvLockedColor() : ClvWindowColor());
    }
}

void TCLVGenreEx::EditExit()
{
    emit OnEditExit();
}

bool TCLVGenreEx::eventFilter(QObject *watched, QEvent *event)
{
    if (IsGenreComboExit(m_customCombo, watched, event))
        EditExit();
    return TCLVPanel::eventFilter(watched, event);
}
