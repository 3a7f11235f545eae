#pragma once

#include "foundation/core/EventManagerUnit.h"

#include <QImage>
#include <QWidget>

class QLabel;

// The splash window of the start-up: the splash picture with the progress texts
// (event 39, or set straight into StatusLabel) written on it. When it is created
// it saves the picture's top strip as "spl.dat" in the data folder, which the
// about box animates. One at a time (Instance).
class TSplashForm : public QWidget, public IEventListener {
    Q_OBJECT
public:
    static constexpr int StripWidth = 400;
    static constexpr int StripHeight = 112;

    // A "spl.dat" that cannot be written is logged; the splash shows all the same.
    explicit TSplashForm(QWidget *owner = nullptr);
    ~TSplashForm() override;

    static TSplashForm *Instance();
    // The 400 x 300 splash picture of the program's pictures.
    static QImage SplashPicture();
    // The data folder's "spl.dat".
    static QString StripFile();
    // Saves the top 400 x 112 pixels of the picture as a 24-bit bitmap file; false, with
    // the file and the reason in *why, when that fails.
    [[nodiscard]] static bool WriteStrip(const QImage &picture, const QString &fileName, QString *why = nullptr);

    QString GetListenerName() const override { return m_listenerName; }
    void HandleEvent(quint8 event, QObject *sender) override;

    QLabel *Image1 = nullptr;
    QLabel *StatusLabel = nullptr;

private:
    QString m_listenerName;
};
