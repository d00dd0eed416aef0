// The macro page of the running shell (offscreen unless a display is given): opening a macro of
// 230 steps in the editor, with its action list rebuilt, and one hooked event handled while a
// recording runs.

#include "app/shell/Application.h"
#include "app/shell/MainWnd.h"
#include "macros/MacroPage.h"
#include "model/MacroLibrary.h"
#include "pages/PageHost.h"
#include "platform/dui/PaintManager.h"
#include "platform/hook/HookMessages.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace velqor;

// Used both for the saved library and for the name of the page looked up, so the two must stay the
// same model.
constexpr int kModel = 9;

// A data folder whose library holds one directory with a macro of 230 key steps.
QTemporaryDir& DataFolder() {
    // Function statics: the library is written on the first call only, and the folder lasts until
    // the program exits.
    static QTemporaryDir folder;
    static const bool written = [] {
        const ModelDescriptor& model = Model(kModel);
        MacroLibrary library;
        auto directory = std::make_unique<MacroEntry>(model);
        directory->SetDirectory(u"D");
        directory->IsDirectory() = 1;
        library.push_back(std::move(directory));
        // Pushed second, so it sits at index 1 of the library, the number both benchmarks pass
        // when they open a macro.
        auto macro = std::make_unique<MacroEntry>(model);
        macro->SetDirectory(u"D");
        macro->SetName(u"Long");
        macro->ActionCount() = kMacroActionLimit;
        macro->Visit([](auto& r) {
            for (int i = 0; i < kMacroActionLimit; ++i) {
                // Codes run from 0x04 to 0x1D and start over at i = 26.
                r.actions[i].code = static_cast<std::uint8_t>(0x04 + i % 26);
                r.actions[i].kind = i % 2 == 0 ? ACTION_PRESS : ACTION_RELEASE;
                r.actions[i].delay = 35;
            }
        });
        library.push_back(std::move(macro));
        return SaveMacroData(model, folder.path().toStdString(), library);
    }();
    (void)written;
    return folder;
}

struct Shell {
    Shell() {
        // Set before the skin and window are created, so that start-up code looking for the data
        // folder finds the prepared library.
        qputenv("VELQOR_DATA_DIR", DataFolder().path().toUtf8());
        SetupSkin(QStringLiteral(VELQOR_BUILT_RES_DIR));
        window = std::make_unique<CMainWnd>();
        window->CreateMainWindow();
        QApplication::processEvents();
        // The name becomes "ms_9_macro". The cast gives null if the control found isn't a macro
        // page.
        page = dynamic_cast<MacroPageUI*>(
            window->GetPaintManager()->FindControl(QStringLiteral("ms_%1_macro").arg(kModel)));
    }
    std::unique_ptr<CMainWnd> window;
    MacroPageUI* page = nullptr;
};

// Built on first use and then shared, so start-up happens once, before a timed loop. It needs the
// QApplication that main creates first.
Shell& TheShell() {
    static Shell shell;
    return shell;
}

void BM_OpenLongMacro(benchmark::State& state) {
    MacroPageUI& page = *TheShell().page;
    for (auto _ : state) {
        page.LoadMacroIntoEditor(1);
        benchmark::DoNotOptimize(page.edit.editCount);
    }
    state.counters["rows"] = page.edit.editCount;
}
BENCHMARK(BM_OpenLongMacro)->Unit(benchmark::kMillisecond);

// A key down and up into a macro of 200 steps, recorded after its first step.
void BM_HookedEventWhileRecording(benchmark::State& state) {
    MacroPageUI& page = *TheShell().page;
    int key = 0;
    for (auto _ : state) {
        // Each pass restores the same 200 steps outside the timing; otherwise the recorded events
        // would pile up and later passes would measure a longer list.
        state.PauseTiming();
        page.LoadMacroIntoEditor(1);
        // Cuts the 230 loaded steps to 200, which leaves room for the recorded event.
        page.edit.editCount = 200;
        page.edit.selectedAction = 0;
        page.edit.insertIndex = page.edit.insertStart = 1;
        page.edit.inserting = true;
        // Needed after the fields change, so the list matches the shortened macro before the timed
        // event arrives.
        page.RebuildActionList();
        page.StartRecording();
        // Another letter each pass: B first, then on to Z, then A.
        key = (key + 1) % 26;
        state.ResumeTiming();
        page.RecordInputEvent(static_cast<win::WPARAM>('A' + key), 0);
        state.PauseTiming();
        page.StopRecording();
        // Timing has to be running again here, because the next pass begins by pausing it.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HookedEventWhileRecording)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so this must come first.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The shell is a static that outlives main's locals. Resetting the window here destroys it
    // while the QApplication still exists.
    TheShell().window.reset();
    benchmark::Shutdown();
    return 0;
}
