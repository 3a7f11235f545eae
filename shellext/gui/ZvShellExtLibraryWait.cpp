#include "ZvShellExtLibraryWait.h"

#include "database/core/SqlConnection.h"
#include "database/gui/AddToDBLibraryWait.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kTryMs = 100;

class TLibraryWaitWindow : public QDialog {
public:
    TLibraryWaitWindow()
    {
        setObjectName(QStringLiteral("LibraryWaitWindow"));
        setWindowTitle(QStringLiteral("Add to Database"));
        setModal(true);
        auto *layout = new QVBoxLayout(this);
        Text = new QLabel(this);
        Text->setObjectName(QStringLiteral("WaitLabel"));
        Text->setWordWrap(true);
        Text->setMinimumWidth(360);
        layout->addWidget(Text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QLabel *Text = nullptr;
};

struct TCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

} // namespace

bool WaitUntilLibraryIsFree(const QString &file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !TSqlConnection::WriteProblem(info.absoluteFilePath()).isEmpty())
        return true;
    sqlite3 *opened = nullptr;
    const int open = sqlite3_open_v2(QFile::encodeName(info.absoluteFilePath()).constData(), &opened,
                                     SQLITE_OPEN_READWRITE, nullptr);
    const std::unique_ptr<sqlite3, TCloser> db(opened);
    if (open != SQLITE_OK)
        return true;
    // A connection that cannot wait a moment per try leaves the waiting to the opening.
    if (sqlite3_busy_timeout(db.get(), kTryMs) != SQLITE_OK)
        return true;
    QElapsedTimer waited;
    waited.start();
    std::unique_ptr<TLibraryWaitWindow> window;
    for (;;) {
        const int begin = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xFF;
        if (begin == SQLITE_OK) {
            // Nothing was written; should the rollback fail, closing lets go all the same.
            sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            return true;
        }
        if (begin != SQLITE_BUSY && begin != SQLITE_LOCKED)
            return true;
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
            waited.elapsed() < kLibraryQuietWaitMs)
            continue;
        const QString text = LibraryWaitText(int(waited.elapsed() / 1000));
        if (!window) {
            window = std::make_unique<TLibraryWaitWindow>();
            // Sized for its text before it is shown.
            window->Text->setText(text);
            window->adjustSize();
            window->show();
        }
        window->Text->setText(text);
        QCoreApplication::processEvents();
        if (window->result() == QDialog::Rejected && !window->isVisible())
            return false;
        QThread::msleep(20);
    }
}
