/*
 * Shows a fixed-size about dialog whose top strip is animated while a web view, a rule and two
 * buttons fill the rest. The constructor builds the widgets and, on a screen deeper than 8 bits,
 * loads the strip and starts a timer. Each timeout goes through Tick, which lets the animation
 * write one frame into m_surface and asks for a repaint; paintEvent then copies that surface to
 * the window. The first show translates the form and adds the version to its title.
 */
#include "AboutForm.h"

#include "DatabaseToolAdapters.h"
#include "HtmlView.h"
#include "SplashForm.h"

#include "foundation/core/MessageService.h"
#include "foundation/core/TranslationEngine.h"
#include "foundation/core/VersionText.h"
#include "foundation/gui/FormTranslation.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <stdexcept>

namespace {

// Zeros stand for any part that GetFileVersion leaves unset.
struct TVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};

TVersion programVersion()
{
    TVersion v;
    GetFileVersion(QCoreApplication::applicationFilePath(), v.major, v.minor, v.release, v.build);
    return v;
}

// The strip's pixels as the animation takes them.
std::vector<quint32> readStrip(const QString &file)
{
    // The format is named because the file's extension does not tell it. A file that cannot be
    // read gives a null image of width 0, so the size check below catches that case too.
    const QImage strip = QImage(file, "BMP").convertToFormat(QImage::Format_RGB32);
    if (strip.width() != AboutZoomBlur::Width || strip.height() != AboutZoomBlur::Height)
        throw std::runtime_error(("Could not read the splash picture " + file).toStdString());
    std::vector<quint32> pixels;
    pixels.reserve(AboutZoomBlur::PixelCount);
    for (int y = 0; y < strip.height(); ++y) {
        // The mask drops the top byte that RGB32 keeps at FF: 0xFF123456 is stored as 0x00123456.
        // Tick puts that byte back.
        const auto *line = reinterpret_cast<const quint32 *>(strip.constScanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            pixels.push_back(line[x] & 0x00FFFFFFu);
    }
    return pixels;
}

} // namespace

TAboutForm::TAboutForm(QWidget *owner, int screenDepth)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Zelvar 2"));
    setFixedSize(401, 375);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    EmbeddedWB = new THtmlView(this);
    EmbeddedWB->setGeometry(0, 112, 400, 209);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 333, 385, 2);
    Button1 = new QPushButton(QStringLiteral("System Info"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 342, 100, 25);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(318, 342, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, [] { MessageService::ShowInformation(SystemInfoText()); });

    EmbeddedWB->Navigate(THtmlView::PageAddress(QStringLiteral("/HTT/ABOUT")));

    // With no screen to ask, 32 is taken, so the animation runs.
    if (screenDepth <= 0) {
        const QScreen *shown = screen();
        screenDepth = shown ? shown->depth() : 32;
    }
    // Made at every depth, though started only with an animation, so the destructor can stop it
    // without a check.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    if (screenDepth > 8) {
        m_animation = std::make_unique<AboutZoomBlur::TAnimation>(readStrip(TSplashForm::StripFile()));
        m_surface = QImage(AboutZoomBlur::Width, AboutZoomBlur::Height, QImage::Format_RGB32);
        // A paint that comes before the first tick shows white instead of uninitialized pixels.
        m_surface.fill(Qt::white);
        connect(Timer1, &QTimer::timeout, this, &TAboutForm::Tick);
        Timer1->start();
    }
}

TAboutForm::~TAboutForm()
{
    Timer1->stop();
}

void TAboutForm::Tick()
{
    // Without an animation m_surface is a null image and has no pixels to write.
    if (!m_animation)
        return;
    // Rows of 32-bit pixels have no padding, so one running index covers the whole strip. If a
    // caller still holds a copy of Surface(), bits() detaches first and that copy keeps its old
    // frame.
    auto *frame = reinterpret_cast<quint32 *>(m_surface.bits());
    m_params = m_animation->Tick(frame);
    for (int i = 0; i < AboutZoomBlur::PixelCount; ++i)
        frame[i] |= 0xFF000000u;
    update(0, 0, AboutZoomBlur::Width, AboutZoomBlur::Height);
}

QString TAboutForm::SystemInfoText()
{
    const TVersion v = programVersion();
    return QString::asprintf("Zelvar 2 version: %d.%d.%d.%d", v.major, v.minor, v.release, v.build);
}

void TAboutForm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (!m_animation)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

void TAboutForm::showEvent(QShowEvent *event)
{
    if (!m_translated) {
        m_translated = true;
        FormTranslation::TranslateForm(*TTranslationEngine::Create(), this);
        const TVersion v = programVersion();
        setWindowTitle(windowTitle() + QString::asprintf(" - %d.%d.%d", v.major, v.minor, v.release));
    }
    QDialog::showEvent(event);
}

std::unique_ptr<IToolWindow> CreateAboutBox(QWidget *)
{
    // The constructor throws when the strip cannot be read; the message is shown here and the
    // caller gets null.
    try {
        return DatabaseTools::DialogCreator<TAboutForm>()(nullptr);
    } catch (const std::exception &e) {
        MessageService::ShowError(QString::fromUtf8(e.what()));
        return nullptr;
    }
}
