#pragma once

// The extension library's one global object: the settings store, the display
// defaults, the fixed English texts (the extension reads no language file), the
// menu pictures and the small helpers its commands share.

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class TRegZelvar;

class TZvShellExtGlobal : public QObject {
    Q_OBJECT
public:
    TZvShellExtGlobal();
    ~TZvShellExtGlobal() override;

    TRegZelvar &Settings() const { return *m_settings; }

    const QString DefaultAlbum = QStringLiteral("[Untitled Album]");
    const QString DefaultArtist = QStringLiteral("[Untitled Artist]");
    const QString DefaultGenre = QStringLiteral("[Unnamned Genre]");
    const QString DefaultVariousArtists = QStringLiteral("Various Artists");

    static void GetAddToDBString(int id, QString &text);
    static void GetAlbumViewString(int id, QString &text);
    static void GetMiscString(int id, QString &text);

    void GetTemporaryPath(QString &path) const;

    // The source scaled into maxWidth x maxHeight keeping its shape; with pad, centred
    // on a canvas of exactly that size.
    static QImage ResizePicture(const QImage &source, bool pad, int maxWidth, int maxHeight, bool useGDI);

    // The menus' 13 x 13 pictures: 0 the product mark, 1 the rating mark, 2 the action mark.
    static QList<QImage> MenuImages();

private:
    TRegZelvar *m_settings;
};

// Created on first use, freed when the library unloads.
TZvShellExtGlobal *ZvShellExtGlobal();
void FreeZvShellExtGlobal();

// The library database the main program used last ("Recent Database"); empty when none.
QString ReadRecentDatabase();

// The extension's own audio-file test: ".MP3", ".MP2", ".MP+", ".MPC", ".OGG", ".WMA".
bool IsShellAudioFile(const QString &fileName);
bool IsShellOggFile(const QString &fileName);
// The folder scan's mask.
QString ShellScanMask();
