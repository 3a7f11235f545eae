/*
 * Supplies what the extension's commands share: one global object built on demand, menu pictures
 * painted in code, the lookup of the recent database and the tests on file names. ZvShellExtGlobal
 * builds the object on the first call and FreeZvShellExtGlobal drops it; both take the same lock,
 * so building and dropping cannot overlap. The text getters and the temporary path only forward to
 * other units. The name tests and the scan mask work without the object.
 */
#include "ZvShellExtGlobalUnit.h"

#include "ZvShellExtTexts.h"

#include "foundation/core/RegZelvar.h"
#include "foundation/gui/ZvGlobal.h"
#include "platform/KeyStore.h"

#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace {
std::unique_ptr<TZvShellExtGlobal> &globalInstance()
{
    // Allocated with new and not deleted, so the holder outlives the library's static destructors:
    // FreeZvShellExtGlobal is called from one of them and must still find it.
    static auto *instance = new std::unique_ptr<TZvShellExtGlobal>;
    return *instance;
}

QMutex &globalLock()
{
    static auto *lock = new QMutex;
    return *lock;
}
} // namespace

TZvShellExtGlobal *ZvShellExtGlobal()
{
    QMutexLocker lock(&globalLock());
    if (!globalInstance())
        globalInstance() = std::make_unique<TZvShellExtGlobal>();
    // The lock covers building and fetching only. The pointer is used without it, so it must not
    // be kept beyond FreeZvShellExtGlobal.
    return globalInstance().get();
}

void FreeZvShellExtGlobal()
{
    QMutexLocker lock(&globalLock());
    globalInstance().reset();
}

TZvShellExtGlobal::TZvShellExtGlobal() : m_settings(new TRegZelvar(this)) {}

TZvShellExtGlobal::~TZvShellExtGlobal() = default;

void TZvShellExtGlobal::GetAddToDBString(int id, QString &text)
{
    ShellAddToDBString(id, text);
}

void TZvShellExtGlobal::GetAlbumViewString(int id, QString &text)
{
    ShellAlbumViewString(id, text);
}

void TZvShellExtGlobal::GetMiscString(int id, QString &text)
{
    ShellMiscString(id, text);
}

void TZvShellExtGlobal::GetTemporaryPath(QString &path) const
{
    path = m_settings->GetTemporaryPath();
}

QImage TZvShellExtGlobal::ResizePicture(const QImage &source, bool pad, int maxWidth, int maxHeight,
                                        bool useGDI)
{
    return TZvGlobal::ResizePicture(source, pad, maxHeight, maxWidth, useGDI);
}

QList<QImage> TZvShellExtGlobal::MenuImages()
{
    // Painted once, on the first call; later calls return the same list, which Qt's implicit
    // sharing makes cheap to copy.
    static const QList<QImage> images = [] {
        QList<QImage> list;
        for (int kind = 0; kind < 3; ++kind) {
            QImage image(13, 13, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            if (kind == 0) {
                // Product mark: a note on a dark disc.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x2B, 0x4C, 0x7E));
                p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
                p.setBrush(Qt::white);
                p.drawEllipse(QRectF(3, 7, 4, 3.5));
                p.fillRect(QRectF(6, 2.5, 1.2, 6.5), Qt::white);
                p.fillRect(QRectF(6, 2.5, 3.5, 1.2), Qt::white);
            } else if (kind == 1) {
                // Rating mark: a star.
                QPainterPath star;
                for (int i = 0; i < 10; ++i) {
                    // Ten points, 36 degrees apart, alternate between an outer radius of 6.0 and
                    // an inner one of 2.6. Point 0 is the upper tip at (6.5, 0.8); point 5 is the
                    // inner corner straight below the centre, at y = 9.4.
                    const double r = (i % 2) ? 2.6 : 6.0;
                    const double a = -M_PI / 2 + i * M_PI / 5;
                    const QPointF pt(6.5 + r * std::cos(a), 6.8 + r * std::sin(a));
                    i == 0 ? star.moveTo(pt) : star.lineTo(pt);
                }
                star.closeSubpath();
                p.setPen(QPen(QColor(0xA0, 0x70, 0x00), 0.8));
                p.setBrush(QColor(0xFF, 0xC8, 0x20));
                p.drawPath(star);
            } else {
                // Action mark: a plus on a green square.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x2E, 0x8B, 0x3A));
                p.drawRoundedRect(QRectF(0.5, 0.5, 12, 12), 2, 2);
                p.fillRect(QRectF(5.5, 2.5, 2, 8), Qt::white);
                p.fillRect(QRectF(2.5, 5.5, 8, 2), Qt::white);
            }
            p.end();
            list << image;
        }
        return list;
    }();
    return images;
}

QString ReadRecentDatabase()
{
    RegistryKey key(RegistryHive::CurrentUser, true);
    // A key that cannot be opened gives an empty string, which requireRecentDatabase takes as no
    // library in use yet.
    if (!key.openKeyReadOnly(QStringLiteral("\\Software\\Calverin Design\\Zelvar2\\Preferences\\Paths")))
        return QString();
    return key.readString(QStringLiteral("Recent Database"));
}

bool IsShellAudioFile(const QString &fileName)
{
    // The folder part goes first, so that a dot in it does not count: "/a.mp3/readme" has no
    // extension and gives false.
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    const QString ext = name.mid(point).toUpper();
    static const QStringList known = {QStringLiteral(".MP3"), QStringLiteral(".MP2"), QStringLiteral(".MP+"),
                                      QStringLiteral(".MPC"), QStringLiteral(".OGG"), QStringLiteral(".WMA")};
    return known.contains(ext);
}

bool IsShellOggFile(const QString &fileName)
{
    return fileName.toUpper().endsWith(QLatin1String(".OGG"));
}

QString ShellScanMask()
{
    // The same six endings as in IsShellAudioFile; an ending added to one belongs in the other
    // too.
    return QStringLiteral("*.mp3;*.mp2;*.ogg;*.wma;*.mpc;*.mp+");
}
