// Reads every file of a large generated archive with our reader and with
// StormLib, in the same run, and prints the ratio of their times.
//
//   build/bench/bench/mpq_read_bench [--benchmark_min_time=1]
#include <StormLib.h>
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archive/mpq_reader.h"

namespace {

// Measures two MPQ readers on one generated archive. Fixture writes 240 files with StormLib into a
// temporary folder and remembers their names and total size; Data builds it once and shares it
// with both benchmarks. Each benchmark opens the archive outside its timed loop, then opens,
// sizes, reads and closes every file by name in the same order, so the ratio covers file access
// and not archive opening. The folder is removed when the static fixture is destroyed at exit.
struct Fixture {
    std::string dir;
    std::string path;
    std::vector<std::string> names;
    std::size_t totalBytes = 0;

    Fixture() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/quillet-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/large.mpq";
        HANDLE mpq = nullptr;
        // 1024 is the greatest number of files the archive can take, enough for the 240 files and
        // the list file.
        if (!SFileCreateArchive(path.c_str(), MPQ_CREATE_ARCHIVE_V1 | MPQ_CREATE_LISTFILE, 1024, &mpq)) std::abort();
        std::uint32_t seed = 12345;
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 240; ++i) {
            // Sizes from 1 KiB to about 1 MiB; half text-like, half noise.
            std::size_t size = 1024u << (i % 11);
            // Sizes double from 1 KiB to 1 MiB and start over every 11 files. That makes 21 full
            // rounds of 2047 KiB and 9 more files of 511 KiB together, about 42.5 MiB in all.
            bytes.resize(size);
            for (std::size_t k = 0; k < size; ++k) {
                seed = seed * 1103515245 + 12345;
                // Odd files get noise and even ones text from 14 characters; modulo 14 leaves out
                // the literal's closing zero.
                bytes[k] = (i & 1) ? static_cast<std::uint8_t>(seed >> 16)
                                   : static_cast<std::uint8_t>("abcdefgh ijk\r\n"[(seed >> 16) % 14]);
            }
            // Stored, stored encrypted, sectored with raw sectors, imploded.
            static const DWORD flags[] = {0, MPQ_FILE_ENCRYPTED, MPQ_FILE_COMPRESS, MPQ_FILE_IMPLODE};
            // File 0 is stored text, 1 encrypted noise, 2 compressed text and 3 imploded noise,
            // and so on in fours. As 4 and 11 share no factor, each kind meets each size once in
            // 44 files.
            DWORD f = flags[i % 4];
            std::string name = "data\\bench\\file" + std::to_string(i) + ".bin";
            HANDLE file = nullptr;
            // StormLib needs the full size when the file is created, and the file counts as
            // complete only after SFileFinishFile. The compression argument matters only with
            // MPQ_FILE_COMPRESS, so the others pass 0.
            if (!SFileCreateFile(mpq, name.c_str(), 0, static_cast<DWORD>(size), 0, f | MPQ_FILE_REPLACEEXISTING, &file) ||
                !SFileWriteFile(file, bytes.data(), static_cast<DWORD>(size),
                                (f & MPQ_FILE_COMPRESS) ? MPQ_COMPRESSION_PKWARE : 0) ||
                !SFileFinishFile(file))
                std::abort();
            names.push_back(name);
            totalBytes += size;
        }
        // Closing saves the archive's tables and list file, so it must come before either reader
        // opens the path.
        SFileCloseArchive(mpq);
    }
    // The archive goes first because rmdir removes only an empty folder.
    ~Fixture() {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void OurReader(benchmark::State& state) {
    Fixture& f = Data();
    kq::ArchiveHandle archive = kq::NoHandle;
    if (!kq::OpenArchive(f.path, 0, 0, &archive)) std::abort();
    // One buffer serves all files, so it stops allocating once it has held the largest.
    // StormLibReader does the same, which keeps memory costs alike.
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        for (const auto& name : f.names) {
            kq::MpqFile file = kq::NoHandle;
            if (!kq::OpenArchiveFile(archive, name, 0, &file)) std::abort();
            buffer.resize(kq::GetArchiveFileSize(file, 0));
            std::uint32_t copied = 0;
            kq::ReadArchiveFile(file, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &copied, 0);
            kq::CloseArchiveFile(file);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    kq::CloseArchive(archive);
    // Gives the table a throughput figure: the bytes of one full pass times the number of passes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.totalBytes));
}

void StormLibReader(benchmark::State& state) {
    Fixture& f = Data();
    HANDLE mpq = nullptr;
    if (!SFileOpenArchive(f.path.c_str(), 0, MPQ_OPEN_READ_ONLY, &mpq)) std::abort();
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        for (const auto& name : f.names) {
            HANDLE file = nullptr;
            if (!SFileOpenFileEx(mpq, name.c_str(), 0, &file)) std::abort();
            buffer.resize(SFileGetFileSize(file, nullptr));
            DWORD read = 0;
            SFileReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
            SFileCloseFile(file);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    SFileCloseArchive(mpq);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.totalBytes));
}

BENCHMARK(OurReader)->Unit(benchmark::kMillisecond);
BENCHMARK(StormLibReader)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The ratio is 0 when a filter left out either reader; nothing is printed then, and Data is
    // not called just for the summary.
    double ratio = kq::bench::RunAndCompare(argc, argv, "OurReader", "StormLibReader");
    if (ratio > 0)
        std::printf("\n%zu files, %.1f MiB: our reader takes %.2f x the time of StormLib\n", Data().names.size(),
                    Data().totalBytes / 1048576.0, ratio);
    return 0;
}
