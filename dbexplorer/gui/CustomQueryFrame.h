#pragma once

#include "dbexplorer/core/SQLManager.h"
#include "mainwindow/gui/SubViewFrame.h"

#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TCollapsibleSection;
class TStandardDatabaseDataModule;
class TZelvarDataModule;

// The advanced search of the search sub-view: one control group per library field
// in five collapsible sections, each text with "Equals"/"Is not", each number with
// an operator (a second value for "between"). It keeps its own query builder,
// fills the builder's slots from the controls whenever a statement or a template
// is needed, and puts a loaded template back into the controls. Enter in any of
// its controls runs SearchAction. The library and volume lists follow the
// library events.
class TCustomQueryFrame : public TSubViewFrame {
    Q_OBJECT
public:
    // Index of "between" in the operator lists.
    static constexpr int BetweenIndex = 7;

    explicit TCustomQueryFrame(QWidget *parent = nullptr);

    void GetStatusText(int itemCount, QString &text) override;
    void HandleEvent(quint8 event, QObject *sender) override;

    // The builder's flags, combinator and slots from the controls.
    void FillConditions(bool exact, bool mixed);
    // Statements with the frame's own flags; throw EQueryValueError.
    TSqlStatement BuildDetailSQL();
    TSqlStatement BuildSubtrackSQL();
    // Writes the controls' query as a template; the file's full name. Throws
    // EQueryTemplateError.
    QString SaveTemplate(const QString &folder, const QString &name, bool mixed, bool exact);
    // Asks for a stored query and loads it; false when none was loaded.
    bool LoadTemplate();
    // Loads the template file into the builder and the controls; false (reported)
    // when it cannot be read, which leaves the controls as they are.
    bool LoadTemplateFile(const QString &fileName);
    // Every control back to its start value, then the slots from them.
    void ClearConditions();
    // The library list (an empty entry, then the library names), no volumes, and
    // the genre list.
    void FillLists();

    TSQLManager &Manager() { return m_manager; }
    // Data modules of the library lists; the program's when none are set.
    void SetDataModules(TZelvarDataModule *library, TStandardDatabaseDataModule *standard);

    QString BetweenText;
    bool ExactFlag = false;
    bool MixedFlag = false;
    QAction *SearchAction = nullptr;
    QString Combinator = QStringLiteral("AND");

    TCollapsibleSection *RecordingPanel;
    TCollapsibleSection *CategoriesPanel;
    TCollapsibleSection *FilePanel;
    TCollapsibleSection *OriginalPanel;
    TCollapsibleSection *FilterrmPanel;
    QLabel *SimpleModeLabel;

    QComboBox *CollectionComboBox, *LibExprComboBox, *AliasComboBox, *VolExprComboBox;
    QLineEdit *ArtistEdit, *FeatArtistEdit, *TitleEdit, *SubtitleEdit, *RemixEdit, *AlbumEdit, *PublisherEdit,
        *BandEdit, *CommentEdit, *LanguageEdit, *SeriesEdit, *ComposerEdit, *LyricistEdit;
    QComboBox *ArtistExprComboBox, *FarExprComboBox, *TitleExprComboBox, *SubtitleExprComboBox,
        *RemixExprComboBox, *AlbumExprComboBox, *PublisherExprComboBox, *BandExprComboBox,
        *CommentExprComboBox, *LanguageOPComboBox, *SeriesOPComboBox, *ComposerExprComboBox,
        *LyricistExprComboBox;
    QSpinBox *RecYearSpinEdit, *RecYearSpinEdit2, *RelYearSpinEdit, *RelYearSpinEdit2;
    QComboBox *RecYearOPComboBox, *RelYearOPComboBox;
    QComboBox *RatingComboBox, *RatingComboBox2, *RatingOpComboBox;
    QLineEdit *BPMMaskEdit, *BPMMaskEdit2;
    QComboBox *BPMOPComboBox;
    QComboBox *GenreComboBox, *GenreExprComboBox;
    QLineEdit *MoodEdit, *PreferenceEdit, *SituationEdit, *TempoEdit;
    QComboBox *MoodExprComboBox, *PreferenceExprComboBox, *SituationExprComboBox, *TempoExprComboBox;
    QLineEdit *PathEdit, *FilenameEdit;
    QComboBox *PathExprComboBox, *FilenameExprComboBox;
    QSpinBox *BRSpinEdit, *BRSpinEdit2, *FreqSpinEdit, *FreqSpinEdit2;
    QComboBox *BROpComboBox, *FreqOPComboBox;
    QLineEdit *LengthMaskEdit, *LengthMaskEdit2;
    QComboBox *LengthOPComboBox;
    QSpinBox *FileSizeSpinEdit, *FileSizeSpinEdit2;
    QComboBox *FileSizeOPComboBox, *FileSizeSizeComboBox;
    QComboBox *QualityComboBox, *QualityComboBox2, *QualityOPComboBox;
    QComboBox *ReleaseTypeComboBox, *ReleaseTypeComboBox2, *ReleaseTypeOpComboBox;
    QRadioButton *VBRRadioButton, *CBRRadioButton, *AnyRadioButton;
    QLineEdit *OrgArtistEdit, *OrgTitleEdit, *OrgLyricistEdit;
    QComboBox *OrgArtExprComboBox, *OrgTitleExprComboBox, *OrgLyricistExprComboBox;
    QSpinBox *OrgYearSpinEdit, *OrgYearSpinEdit2;
    QComboBox *OrgYearOPComboBox;

signals:
    void SimpleModeClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TextRow {
        TSQLManager::Slot slot;
        QWidget *edit; // a line edit or a combo box with its text
        QComboBox *expr;
    };
    struct NumberRow {
        TSQLManager::Slot slot;
        QWidget *first; // spin edit, mask edit or list (by item index)
        QWidget *second;
        QComboBox *op;
    };

    void buildControls();
    void InitLists();
    void operatorChanged(const NumberRow &row);
    void putSlotsIntoControls();
    void libraryChanged();
    TZelvarDataModule *library() const;
    TStandardDatabaseDataModule *standard() const;
    static QString controlValue(QWidget *control);
    static void setControlValue(QWidget *control, const QString &value);

    TSQLManager m_manager;
    QList<TextRow> m_textRows;
    QList<NumberRow> m_numberRows;
    TZelvarDataModule *m_library = nullptr;
    TStandardDatabaseDataModule *m_standard = nullptr;
};
