/*
 * Builds the start window: a picture drawn in code, with a bold white status line over it, centred
 * on the primary screen. The constructor registers the form as the current instance and the
 * destructor takes it out again, so Instance() gives null when no form is registered. The labels
 * are children of the form and are deleted with it.
 */
#include "OrsenSplashFormUnit.h"

#include "player/core/OrsenHelpers.h"

#include "foundation/core/TranslationEngine.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>

namespace {

TOrsenSplashForm *g_orsenSplashInstance = nullptr;

} // namespace

TOrsenSplashForm::TOrsenSplashForm(QWidget *owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("OrsenSplashForm"));
    setFixedSize(400, 250);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 400, 250);
    Image1->setPixmap(QPixmap::fromImage(SplashPicture()));

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(8, 199, 377, 17);
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->setWordWrap(true);
    StatusLabel->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = StatusLabel->font();
    font.setBold(true);
    StatusLabel->setFont(font);
    QPalette palette = StatusLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    StatusLabel->setPalette(palette);
    StatusLabel->setText(TTranslationEngine::Create()->GetTextDef("Orsen", 1, QStringLiteral("Starting...")));

    // For a free area of 1920 x 1080 at the origin the centres are (959, 539) and (199, 124), so
    // the window goes to (760, 415).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    g_orsenSplashInstance = this;
}

TOrsenSplashForm::~TOrsenSplashForm()
{
    // A newer form may have taken the place; deleting the older one must not clear it.
    if (g_orsenSplashInstance == this)
        g_orsenSplashInstance = nullptr;
}

TOrsenSplashForm *TOrsenSplashForm::Instance()
{
    return g_orsenSplashInstance;
}

// Drawing text needs a running QGuiApplication, so call this only after one exists.
QImage TOrsenSplashForm::SplashPicture()
{
    QImage picture(400, 250, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, QColor(24, 30, 44));
    sky.setColorAt(1, QColor(52, 64, 88));
    p.fillRect(picture.rect(), sky);
    // A row of level bars, as a player shows them.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 24; ++i) {
        // The remainder scatters the heights between 20 and 109 without random numbers, so the
        // picture is the same at each start: bar 3 gets 20 + 111 % 90 = 41. The bars stand on y =
        // 180, and the last ends at x = 386.5, inside the 400 pixels.
        const int h = 20 + ((i * 37) % 90);
        p.setBrush(QColor(96, 180, 240, 60 + (i * 7) % 120));
        p.drawRoundedRect(QRectF(20 + i * 15.5, 180 - h, 10, h), 2, 2);
    }
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(214, 224, 236));
    p.drawText(QRect(0, 40, 400, 70), Qt::AlignCenter, QStringLiteral("Orsen"));
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(143, 160, 180));
    p.drawText(QRect(0, 105, 400, 20), Qt::AlignCenter, QStringLiteral("...And the beat goes on!"));
    p.drawText(QRect(0, 225, 392, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Version %1").arg(QString::fromLatin1(kOrsenVersion)));
    // Ends the painting before the picture is handed out.
    p.end();
    return picture;
}
