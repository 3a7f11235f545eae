#pragma once

#include "foundation/gui/DialogBase.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TAbstractZvPlugin;

// What a plug-in query gave: kind 1 after OK (the text may be empty: nothing
// chosen, or the plug-in found nothing), kind 2 after Cancel.
struct TPluginQueryResult {
    qint32 Kind = 2;
    QString Text;
};

// "Plugin Action": which kind of data to fetch through a plug-in (album picture,
// artist picture, lyrics or biography) for the artist, album and title shown, and
// the query itself. Pictures are downloaded into the folder of "Downloaded
// Pictures Paths"; their file name is the result. A biography comes as artist
// XML, of which only the biography text is kept.
class TPluginQueryForm : public TDialogBaseForm {
    Q_OBJECT
public:
    // The enable mask has one byte per choice (byte 0 artist picture, 1 album
    // picture, 2 lyrics, 3 biography); a non-zero byte offers that choice. The
    // first offered one in the order album picture, artist picture, lyrics,
    // biography is checked. The plug-in is the plug-in manager's entry at the index.
    static TPluginQueryResult Execute(quint32 enableMask, const QString &artist, const QString &album,
                                      const QString &title, int pluginIndex);
    static TPluginQueryResult Execute(quint32 enableMask, const QString &artist, const QString &album,
                                      const QString &title, const TAbstractZvPlugin &plugin);

    explicit TPluginQueryForm(QWidget *owner = nullptr);

    QLabel *ArtistLabel = nullptr;
    QLineEdit *ArtistEdit = nullptr;
    QLabel *AlbumLabel = nullptr;
    QLineEdit *AlbumEdit = nullptr;
    QLabel *TitleLabel = nullptr;
    QLineEdit *TitleEdit = nullptr;
    QGroupBox *GrabGroupBox = nullptr;
    QRadioButton *PTAlbumRadioButton = nullptr;
    QRadioButton *PTArtistRadioButton = nullptr;
    QRadioButton *PTLyricsRadioButton = nullptr;
    QRadioButton *PTBiographyRadioButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QString picturesFolder();
    void buildForm();
    // Enables the edits (and their labels) that the checked choice needs.
    void RadioHandler();
    // The checked choice asked of the plug-in; empty when none is checked.
    QString query(const TAbstractZvPlugin &plugin) const;

    bool m_translated = false;
};
