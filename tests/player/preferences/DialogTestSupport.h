#pragma once

// Driving the player's modal dialogs from a test, and skins that list with their texts.

#include "player/mainform/MainFormSupport.h"
#include "player/skins/SkinTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace dialogtest {

// An open window the player translates when the language changes.
class TranslatableProbe : public QWidget {
    Q_OBJECT
public:
    int Translations = 0;
    Q_INVOKABLE void Translate() { ++Translations; }
};

// Runs act on the first modal dialog of type Dialog once one is open (the caller
// then opens it and blocks in its event loop). A dialog that never opens fails
// the test instead of hanging it.
template <typename Dialog> void whenModal(std::function<void(Dialog &)> act)
{
    auto *timer = new QTimer();
    auto *waited = new QElapsedTimer();
    waited->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            act(*dialog);
            // A failed step must not leave the test waiting in the dialog's loop.
            if (::testing::Test::HasFailure() && dialog->isVisible())
                static_cast<QDialog *>(dialog)->reject();
            return;
        }
        if (waited->hasExpired(20000)) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    timer->start();
}

// A skin that the window can wear, with the list's four texts and, when asked, a
// preview picture.
inline QString writeListedSkin(const QString &file, const QString &name, const QString &author,
                               const QString &comment, const QString &url, bool preview)
{
    QList<skintest::Member> members = {
        {QStringLiteral("index.xml"),
         QStringLiteral("<?xml version=\"1.0\"?>\n<skin name=\"%1\" author=\"%2\" comment=\"%3\" url=\"%4\" "
                        "transparent-color=\"#00FF00\" width=\"120\" height=\"60\"><controls>"
                        "<control name=\"positionbar\" x=\"10\" y=\"30\" w=\"100\" h=\"8\" visible=\"yes\"/>"
                        "<control name=\"volumebar\" x=\"10\" y=\"45\" w=\"60\" h=\"6\" visible=\"yes\"/>"
                        "</controls></skin>")
             .arg(name, author, comment, url)
             .toUtf8()},
        {QStringLiteral("main_mask.bmp"), skintest::bmp(skintest::picture(QSize(120, 60), Qt::black))},
        {QStringLiteral("main_PositionBarButton.bmp"),
         skintest::bmp(skintest::picture(QSize(4, 8), Qt::white))},
        {QStringLiteral("main_VolumeBarButton.bmp"),
         skintest::bmp(skintest::picture(QSize(4, 6), Qt::white))},
    };
    if (preview)
        members.append(
            {QStringLiteral("preview.bmp"), skintest::bmp(skintest::picture(QSize(100, 75), Qt::red))});
    EXPECT_TRUE(skintest::writeZip(file, members));
    return file;
}

} // namespace dialogtest
