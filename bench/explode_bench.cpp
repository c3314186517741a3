// Explodes 4096-byte sectors imploded by StormLib (text of the game's kind
// and sprite-like bytes, binary mode, the dictionary StormLib picks), with
// our Explode against StormLib's SCompExplode in the same run; prints the
// ratio of their times.
//
//   build/release/bench/explode_bench
#include <benchmark/benchmark.h>

#include <StormLib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/explode.h"
#include "bench/ratio_reporter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t SectorSize = 4096;
constexpr int SectorCount = 64;

// Even n gives text, odd n sprite-like bytes. Seeding with n and taking plain remainders, not a
// library distribution, makes sector n the same in every run and with every standard library.
Bytes Sector(int n) {
    std::mt19937 random(static_cast<unsigned>(n));
    Bytes data;
    if (n % 2 == 0) {
        static const char* const words[] = {"the",   "archive", "holds", "sprites", "and",  "tables", "of",
                                            "every", "level",   "item",  "\t",      "\r\n", "0",      "255",
                                            "data\\global\\", "monsters", "dc6", "Tristram"};
        while (data.size() < SectorSize) {
            const std::string word = words[random() % std::size(words)];
            data.insert(data.end(), word.begin(), word.end());
            data.push_back(' ');
        }
    } else {
        // Runs of transparent and of a few colours, as sprite rows are.
        while (data.size() < SectorSize) {
            // Runs are 1 to 40 bytes long. About a third are transparent outright, and a few more
            // draw colour 0 from the remainder of 24. Other bytes vary by 0 to 2 within their run,
            // so the largest is 23 + 2 = 25.
            const std::size_t run = 1 + random() % 40;
            const std::uint8_t colour = random() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random() % 24);
            for (std::size_t i = 0; i < run; ++i)
                data.push_back(colour == 0 ? 0 : static_cast<std::uint8_t>(colour + random() % 3));
        }
    }
    // Both loops may overshoot, so the last word or run is cut here to fill the sector exactly.
    data.resize(SectorSize);
    return data;
}

// The same index in both lists means the same sector, once imploded and once as it was.
struct Sectors {
    std::vector<Bytes> compressed;
    std::vector<Bytes> plain;
};

// Imploded once, on the first call, so both benchmarks decode identical input.
const Sectors& Data() {
    static const Sectors sectors = [] {
        Sectors s;
        for (int n = 0; n < SectorCount; ++n) {
            Bytes plain = Sector(n);
            Bytes out(SectorSize * 2);
            // Goes in as the room available and comes back as the size used, to which the buffer
            // is then cut.
            int outSize = static_cast<int>(out.size());
            if (!SCompImplode(out.data(), &outSize, plain.data(), static_cast<int>(plain.size()))) std::abort();
            out.resize(static_cast<std::size_t>(outSize));
            s.compressed.push_back(std::move(out));
            s.plain.push_back(std::move(plain));
        }
        return s;
    }();
    return sectors;
}

// The position in one sector's input and output, handed to the callbacks as their user pointer. It
// keeps no size for out, so whoever fills it must provide enough room.
struct Transfer {
    const std::uint8_t* in;
    std::size_t inLeft;
    std::uint8_t* out;
    std::size_t written;
};

// Gives less than asked near the end and then 0: with 3000 bytes left and 2048 asked each time, it
// returns 2048, 952 and 0.
std::uint32_t Read(std::uint8_t* buffer, std::uint32_t size, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = std::min<std::size_t>(size, t.inLeft);
    std::memcpy(buffer, t.in, n);
    t.in += n;
    t.inLeft -= n;
    return static_cast<std::uint32_t>(n);
}

// Appends, so after Explode written is the size of the whole output.
void Write(const std::uint8_t* buffer, std::uint32_t size, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::memcpy(t.out + t.written, buffer, size);
    t.written += size;
}

void OurExplode(benchmark::State& state) {
    const Sectors& s = Data();
    Bytes out(SectorSize + 4096);
    // One work area serves all calls; static keeps it off the stack.
    alignas(16) static std::array<std::uint8_t, kq::ExplodeWorkAreaSize> work;
    // Checks each sector once before timing, as the speed of a wrong result means nothing. An
    // error reported here keeps the timed loop from running.
    for (int n = 0; n < SectorCount; ++n) {
        Transfer t{s.compressed[n].data(), s.compressed[n].size(), out.data(), 0};
        kq::Explode(Read, Write, &t, work);
        if (t.written != SectorSize || std::memcmp(out.data(), s.plain[n].data(), SectorSize) != 0)
            state.SkipWithError("Explode gave other bytes");
    }
    for (auto _ : state) {
        for (int n = 0; n < SectorCount; ++n) {
            // Made afresh for each call because Read and Write move it forward.
            Transfer t{s.compressed[n].data(), s.compressed[n].size(), out.data(), 0};
            kq::Explode(Read, Write, &t, work);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void StormExplode(benchmark::State& state) {
    const Sectors& s = Data();
    Bytes out(SectorSize * 2);
    for (auto _ : state) {
        for (int n = 0; n < SectorCount; ++n) {
            // StormLib takes the input as writable but does not write it.
            auto* in = const_cast<std::uint8_t*>(s.compressed[n].data());
            // Set again for each call, since SCompExplode replaces it with the size it wrote.
            int outSize = static_cast<int>(out.size());
            SCompExplode(out.data(), &outSize, in, static_cast<int>(s.compressed[n].size()));
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// One iteration decodes all 64 sectors, 262144 bytes, so the times shown are not per sector.
BENCHMARK(OurExplode)->Unit(benchmark::kMicrosecond);
BENCHMARK(StormExplode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const double ratio = kq::bench::RunAndCompare(argc, argv, "OurExplode", "StormExplode");
    if (ratio > 0)
        std::printf("\n%d sectors of %zu bytes: Explode takes %.2f x the time of SCompExplode\n", SectorCount,
                    SectorSize, ratio);
    return 0;
}
