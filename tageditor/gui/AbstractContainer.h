#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class TAbstractCLVGenre;
class TCLVCombo;
class TCLVEdit;
class TCLVMemo;
class TCLVSpeedButtonEdit;
class TCLVSpeedButtonMaskEdit;
class TCLVSpeedButtonSpin;
class TCLVTrack;
class TEllipsLabel;

// The field containers of the tag editor's edit page: every built field is one
// control wrapped in a container that answers the same four questions whatever
// the control is. They own nothing; the page owns the controls.
class TAbstractContainer {
public:
    // The control kinds.
    enum : quint8 {
        KindCombo = 0,
        KindYear = 2,
        KindMask = 3,
        KindNumberPair = 4,
        KindBPM = 6,
        KindPictures = 7,
        KindGenre = 9,
        KindMemo = 10,
        KindFileData = 11,
        KindURL = 12,
        KindPeopleList = 13,
    };

    explicit TAbstractContainer(quint8 kind) : Kind(kind) {}
    virtual ~TAbstractContainer() = default;
    TAbstractContainer(const TAbstractContainer &) = delete;
    TAbstractContainer &operator=(const TAbstractContainer &) = delete;

    virtual bool IsLocked() const = 0;
    virtual bool IsModified() const = 0;
    virtual void GetText(QString &text) const = 0;
    virtual bool IsSaveChecked() const = 0;

    QString Text() const
    {
        QString text;
        GetText(text);
        return text;
    }

    quint8 Kind;
    // Pictures have none; file data has its panel.
    QPointer<QWidget> Control;
    QString DisplayName;
    QString Code;
};

class TComboBoxContainer : public TAbstractContainer {
public:
    TComboBoxContainer() : TAbstractContainer(KindCombo) {}
    TCLVCombo *Combo() const;
    bool IsLocked() const override;
    bool IsModified() const override;
    void GetText(QString &text) const override;
    bool IsSaveChecked() const override { return false; }
    int GetItemIndex() const;
};

class TSpinContainer : public TAbstractContainer {
public:
    TSpinContainer() : TAbstractContainer(KindYear) {}
    TCLVSpeedButtonSpin *Spin() const;
    bool IsLocked() const override;
    bool IsModified() const override;
    void GetText(QString &text) const override;
    bool IsSaveChecked() const override;
    bool IsEmpty() const;
};

class TMaskEditContainer : public TAbstractContainer {
public:
    TMaskEditContainer() : TAbstractContainer(KindMask) {}
    TCLVSpeedButtonMaskEdit *MaskEdit() const;
    bool IsLocked() const override;
    bool IsModified() const override;
    void GetText(QString &text) const override { text.clear(); }
    bool IsSaveChecked() const override;

protected:
    explicit TMaskEditContainer(quint8 kind) : TAbstractContainer(kind) {}
};

class TBPMContainerEx : public TMaskEditContainer {
public:
    TBPMContainerEx() : TMaskEditContainer(KindBPM) {}
    // The shown text with its separator, or empty when the save toggle is up or
    // the value is zero.
    void GetText(QString &text) const override;

    QPointer<QAbstractButton> GetBPMButton;
    QPointer<QAbstractButton> MenuButton;
};

class TTrackContainer : public TAbstractContainer {
public:
    TTrackContainer() : TAbstractContainer(KindNumberPair) {}
    TCLVTrack *Track() const;
    // Locked when either number is.
    bool IsLocked() const override;
    bool IsModified() const override;
    void GetText(QString &text) const override { text.clear(); }
    bool IsSaveChecked() const override;
    int GetCurrent() const;
    int GetTotal() const;
};

class TGenreContainer : public TAbstractContainer {
public:
    TGenreContainer() : TAbstractContainer(KindGenre) {}
    TAbstractCLVGenre *Genre() const;
    bool IsLocked() const override;
    bool IsModified() const override;
    void GetText(QString &text) const override;
    bool IsSaveChecked() const override { return false; }
};

class TMemoContainer : public TAbstractContainer {
public:
    TMemoContainer() : TAbstractContainer(KindMemo) {}
    TCLVMemo *Memo() const;
    bool IsLocked() const override;
    // The text differs from the one it was loaded with.
    bool IsModified() const override;
    void GetText(QString &text) const override;
    bool IsSaveChecked() const override { return false; }

    // Load, Save, Get, Add and Del; the last two none for the biography.
    std::array<QPointer<QAbstractButton>, 5> Buttons;
};

class TPictureContainer : public TAbstractContainer {
public:
    TPictureContainer() : TAbstractContainer(KindPictures) {}
    bool IsLocked() const override { return false; }
    bool IsModified() const override;
    void GetText(QString &text) const override { text.clear(); }
    bool IsSaveChecked() const override { return false; }

    void SetModified(bool value) { PicturesChanged = value; }
    // The first of the three whose component name contains the text.
    TCLVEdit *FindDescriptionEdit(const QString &text) const;
    QLabel *FindImage(const QString &text) const;
    QCheckBox *FindKeepBox(const QString &text) const;

    bool PicturesChanged = false;
    // Front, back, other.
    std::array<QPointer<TCLVEdit>, 3> DescriptionEdits;
    std::array<QPointer<QLabel>, 3> Images;
    std::array<QPointer<QCheckBox>, 3> KeepBoxes;
};

class TStaticContainer : public TAbstractContainer {
public:
    TStaticContainer() : TAbstractContainer(KindFileData) {}
    bool IsLocked() const override { return false; }
    bool IsModified() const override { return false; }
    void GetText(QString &text) const override { text.clear(); }
    bool IsSaveChecked() const override { return false; }

    std::array<QPointer<TEllipsLabel>, 6> ValueLabels;
};

// URL and people-list fields.
class TWEBContainer : public TAbstractContainer {
public:
    TWEBContainer() : TAbstractContainer(KindURL) {}
    TCLVSpeedButtonEdit *Edit() const;
    bool IsLocked() const override;
    bool IsModified() const override;
    void GetText(QString &text) const override;
    bool IsSaveChecked() const override;

protected:
    explicit TWEBContainer(quint8 kind) : TAbstractContainer(kind) {}
};

class TIPLContainer : public TWEBContainer {
public:
    TIPLContainer() : TWEBContainer(KindPeopleList) {}
};

// The container's text added to its control's list when missing.
void AddComboTextToItems(const TComboBoxContainer &container);
void AddGenreTextToItems(const TGenreContainer &container);
