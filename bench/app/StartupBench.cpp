// Start-up of the shell: from nothing to the main window shown, every model's records loaded and
// link started (in this process, cold and warm), and the running program's resident memory, CPU
// use and wake-ups while it sits idle, without a mouse and with an emulated one while the window
// is hidden. Run under a display server (xvfb-run -a) for figures a user would see.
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
#include <map>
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

// What the start leaves for later: building model 9's page when it is first needed.
void BM_BuildPageWhenFirstNeeded(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CMainWnd> window;
        ShowMainWindow(window);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        window->Page(9).Build();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildPageWhenFirstNeeded)
    ->Iterations(10)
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

// Times each thread of the process was switched out to wait (its wake-ups), by thread id; the
// UI thread's id is the process id.
std::map<long, long> Wakeups(qint64 pid) {
    std::map<long, long> counts;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/status"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                counts[task.toLong()] = line.mid(line.indexOf(':') + 1).trimmed().toLong();
        }
    }
    return counts;
}

QString ThreadName(qint64 pid, long tid) {
    QFile file(QStringLiteral("/proc/%1/task/%2/comm").arg(pid).arg(tid));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().trimmed())
                                          : QStringLiteral("gone");
}

// A program started with arguments: memory once it has settled, then CPU ticks and wake-ups
// while it runs on its own for 10 s, in all and for each thread that woke (by its name).
void MeasureRunning(benchmark::State& state, const QString& path, const QStringList& arguments,
                    unsigned long settleMs) {
    for (auto _ : state) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELQOR_DATA_DIR", qEnvironmentVariable("VELQOR_DATA_DIR"));
        program.setProcessEnvironment(environment);
        program.start(path, arguments);
        if (!program.waitForStarted()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const qint64 pid = program.processId();
        QThread::msleep(settleMs);
        const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
        state.counters["resident_MB"] = static_cast<double>(ResidentKb(pid)) / 1024.0;
        const long before = ProcField(stat, 14) + ProcField(stat, 15);
        const std::map<long, long> wakeupsBefore = Wakeups(pid);
        QThread::msleep(10000);
        const long after = ProcField(stat, 14) + ProcField(stat, 15);
        double all = 0;
        for (const auto& [tid, count] : Wakeups(pid)) {
            const auto found = wakeupsBefore.find(tid);
            const long woke = count - (found == wakeupsBefore.end() ? 0 : found->second);
            all += static_cast<double>(woke);
            if (woke != 0) {
                const QString name = tid == pid ? QStringLiteral("ui") : ThreadName(pid, tid);
                state.counters["wakeups_10s_" + name.toStdString()] += static_cast<double>(woke);
            }
        }
        state.counters["cpu_ticks_10s"] = static_cast<double>(after - before);
        state.counters["all_wakeups_10s"] = all;
        state.counters["clock_ticks_per_s"] = static_cast<double>(sysconf(_SC_CLK_TCK));
        program.kill();
        program.waitForFinished();
    }
}

// The real program, without a mouse.
void BM_ProgramIdle(benchmark::State& state) {
    MeasureRunning(state, QStringLiteral(VELQOR_PROGRAM), {}, 1500);
}
BENCHMARK(BM_ProgramIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef VELQOR_EMULATED_PROGRAM
// The program against the emulated mouse of model 9 on the cable, started into the tray, once
// the mouse's first full apply is done; the mouse reports its battery every 2 s.
void BM_EmulatedMouseHidden(benchmark::State& state) {
    MeasureRunning(state, QStringLiteral(VELQOR_EMULATED_PROGRAM),
                   {QStringLiteral("--emulate"), QStringLiteral("9"), QStringLiteral("-auto")},
                   5000);
}
BENCHMARK(BM_EmulatedMouseHidden)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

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
