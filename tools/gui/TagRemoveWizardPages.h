#pragma once

#include "foundation/gui/AbstractWizard.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

// What the tag-remove wizard's pages ask of their wizard (the owner): the
// template page's mode and where Back and Next lead from each field page, by
// the kinds ticked on the tag-kind page.
class ITagRemoveWizardForm {
public:
    virtual ~ITagRemoveWizardForm() = default;
    virtual quint8 GetTemplateMode() const = 0;
    virtual int GetNextAfterID31() const = 0;
    virtual int GetPreviousBeforeID32() const = 0;
    virtual int GetNextAfterID32() const = 0;
    virtual int GetPreviousBeforeLyrics3() const = 0;
    virtual int GetNextAfterLyrics3() const = 0;
    virtual int GetPreviousBeforeOgg() const = 0;
};

// The tag-kind page: remove every tag, or only the ticked kinds.
class TTagRemoveSelectFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    explicit TTagRemoveSelectFrame(QWidget *wizard);

    bool RemoveAll() const;
    void SetRemoveAll(bool removeAll);
    // Kind 0 ID3v1, 1 ID3v2, 2 Lyrics3, 3 Ogg.
    QCheckBox *KindBox(int kind) const;
    bool KindTicked(int kind) const;
    // The boxes only for the specific choice; Next captioned Finish for remove-all.
    void ApplyChoice();

    int GetPreviousPageIndex() override { return 1; }
    // Remove-all finishes; else the first ticked kind's page; none ticked: page 0.
    int GetNextPageIndex() override;

    QRadioButton *AllTagsRadioButton = nullptr;
    QRadioButton *SpecificTagsRadioButton = nullptr;
    QCheckBox *ID31CheckBox = nullptr;
    QCheckBox *ID32CheckBox = nullptr;
    QCheckBox *L32CheckBox = nullptr;
    QCheckBox *OggCheckBox = nullptr;
    QLabel *HelpLabel = nullptr;
};

// A field page: the kind removed whole ("All"), or only the ticked lines.
class TTagRemoveFieldsPageFrame : public TAbstractWizardPageFrame {
    Q_OBJECT
public:
    TTagRemoveFieldsPageFrame(QWidget *wizard, quint8 kind, const QString &name);

    quint8 Kind() const { return m_kind; }
    bool Whole() const;
    void SetWhole(bool whole);
    void ClearLines();
    void AddLine(const QString &text, bool ticked);
    int LineCount() const;
    QString LineText(int index) const;
    bool LineTicked(int index) const;
    void SetLineTicked(int index, bool ticked);
    void TickAll(bool ticked);

    int GetPreviousPageIndex() override;
    int GetNextPageIndex() override;

    QRadioButton *AllRadioButton = nullptr;
    QRadioButton *SpecifiedRadioButton = nullptr;
    QListWidget *FieldsListBox = nullptr;
    QPushButton *AllButton = nullptr;
    QPushButton *NoneButton = nullptr;

private:
    void applyChoice();
    ITagRemoveWizardForm *form() const;

    quint8 m_kind;
};

class TTagRemoveID31WizardPageFrame : public TTagRemoveFieldsPageFrame {
    Q_OBJECT
public:
    explicit TTagRemoveID31WizardPageFrame(QWidget *wizard)
        : TTagRemoveFieldsPageFrame(wizard, 0, QStringLiteral("TagRemoveID31WizardPageFrame"))
    {
    }
};

class TTagRemoveID32WizardPageFrame : public TTagRemoveFieldsPageFrame {
    Q_OBJECT
public:
    explicit TTagRemoveID32WizardPageFrame(QWidget *wizard)
        : TTagRemoveFieldsPageFrame(wizard, 1, QStringLiteral("TagRemoveID32WizardPageFrame"))
    {
    }
};

class TTagRemoveL32WizardPageFrame : public TTagRemoveFieldsPageFrame {
    Q_OBJECT
public:
    explicit TTagRemoveL32WizardPageFrame(QWidget *wizard)
        : TTagRemoveFieldsPageFrame(wizard, 2, QStringLiteral("TagRemoveL32WizardPageFrame"))
    {
    }
};

class TTagRemoveOggWizardPageFrame : public TTagRemoveFieldsPageFrame {
    Q_OBJECT
public:
    explicit TTagRemoveOggWizardPageFrame(QWidget *wizard)
        : TTagRemoveFieldsPageFrame(wizard, 3, QStringLiteral("TagRemoveOggWizardPageFrame"))
    {
    }
};
