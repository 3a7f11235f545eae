#pragma once

#include "platform/ComponentStream.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// The in-memory model of one language file (.etf): form sections with their
// components' captions, and numbered texts by category. The file is this model
// as a component stream behind a resource header.

enum class TDefinedType : int {
    dtUnknown = 0,
    dtTabSheet,
    dtLabel,
    dtCheckBox,
    dtButton,
    dtATTitlePanel,
    dtXPSectionLabel,
    dtEdit,
    dtComboBox,
    dtAction,
    dtPanel,
    dtRadioButton,
    dtMenuItem,
    dtGroupBox,
    dtSpeedButton,
    dtToolButton,
    dtListBox,
    dtDIBImage,
    dtImage,
    dtFECaptionPanel,
    dtOpenDialog,
    dtSaveDialog,
    dtCheckListBox,
    dtMemo,
    dtXPHoverLabel,
    dtCLVCombo,
    dtCLVSpeedButtonEdit,
    dtVirtualDrawTree,
    dtVirtualStringTree,
    dtListView,
    dtPJMenuSpeedButton,
    dtCLVBitButton,
};

constexpr int kDefinedTypeCount = 32;

// The identifier of a kind as stored in the file ("dtLabel"), and back; false for an unknown name.
QString DefinedTypeName(TDefinedType type);
bool DefinedTypeFromName(const QString &name, TDefinedType *type);
// The class each kind is meant for, "-" for dtUnknown; for tools that produce language files.
const std::array<const char *, kDefinedTypeCount> &DefinedTypeClassNames();

struct TControlItem {
    QString ControlName;
    TDefinedType ControlType = TDefinedType::dtUnknown;
    QString Caption;
    QString Text;
    QString Title;
    QString Items; // lines separated by CR LF
    QString Action;
    QString Hint;
    bool operator==(const TControlItem &) const = default;
};

struct TFormItem {
    std::vector<TControlItem> ControlsCollection;
    QString Filename;
    QString FormName;
    QString Caption;
    bool operator==(const TFormItem &) const = default;
};

struct TCStringItem {
    std::int32_t ID = 0;
    QString TextString;
    bool operator==(const TCStringItem &) const = default;
};

struct TCategoryItem {
    std::vector<TCStringItem> StringsCollection;
    QString Category;
    bool operator==(const TCategoryItem &) const = default;
};

class TTranslationManager {
public:
    std::vector<TFormItem> FormsCollection;
    std::vector<TCategoryItem> CategoriesCollection;
    QString Language;
    QString ProjectName;

    bool operator==(const TTranslationManager &) const = default;

    // Reads over the current content: a collection with items replaces the old
    // one, an empty one keeps it, absent strings keep their values. Throws
    // ComponentStream::Error on a malformed stream or an unknown property; this
    // object is then left unchanged.
    void ReadFrom(const ComponentStream::Component &root);
    void LoadFromFile(const QString &path);
    void LoadFromBytes(QByteArrayView fileBytes);

    ComponentStream::Component ToComponent() const;
    QByteArray SaveToBytes() const;
    void SaveToFile(const QString &path) const; // atomic; throws ComponentStream::Error

    const TFormItem *FindForm(const QString &formName) const;
    const TCategoryItem *FindCategory(const QString &category) const;
};

// Splits an Items text into its lines (CR LF, LF or CR between them).
QStringList SplitItemLines(const QString &items);
