// The welcome page's pages filled from a library of 100,000 files and laid out,
// and one step of the about box's animation.
#include "ListBenchSupport.h"
#include "generated_library.h"

#include "tests/mainwindow/FakeMainForm.h"

#include "mainwindow/core/AboutZoomBlur.h"
#include "mainwindow/gui/AboutForm.h"
#include "mainwindow/gui/HtmlView.h"
#include "mainwindow/gui/SplashForm.h"

#include <QTimer>

namespace {

benchlib::GeneratedLibrary &library()
{
    static auto *made = new benchlib::GeneratedLibrary();
    return *made;
}

// 0 the welcome page, 1 the statistics page.
void BM_WelcomePage(benchmark::State &state)
{
    const QString page = state.range(0) == 0 ? QStringLiteral("/HTT/INDEX") : QStringLiteral("/HTT/DBSTAT");
    mainformtest::FakeMainForm main;
    main.MainDataModule = library().zelvar.get();
    THtmlView view;
    view.resize(772, 480);
    view.SetExternalObject(std::make_unique<TStartPageAutoObject>(&main, TStartPageMainWindowCalls{}));
    view.show();
    view.Navigate(THtmlView::PageAddress(page));
    for (auto _ : state) {
        view.reload();
        // Laid out as it is shown.
        benchmark::DoNotOptimize(view.document()->size());
    }
    if (!view.toPlainText().contains(QStringLiteral("100000")))
        state.SkipWithError("the page does not show the library");
}
BENCHMARK(BM_WelcomePage)->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the about box's timer does once: the frame, the surface, the repaint request.
void BM_AboutBoxTick(benchmark::State &state)
{
    if (QString why; !TSplashForm::WriteStrip(TSplashForm::SplashPicture(), TSplashForm::StripFile(), &why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    TAboutForm about(nullptr, 32);
    about.Timer1->stop();
    for (auto _ : state)
        about.Tick();
    state.counters["ticks"] = double(about.TickCount());
}
BENCHMARK(BM_AboutBoxTick)->Unit(benchmark::kMicrosecond);

// The zoom blur alone.
void BM_ZoomBlurFrame(benchmark::State &state)
{
    std::vector<quint32> source(AboutZoomBlur::PixelCount);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = quint32(i * 2654435761u) & 0x00FFFFFFu;
    AboutZoomBlur::TAnimation animation(source);
    std::vector<quint32> frame(AboutZoomBlur::PixelCount);
    for (auto _ : state)
        animation.Tick(frame.data());
}
BENCHMARK(BM_ZoomBlurFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return listbench::runBenchmarks(argc, argv);
}
