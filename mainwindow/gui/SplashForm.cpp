/*
 * Shows the start-up progress as text over a picture in a frameless window. The constructor loads
 * the picture, writes its top strip to a file and registers the window as an event listener; from
 * then on progress events arrive in HandleEvent, which updates the label. The destructor ends the
 * registration under the same generated name.
 */
#include "SplashForm.h"

#include "foundation/gui/StartupManager.h"

#include "platform/AppFolders.h"
#include "platform/LoggerUnit.h"

#include "platform/CheckedSaveFile.h"
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QUuid>

namespace {

TSplashForm *g_splashInstance = nullptr;

const QColor kBackground(15, 48, 99);

} // namespace

TSplashForm::TSplashForm(QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint),
      m_listenerName(QUuid::createUuid().toString())
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(400, 300);
    const QImage picture = SplashPicture();
    // The strip only feeds the about box's animation: the start goes on without it.
    if (QString why; !WriteStrip(picture, StripFile(), &why))
        Log(why, LogLevel::Error);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 400, 300);
    Image1->setPixmap(QPixmap::fromImage(picture));
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(6, 89, 388, 18);
    StatusLabel->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = StatusLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    StatusLabel->setPalette(palette);

    // The main window does not exist yet: the splash sits in the middle of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Registered only after StatusLabel exists, because HandleEvent writes to it.
    EventManager().AddListener(this);
    g_splashInstance = this;
}

TSplashForm::~TSplashForm()
{
    // The name is a UUID made for this object, so no other listener is removed.
    EventManager().RemoveListener(m_listenerName);
    if (g_splashInstance == this)
        g_splashInstance = nullptr;
}

TSplashForm *TSplashForm::Instance()
{
    return g_splashInstance;
}

QImage TSplashForm::SplashPicture()
{
    const QString file = AppFolders::resourcesFolder() + QStringLiteral("/pictures/splash.png");
    QImage picture(file);
    // QImage is null for a missing file as well as for one it cannot decode; a plain coloured
    // picture then takes its place.
    if (picture.isNull()) {
        Log(QStringLiteral("Splash picture missing: ") + file, LogLevel::Warning);
        picture = QImage(400, 300, QImage::Format_RGB32);
        picture.fill(kBackground);
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

QString TSplashForm::StripFile()
{
    return QDir(TStartupManager::DataFolder()).filePath(QStringLiteral("spl.dat"));
}

bool TSplashForm::WriteStrip(const QImage &picture, const QString &fileName, QString *why)
{
    // A picture smaller than the strip is padded by copy, so the result is 400 x 112 in any case.
    const QImage strip = picture.copy(0, 0, StripWidth, StripHeight).convertToFormat(QImage::Format_RGB888);
    CheckedSaveFile file(fileName);
    // The chain stops at the first step that fails. If the folder step fails, the file has not
    // been opened and has no error text, which is how the message below tells the two cases apart.
    if (!AppFolders::ensureFolder(QFileInfo(fileName).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        !strip.save(&file, "BMP") || !file.commit()) {
        if (why)
            *why = QStringLiteral("Could not write the splash picture %1: %2")
                       .arg(fileName, file.errorString().isEmpty() ? QStringLiteral("its folder cannot be made")
                                                                   : file.errorString());
        return false;
    }
    return true;
}

void TSplashForm::HandleEvent(quint8 event, QObject *sender)
{
    if (event != ZvEvent::StartupProgress)
        return;
    if (auto *item = qobject_cast<TTextNotificationItem *>(sender)) {
        StatusLabel->setText(item->Text1);
        // Draws at once instead of waiting for the event loop, which may not run between two steps
        // of the start-up.
        StatusLabel->repaint();
    }
}
