// Export speed, each against a peer in the same run:
//   GIF: a 256-frame 256 x 256 direction with our encoder and with giflib's
//        EGifPutLine (same frames, same colour table, both into memory);
//   PNG: numbered indexed frames as the PNG writer makes them, and libpng's
//        own writing of the same rows with its default settings;
//   batch: quillet export of a few thousand sprites with -j 1 and with -j
//        the processor count.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=ON
//   ninja -C build/bench export_bench && build/bench/bench/export_bench
#include <gif_lib.h>
#include <png.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_reporter.h"
#include "cli/quillet.h"
#include "export/gif_encoder.h"
#include "export/png_exporters.h"
#include "export/sequence_exporters.h"
#include "platform/message_box.h"
#include "sprites/dc6_writer.h"
#include "sprites/dib_bitmap.h"
#include "tests/support/storm_archive.h"

namespace {

// Times three pairs of exporters on generated data and prints the ratio of each pair. TestFrames
// gives the GIF and PNG benchmarks one set of fixed frames, and BatchArchive writes one archive
// for both batch runs; each is made on first use, ahead of the timed loop. Both sides of a pair
// handle the same input per iteration, all 256 frames for GIF and the first 16 for PNG, so their
// times divide directly. RatioReporter keeps the times under the benchmark names, and main looks
// them up by those names after the run.
constexpr int Side = 256, Frames = 256;

// Sprite-like frames: a blob of runs on transparent index 0, moving a little.
const std::vector<std::vector<std::uint8_t>>& TestFrames() {
    static const auto frames = [] {
        std::vector<std::vector<std::uint8_t>> all(Frames, std::vector<std::uint8_t>(Side * Side, 0));
        // The fixed seed and loop order give the same frames in every run, so byte counts stay
        // comparable from one run to the next.
        std::uint32_t seed = 99;
        for (int f = 0; f < Frames; ++f)
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x) {
                    // The disc's centre runs from x = 128 to 143 and starts over every 16 frames.
                    // With radius 100 it spans x = 28 to 243 at most, so it is not cut off at the
                    // frame's edge.
                    const int dx = x - 128 - (f % 16), dy = y - 128;
                    if (dx * dx + dy * dy > 100 * 100) continue;
                    // The seed advances only for pixels inside the disc. The noise bit is taken
                    // from the top of the word because the low bits of such a generator repeat
                    // after short periods.
                    seed = seed * 1103515245u + 12345u;
                    // Values lie between 16 and 56, so no pixel of the disc falls on transparent
                    // index 0. At f = 0, x = y = 128 the sum is 21 + 25 = 46, which modulo 40 is
                    // 6, giving 22 or 23 with the noise bit. The colour steps every 6 pixels
                    // across, and the noise breaks up those runs.
                    all[f][y * Side + x] = static_cast<std::uint8_t>(16 + ((x / 6 + y / 5 + f) % 40) + ((seed >> 28) & 1));
                }
        return all;
    }();
    return frames;
}

