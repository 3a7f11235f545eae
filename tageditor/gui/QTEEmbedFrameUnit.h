#pragma once

#include "tageditor/core/QuickTagApply.h"

#include <QFrame>
#include <QList>

class QComboBox;
class QGridLayout;
class QLabel;
class TCLVComboBoxEx;
class TCLVGenreEx;
class TCLVPictureComboBoxEx;
class TCLVSpinEditXP;
class TCLVTrackEx;
class TCLVXPPanel;
class TEllipsLabel;
class TImageList;
class TMP3Object;
class TStandardDatabaseDataModule;

// The field panel of the quick tag editor: the common tag fields of one file,
// each remembering the value it was loaded with. All fields start disabled; a
// loaded file enables those its type can take.
class TQTEEmbedFrame : public QFrame {
    Q_OBJECT
public:
    explicit TQTEEmbedFrame(QWidget *owner = nullptr);

    // Enables the fields by the file type code: MPEG and Musepack all, Ogg Vorbis
    // all but the lyricist and the release year, WMA none.
    void EnableFields(quint8 fileTypeCode);
    // Shows the tag's values as loaded (none modified).
    void LoadFields(const TMP3Object &tag);
    // Empty texts, no rating, years 2002, numbers 0 of 0, everything disabled.
    void ClearFields();
    void LoadValueLists(TStandardDatabaseDataModule *standard);
    // A field differs from what was loaded.
    bool IsModified() const;
    // The values as shown, with the changed ones marked.
    TQuickTagEdit Edit() const;

    // The text combos, in the order of the field table.
    QList<TCLVComboBoxEx *> Combos() const;
    TCLVComboBoxEx *Combo(TQuickTagField field) const;

    TCLVXPPanel *CLVXPPanel = nullptr;
    QLabel *TitleLabel = nullptr;
    TEllipsLabel *FilenameLabel = nullptr;
    TCLVComboBoxEx *ArtistCombobox = nullptr;
    TCLVComboBoxEx *FeatArtistComboBox = nullptr;
    TCLVComboBoxEx *TitleComboBox = nullptr;
    TCLVComboBoxEx *SubTitleComboBox = nullptr;
    TCLVComboBoxEx *RemixComboBox = nullptr;
    TCLVComboBoxEx *AlbumComboBox = nullptr;
    TCLVComboBoxEx *CommentComboBox = nullptr;
    TCLVComboBoxEx *LyricistComboBox = nullptr;
    TCLVGenreEx *Genre = nullptr;
    TCLVComboBoxEx *MoodCLVComboBoxEx = nullptr;
    TCLVComboBoxEx *PreferenceCLVComboBoxEx = nullptr;
    TCLVComboBoxEx *SituationCLVComboBoxEx = nullptr;
    TCLVComboBoxEx *TempoCLVComboBoxEx = nullptr;
    TCLVPictureComboBoxEx *RatingComboBox = nullptr;
    TImageList *RatingImageList = nullptr;
    TCLVSpinEditXP *RecYearSpinEdit = nullptr;
    TCLVSpinEditXP *RelYearSpinEdit = nullptr;
    TCLVTrackEx *TrackCLVTrackEx = nullptr;
    TCLVTrackEx *CDCLVTrackEx = nullptr;

private:
    struct TComboField {
        TQuickTagField Field;
        TCLVComboBoxEx *Combo;
    };
    TCLVComboBoxEx *addCombo(TQuickTagField field, const char *name, const char *labelName,
                             const QString &caption);
    TCLVSpinEditXP *addYear(const char *name, const char *labelName, const QString &caption);
    TCLVTrackEx *addTrack(const char *name, const QString &caption);
    void addRow(QWidget *label, QWidget *field, Qt::Alignment fieldAlignment = {});
    static void fitToPanel(QComboBox *combo);
    void fillRatings();
    void setEnabled(bool all, bool oggTakes);

    QList<TComboField> m_combos;
    QGridLayout *m_grid = nullptr;
};
