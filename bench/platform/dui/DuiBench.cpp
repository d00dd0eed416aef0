// Speed of the UI layer: building a large skin, finding controls by name, repainting a window.

#include "platform/dui/Control.h"
#include "platform/dui/DialogBuilder.h"
#include "platform/dui/PaintManager.h"
#include "platform/dui/ResourceManager.h"
#include "platform/dui/Window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace velqor::dui {
namespace {

constexpr int kLayouts = 1300;
constexpr int kCheckBoxes = 10000;

// 10,000 check boxes in 1,300 rows, as a picture grid is built.
QString GridSkin() {
    QString xml = QStringLiteral("<Window size=\"800,572\"><VerticalLayout bkcolor=\"#FF15171C\">");
    int made = 0;
    for (int row = 0; row < kLayouts; ++row) {
        xml += QStringLiteral("<HorizontalLayout height=\"4\">");
        // Shares the remaining boxes among the remaining rows: the first row gets 10000 / 1300 =
        // 7, later ones 7 or 8. The last row divides by 1 and takes whatever is left, so the total
        // is exactly 10,000.
        const int inRow = (kCheckBoxes - made) / (kLayouts - row);
        for (int i = 0; i < inRow; ++i, ++made)
            xml += QStringLiteral("<CheckBox name=\"pixel_%1\" width=\"4\" indicator=\"none\" "
                                  "selectedbkcolor=\"#FFE37004\"/>")
                       .arg(made);
        xml += QStringLiteral("</HorizontalLayout>");
    }
    xml += QStringLiteral("</VerticalLayout></Window>");
    return xml;
}

void BM_BuildCheckBoxGrid(benchmark::State& state) {
    const QString skin = GridSkin();
    for (auto _ : state) {
        // A new manager each pass, so no control names remain from the previous grid.
        CPaintManagerUI pm;
        CDialogBuilder builder;
        CControlUI* root = builder.Create(skin, {}, nullptr, &pm);
        pm.AttachDialog(root);
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        // Detaching the tree is kept out of the time, but the destructors of the builder and
        // manager run after timing resumes and are included.
        pm.AttachDialog(nullptr);
        state.ResumeTiming();
    }
    state.SetLabel("10,000 check boxes in 1,300 layouts");
}
BENCHMARK(BM_BuildCheckBoxGrid)->Unit(benchmark::kMillisecond);

void BM_FindControlInGrid(benchmark::State& state) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    pm.AttachDialog(builder.Create(GridSkin(), {}, nullptr, &pm));
    // Names are prepared in advance, so the loop measures the lookup and not string formatting.
    QStringList names;
    for (int i = 0; i < kCheckBoxes; ++i)
        names.append(QStringLiteral("pixel_%1").arg(i));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pm.FindControl(names[i]));
        // 7919 shares no factor with 10000, so every name is visited once before any repeats, in
        // widely scattered order: 0, 7919, 5838, 3757.
        i = (i + 7919) % kCheckBoxes;
    }
}
BENCHMARK(BM_FindControlInGrid);

// Returns the given string as its skin, which may be a file name or the XML text itself; the
// repaint benchmarks use one of each.
class SkinWindow : public WindowImplBase {
public:
    explicit SkinWindow(QString skin)
        : m_skin(std::move(skin)) {}

protected:
    QString GetSkinFile() const override { return m_skin; }

private:
    QString m_skin;
};

void Repaint(benchmark::State& state, const QString& skin) {
    // Set before the window is created, because a skin given by file name is looked up while it is
    // being built.
    CResourceManager::GetInstance().SetResourcePath(QStringLiteral(VELQOR_RES_DIR));
    SkinWindow window(skin);
    window.Create(nullptr, {}, UI_WNDSTYLE_FRAME, 0, 0, 0, 800, 572);
    CPaintManagerUI& pm = *window.GetPaintManager();
    // Laying out once before the loop keeps that first layout out of the paint times.
    pm.UpdateLayout();
    QImage target(800, 572, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Created and destroyed each pass, so starting and ending the painter is part of the
        // measured time.
        QPainter painter(&target);
        // The whole 800 by 572 image is passed as the area to paint, so every pass is a full
        // repaint.
        pm.Paint(painter, target.rect());
    }
}

void BM_RepaintGallery(benchmark::State& state) {
    Repaint(state, QStringLiteral("gallery.xml"));
}
BENCHMARK(BM_RepaintGallery)->Unit(benchmark::kMillisecond);

void BM_RepaintCheckBoxGrid(benchmark::State& state) {
    Repaint(state, GridSkin());
}
BENCHMARK(BM_RepaintCheckBoxGrid)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velqor::dui

int main(int argc, char** argv) {
    // Must precede QApplication, which reads the variable when constructed. A platform that is
    // already set is kept; DISPLAY alone doesn't prevent offscreen mode.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