void OurGif(benchmark::State& state) {
    const auto& frames = TestFrames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new encoder for each iteration puts the set-up, the colour table and the closing
        // inside the measured time, as GiflibPutLine does with its own.
        kq::GifEncoder gif(Side, Side, 256, 8, 0);
        for (int i = 0; i < 256; ++i) gif.SetColor(i, i, i, i);
        for (const auto& f : frames) gif.WriteImage(0, 0, Side, Side, {f.data(), Side, Side, Side}, 1, 4);
        gif.Close();
        // The size is read after Close, once the stream is complete. It ends up in the "bytes"
        // counter, so the table shows output size beside speed for both encoders.
        bytes = gif.Bytes().size();
        benchmark::DoNotOptimize(gif.Bytes().data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// giflib calls this for each piece of output. UserData is the vector pointer given to EGifOpen,
// and any result other than the requested length would count as a write error.
int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

void GiflibPutLine(benchmark::State& state) {
    const auto& frames = TestFrames();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
        GifColorType colors[256];
        for (int i = 0; i < 256; ++i) colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
        // giflib copies the colours into the map here and copies the map again in
        // EGifPutScreenDesc, so this map stays ours and is freed below.
        ColorMapObject* map = GifMakeMapObject(256, colors);
        EGifPutScreenDesc(gif, Side, Side, 8, 0, map);
        for (const auto& f : frames) {
            // A null local map makes the image use the screen's colour table, so the table is
            // written once and not with each frame.
            EGifPutImageDesc(gif, 0, 0, Side, Side, false, nullptr);
            for (int y = 0; y < Side; ++y)
                EGifPutLine(gif, const_cast<GifPixelType*>(f.data() + y * Side), Side);
        }
        // Closing writes the trailer and frees the gif handle, so the size of out is final only
        // after this call.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The PNG writer's work per frame: the frame's box read out of the picture,
// then coded.
void OurPngFrames(benchmark::State& state) {
    // Only 16 of the 256 frames are coded per iteration. LibpngDefault takes the same 16, and the
    // two loops have to stay alike for the ratio to mean anything.
    const auto& frames = TestFrames();
    // The rows are copied in by the picture's own stride, and that copy is part of the measured
    // time along with the read back through box.
    kq::DibBitmap picture(Side, Side, 8);
    std::array<std::uint8_t, 768> rgb{};
    for (auto _ : state) {
        for (int f = 0; f < 16; ++f) {
            for (int y = 0; y < Side; ++y)
                std::copy_n(frames[f].data() + y * Side, Side, picture.Bits() + y * picture.Stride());
            std::vector<std::uint8_t> pixels(Side * Side);
            const kq::PictureBox box{&picture, 0, 0, Side, Side};
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x) pixels[y * Side + x] = box.At(x, y);
            auto png = kq::EncodeIndexedPng(Side, Side, pixels, rgb, 0);
            benchmark::DoNotOptimize(png.data());
        }
    }
}

// The io pointer is the vector handed to png_set_write_fn, so it must stay alive until the write
// structure is destroyed.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Given a null flush function, libpng would fall back to its own, which treats the io pointer as a
// FILE. Here that pointer is a vector, so an empty function has to be passed.
void NoFlush(png_structp) {}

void LibpngDefault(benchmark::State& state) {
    const auto& frames = TestFrames();
    png_color colors[256] = {};
    for (auto _ : state) {
        for (int f = 0; f < 16; ++f) {
            std::vector<std::uint8_t> out;
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            png_set_write_fn(png, &out, AppendPng, NoFlush);
            png_set_IHDR(png, info, Side, Side, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_PLTE(png, info, colors, 256);
            // The header and palette must be written before the first row, and png_write_end after
            // the last one.
            png_write_info(png, info);
            for (int y = 0; y < Side; ++y) png_write_row(png, const_cast<png_bytep>(frames[f].data() + y * Side));
            png_write_end(png, info);
            png_destroy_write_struct(&png, &info);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

constexpr int Sprites = 3000;

// Both batch benchmarks share this archive, so it is built once however many of them run.
const std::string& BatchArchive() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "quillet-export-bench.mpq").string();
        std::vector<kq::test::StormEntry> entries;
        for (int s = 0; s < Sprites; ++s) {
            std::vector<std::vector<std::uint8_t>> pixels(8);
            std::vector<kq::Dc6FrameImage> images;
            for (int f = 0; f < 8; ++f) {
                // Widths run from 24 to 40 and heights from 30 to 50, changing with both sprite
                // and frame. Sprite 16, frame 0 is 24 + 16 = 40 wide and 30 + 48 % 21 = 36 high.
                const int w = 24 + (s + f) % 17, h = 30 + (s * 3 + f) % 21;
                pixels[f].assign(w * h, static_cast<std::uint8_t>(1 + (s + f) % 200));
                // Every seventh pixel becomes 0, while the fill is between 1 and 200, so a frame
                // is not one unbroken run of a single value.
                for (int i = 0; i < w * h; i += 7) pixels[f][i] = 0;
                images.push_back({{pixels[f], w, h}, -w / 2, 4});
            }
            const auto dc6 = kq::BuildDc6File(1, 8, images);
            char name[64];
            std::snprintf(name, sizeof name, "data\\global\\bench\\s%04d.dc6", s);
            entries.push_back({name, std::vector<std::uint8_t>(dc6.begin(), dc6.end())});
        }
        // Act 1's palette, which the command draws with by default.
        std::vector<std::uint8_t> palDat(768);
        // Each group of three bytes holds the same value, so entry n is the grey (n, n, n), up to
        // 255 for the last.
        for (int i = 0; i < 768; ++i) palDat[i] = static_cast<std::uint8_t>(i / 3);
        entries.push_back({"data\\global\\palette\\act1\\pal.dat", palDat});
        kq::test::MakeStormArchive(p, entries);
        return p;
    }();
    return path;
}

void Batch(benchmark::State& state, const char* jobs) {
    const std::string& archive = BatchArchive();
    const std::string out = (std::filesystem::temp_directory_path() / "quillet-export-bench-out").string();
    for (auto _ : state) {
        // Each pass starts without an output folder, so no export meets the files of the pass
        // before. The removal is inside the loop and therefore counts towards the time.
        std::filesystem::remove_all(out);
        const int status = kq::cli::RunQuillet({"export", archive, "data\\global\\bench\\*.dc6", "-C", out, "-j", jobs});
        if (status != 0) state.SkipWithError("export failed");
    }
    std::filesystem::remove_all(out);
}

void BatchOneJob(benchmark::State& state) { Batch(state, "1"); }
void BatchAllCores(benchmark::State& state) {
    // hardware_concurrency may return 0 when the count is unknown; the maximum keeps the job count
    // at 1 or more.
    static const std::string cores = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    Batch(state, cores.c_str());
}

BENCHMARK(OurGif)->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibPutLine)->Unit(benchmark::kMillisecond);
BENCHMARK(OurPngFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(LibpngDefault)->Unit(benchmark::kMillisecond);
// A fixed iteration count adds "/iterations:2" to the benchmark's name. The lookups in main spell
// out that suffix, so a change here needs the same change there, or the ratio becomes 0.
BENCHMARK(BatchOneJob)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BatchAllCores)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    kq::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Ratio gives 0 when either side did not run, so a filtered run prints 0.00 for the pairs it
    // left out.
    std::printf("\nGIF, %d frames of %d x %d: ours takes %.2f x the time of giflib's EGifPutLine\n", Frames, Side, Side,
                reporter.Ratio("OurGif", "GiflibPutLine"));
    std::printf("PNG frames: ours takes %.2f x the time of libpng's default writing\n",
                reporter.Ratio("OurPngFrames", "LibpngDefault"));
    // Here the single job is on top, so a figure above 1 is the speed-up from running more jobs.
    std::printf("Batch of %d sprites: -j 1 takes %.2f x the time of -j %u\n", Sprites,
                reporter.Ratio("BatchOneJob/iterations:2", "BatchAllCores/iterations:2"),
                std::max(1u, std::thread::hardware_concurrency()));
    return 0;
}
