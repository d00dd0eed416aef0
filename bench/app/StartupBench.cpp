// Start-up of the shell: from nothing to the main window shown with every page's skin built
// (in this process, cold and warm), and the running program's resident memory and CPU use
// while it sits idle. Run under a display server (xvfb-run -a) for figures a user would see.
// The data folder is $VELQOR_DATA_DIR when set, else a new empty one: a first start, which also
// writes every model's default profiles. Run it twice on one folder for the usual start.

#include "app/shell/Application.h"
#include "app/shell/MainWnd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

using velqor::CMainWnd;

QTemporaryDir& DataFolder() {
    static QTemporaryDir folder;
    return folder;
}

// Creates, shows and waits for the window's first paint; milliseconds taken.
double ShowMainWindow(std::unique_ptr<CMainWnd>& window) {
    QElapsedTimer timer;
    timer.start();
    window = std::make_unique<CMainWnd>();
    if (!window->CreateMainWindow())
        return -1;
    window->CenterWindow();
    window->ShowWindow(true);
    QWidget* widget = window->GetWidget();
    while (!widget->isVisible() || (widget->windowHandle() && !widget->windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    widget->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void BM_StartToMainWindowShown(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<CMainWnd> window;
        const double ms = ShowMainWindow(window);
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToMainWindowShown)
    ->Name("StartToMainWindowShown/cold")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToMainWindowShown)
    ->Name("StartToMainWindowShown/warm")
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

long ProcField(const QString& path, int index) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return index - 3 < fields.size() ? fields[index - 3].toLong() : -1;
}

long ResidentKb(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Times each thread of the process was switched out to wait: its wake-ups. The first entry is
// the UI thread's, the second every thread's together.
std::pair<long, long> Wakeups(qint64 pid) {
    long ui = 0;
    long all = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/status"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.startsWith("voluntary_ctxt_switches:"))
                continue;
            const long count = line.mid(line.indexOf(':') + 1).trimmed().toLong();
            all += count;
            if (task.toLongLong() == pid)
                ui += count;
        }
    }
    return {ui, all};
}

// The real program, started without arguments: memory after start, then CPU ticks and wake-ups
// while it sits idle for 10 s.
void BM_ProgramIdle(benchmark::State& state) {
    for (auto _ : state) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELQOR_DATA_DIR", qEnvironmentVariable("VELQOR_DATA_DIR"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VELQOR_PROGRAM), {});
        if (!program.waitForStarted()) {
            state.SkipWithError("the program did not start");
            return;
        }
        QThread::msleep(1500);
        const QString stat = QStringLiteral("/proc/%1/stat").arg(program.processId());
        state.counters["resident_MB"] =
            static_cast<double>(ResidentKb(program.processId())) / 1024.0;
        const long before = ProcField(stat, 14) + ProcField(stat, 15);
        const auto [uiBefore, allBefore] = Wakeups(program.processId());
        QThread::msleep(10000);
        const long after = ProcField(stat, 14) + ProcField(stat, 15);
        const auto [uiAfter, allAfter] = Wakeups(program.processId());
        state.counters["idle_cpu_ticks_10s"] = static_cast<double>(after - before);
        state.counters["idle_ui_wakeups_10s"] = static_cast<double>(uiAfter - uiBefore);
        state.counters["idle_all_wakeups_10s"] = static_cast<double>(allAfter - allBefore);
        state.counters["clock_ticks_per_s"] = static_cast<double>(sysconf(_SC_CLK_TCK));
        program.kill();
        program.waitForFinished();
    }
}
BENCHMARK(BM_ProgramIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("VELQOR_DATA_DIR"))
        qputenv("VELQOR_DATA_DIR", DataFolder().path().toUtf8());
    QApplication app(argc, argv);
    velqor::SetupSkin(QStringLiteral(VELQOR_BUILT_RES_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
