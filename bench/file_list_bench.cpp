// Loads the main window's file list from an archive listing 20 000 and
// 100 000 names in random order, through the real MainWindow on the
// headless window system, beside the bare cost of the same work: one
// existence check per name and one case-blind sort of the names.
//
//   build/bench/bench/file_list_bench [--benchmark_min_time=1]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_data.h"
#include "app/main_window.h"
#include "gamefiles/locator.h"
#include "archive/mpq_reader.h"
#include "bench/listed_archive.h"
#include "bench/ratio_reporter.h"
#include "platform/ascii_case.h"
#include "platform/headless/headless_windows.h"

namespace {

// Ends the process through std::exit, so destructors of local objects do not run: a MainWindowHost
// that fails half made is not torn down.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "file_list_bench: %s\n", what);
    std::exit(1);
}

// The main window opened on one game folder, for the length of a benchmark.
class MainWindowHost {
public:
    // The headless window system and the application already exist as members when this body
    // starts. The steps then build on one another: data file, environment, game data, resources,
    // window.
    explicit MainWindowHost(const std::string& gameDir) {
        // The game needs d2data.mpq beside d2char.mpq.
        kq::test::MpqBuilder data;
        data.AddStored("data\\global\\readme.txt", {1, 2, 3});
        const kq::test::Bytes bytes = data.Build();
        std::FILE* file = std::fopen((gameDir + "/d2data.mpq").c_str(), "wb");
        // The tests stop at the first failure. fclose counts as part of the write, because
        // buffered bytes may reach the file only there.
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            Fail("cannot write d2data.mpq");
        // Set before OpenGameData and with overwrite on, so values from the caller's environment
        // do not stay in force. These settings, like the current folder below, belong to the whole
        // process and outlast this host.
        setenv("QUILLET_GAME_DIR", gameDir.c_str(), 1);
        setenv("WINEPREFIX", (gameDir + "/no-wine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", gameDir.c_str(), 1);
        if (chdir(gameDir.c_str()) != 0) Fail("cannot enter the game folder");
        if (kq::OpenGameData() != 1) Fail("the game data does not open");
        kq::RegisterMainWindowResources();
        window = new kq::MainWindow(kq::ApplicationName);
        kq::MainWindowObject = window;
        if (!window->Create()) Fail("the main window is not made");
        Pump();
    }
    // Exit is requested through the menu and pumped while the application still exists, because
    // Pump dereferences app. Only then is app destroyed, and the game data is closed after it.
    ~MainWindowHost() {
        kq::InputMenuCommand(window->hwnd, kq::CmdExit);
        Pump();
        app.reset();
        kq::CloseGameData();
    }
    void Pump() {
        hw.Pump([this](const kq::Msg& msg) { app->ProcessMessage(msg); });
    }

    kq::HeadlessWindows hw;
    std::optional<kq::MainApplication> app{std::in_place};
    kq::MainWindow* window = nullptr;
};

// The game folder holds d2char.mpq, the source the main window starts on.
kq::bench::ListedArchive& Listed(int count) {
    // Both archives are made on the first call, whichever count is asked for, and last until the
    // process ends. A count other than 20000 gets the large one.
    static kq::bench::ListedArchive small(20000, "d2char.mpq");
    static kq::bench::ListedArchive large(100000, "d2char.mpq");
    return count == 20000 ? small : large;
}

void LoadFileList(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    kq::bench::ListedArchive& listed = Listed(count);
    MainWindowHost host(listed.dir);
    // Opening the window must already have filled the list; with a partial list the times would
    // not be for count names.
    if (kq::ListGetCount(host.window->Control(kq::FileListId)) != count) Fail("the file list is not complete");
    for (auto _ : state) host.window->LoadFileList();
    state.SetItemsProcessed(state.iterations() * count);
}

void HasFileAndSort(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    kq::bench::ListedArchive& listed = Listed(count);
    kq::ArchiveHandle archive = kq::NoHandle;
    if (!kq::OpenArchive(listed.path, 0, 0, &archive)) Fail("the archive does not open");
    for (auto _ : state) {
        // Built anew in each iteration from names in their original order, so the sort does not
        // meet its own sorted output and the allocation is part of the time.
        std::vector<std::string> found;
        found.reserve(listed.names.size());
        for (const std::string& name : listed.names)
            if (kq::ArchiveHasFile(archive, name) == 1) found.push_back(name);
        std::stable_sort(found.begin(), found.end(),
                         [](const std::string& a, const std::string& b) { return kq::LessNoCase(a, b); });
        benchmark::DoNotOptimize(found.data());
    }
    kq::CloseArchive(archive);
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(LoadFileList)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(HasFileAndSort)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* count : {"20000", "100000"}) {
        // The keys follow the library's naming of a case, function name, slash, argument, so they
        // must change together with the BENCHMARK lines above.
        const double ratio =
            reporter.Ratio(std::string("LoadFileList/") + count, std::string("HasFileAndSort/") + count);
        if (ratio > 0) std::printf("%s names: LoadFileList takes %.2f x the existence checks and one sort\n", count, ratio);
    }
    return 0;
}
