// Import speed, each against a peer in the same run:
//   mapping: a 1024 x 1024 RGBA picture put on a 256-colour palette: our
//            PNG reading, nearest-colour mapping and indexed PNG writing,
//            against ImageMagick's `convert IN +dither -remap PALETTE OUT`
//            (its own reading, remapping and writing, and its start); then
//            the mapping alone; the mean CIELAB error of both results is
//            printed beside the ratio;
//   DCC:     encoding a direction of 16 creature frames of 96 x 96, in ns
//            per pixel.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCH=ON
//   ninja -C build/bench import_bench && build/bench/bench/import_bench
#include <benchmark/benchmark.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "export/import_picture.h"
#include "export/palette_mapping.h"
#include "export/png_exporters.h"
#include "sprites/dcc_encoder.h"

// Handed to posix_spawn so that the child gets this process's environment.
extern char** environ;

namespace {

// The ellipse in Painting is placed with fixed numbers chosen against 1024, so changing this alone
// would move it off centre.
constexpr int Side = 1024;

// A game-like palette: 16 ramps of 16 shades from dark to light.
const std::array<std::uint8_t, 768>& GamePalette() {
    static const auto rgb = [] {
        std::array<std::uint8_t, 768> p{};
        for (int ramp = 0; ramp < 16; ++ramp) {
            const double hue = ramp * 6.2831853 / 16;
            for (int shade = 0; shade < 16; ++shade) {
                const int i = ramp * 16 + shade;
                // Light runs from 1/17 to 16/17, so the grey ramp 0 goes from 15 to 240 and
                // reaches neither black nor white. The other ramps are tinted by the saturation of
                // 0.6.
                const double light = (shade + 1) / 17.0, sat = ramp == 0 ? 0 : 0.6;
                for (int ch = 0; ch < 3; ++ch) {
                    // The channels sit a third of a turn (2.094 radians) apart on the cosine. Its
                    // factor stays between 0.4 and 1 for tinted ramps, so the product stays below
                    // 1 and fits a byte.
                    const double c = light * (1 - sat + sat * (0.5 + 0.5 * std::cos(hue - ch * 2.094)));
                    p[static_cast<std::size_t>(3 * i + ch)] = static_cast<std::uint8_t>(std::lround(255 * c));
                }
            }
        }
        return p;
    }();
    return rgb;
}

// A painted picture: smooth shading with grain, and transparent surroundings.
const kq::ImportPicture& Painting() {
    static const auto picture = [] {
        kq::ImportPicture p;
        p.width = p.height = Side;
        p.rgba.resize(p.PixelCount() * 4);
        // The fixed seed makes the picture the same in every run, so timings and errors can be
        // compared between runs.
        std::mt19937 random(5);
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                std::uint8_t* c = p.rgba.data() + 4 * (static_cast<std::size_t>(y) * Side + x);
                // An ellipse centred on (512, 540) with half axes of 420 and 470 pixels. The
                // corner (0, 0) has dx of about -1.22 and so falls outside.
                const double dx = (x - 512) / 420.0, dy = (y - 540) / 470.0;
                const bool inside = dx * dx + dy * dy < 1;
                // One value from -4 to 4 shared by the three channels, so the grain mostly changes
                // brightness.
                const int grain = static_cast<int>(random() % 9) - 4;
                // With the present constants red spans 86 to 221, green 56 to 234 and blue 36 to
                // 190. The clamps matter only if the slopes or offsets change, since the cast to a
                // byte would otherwise wrap.
                c[0] = static_cast<std::uint8_t>(std::clamp(90 + x / 8 + grain, 0, 255));
                c[1] = static_cast<std::uint8_t>(std::clamp(60 + y / 6 + grain, 0, 255));
                c[2] = static_cast<std::uint8_t>(std::clamp(40 + (x + y) / 14 + grain, 0, 255));
                // Alpha is either full or zero; pixels outside keep their shaded colour, which
                // PrintErrors relies on.
                c[3] = inside ? 255 : 0;
            }
        return p;
    }();
    return picture;
}

// The folder is created on the first call, and the process id in its name keeps simultaneous runs
// apart. main removes it at the end.
const std::string& Folder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("import-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

// The temporary stream closes at the end of the statement, so the data is flushed before another
// reader opens the file.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The painting and the palette as PNG files for both sides.
void PrepareFiles() {
    // RGBA, written by libpng itself, read by both sides.
    const kq::ImportPicture& p = Painting();
    // libpng's simplified interface needs the structure zeroed and the version set before use. In
    // the write call, the first 0 keeps 8-bit samples and the second means rows are packed without
    // gaps.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = Side;
    image.height = Side;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, (Folder() + "/rgba.png").c_str(), 0, p.rgba.data(), 0, nullptr);
    // Uses each of the 256 indexes once in a 16 x 16 picture, because -remap takes its colours
    // from the pixels of the picture it is given.
    std::vector<std::uint8_t> palettePixels(256);
    for (int i = 0; i < 256; ++i) palettePixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    WriteBytes(Folder() + "/palette.png", kq::EncodeIndexedPng(16, 16, palettePixels, GamePalette(), -1));
}

// Runs a program and waits for it, returning its exit code, or -1 if it could not be started or
// was ended by a signal. posix_spawn does not search PATH, so the first argument must be a path.
int Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call; the list must end with a
    // null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // Waiting keeps the child's whole run within the wall time of the benchmark iteration.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file's bytes are loaded once outside the loop, while decoding, building the mapper, mapping
// and encoding are timed. The mapper is rebuilt in each iteration, just as convert loads its
// palette in each run.
void OurPngMapping(benchmark::State& state) {
    const std::vector<std::uint8_t> file = ReadBytes(Folder() + "/rgba.png");
    for (auto _ : state) {
        auto picture = kq::ReadPngPicture(file, "rgba.png");
        kq::PaletteMapper mapper(GamePalette());
        const auto indexes = kq::MapToPalette(*picture, mapper, {});
        const auto png = kq::EncodeIndexedPng(Side, Side, indexes, GamePalette(), -1);
        benchmark::DoNotOptimize(png.data());
    }
}

// Each iteration starts a new process. +dither turns dithering off, so both sides pick one colour
// per pixel without spreading errors. The remapped.png left behind is what PrintErrors measures.
void ImageMagickRemap(benchmark::State& state) {
    for (auto _ : state)
        if (Run({"/usr/bin/convert", Folder() + "/rgba.png", "+dither", "-remap", Folder() + "/palette.png",
                 Folder() + "/remapped.png"}) != 0)
            state.SkipWithError("convert failed");
}

void OurMappingAlone(benchmark::State& state) {
    const kq::ImportPicture& p = Painting();
    for (auto _ : state) {
        kq::PaletteMapper mapper(GamePalette());
        const auto indexes = kq::MapToPalette(p, mapper, {});
        benchmark::DoNotOptimize(indexes.data());
    }
    // Reports pixels per second, counting 1048576 pixels per iteration, transparent ones included.
    state.SetItemsProcessed(state.iterations() * Side * Side);
}

// The root is taken for each pixel before summing, treating LabDistance as a squared distance.
// Alpha is ignored, and result needs one entry per source pixel.
double MeanError(const kq::ImportPicture& source, const std::vector<std::array<std::uint8_t, 3>>& result) {
    double sum = 0;
    for (std::size_t i = 0; i < source.PixelCount(); ++i) {
        const std::uint8_t* c = source.rgba.data() + 4 * i;
        sum += std::sqrt(kq::LabDistance(kq::RgbToLab(c[0], c[1], c[2]),
                                         kq::RgbToLab(result[i][0], result[i][1], result[i][2])));
    }
    return sum / static_cast<double>(source.PixelCount());
}

// Maps the painting again, since the benchmarks keep no results. Pixels that ours maps to index 0
// get their source colour on both sides, so they add no error but still count in the mean. The
// ellipse covers about 59% of the picture, so an average error of 3.0 inside it would print as
// about 1.77.
void PrintErrors() {
    const kq::ImportPicture& p = Painting();
    kq::PaletteMapper mapper(GamePalette());
    const auto ours = kq::MapToPalette(p, mapper, {});
    std::vector<std::array<std::uint8_t, 3>> oursRgb(p.PixelCount());
    for (std::size_t i = 0; i < p.PixelCount(); ++i)
        // Transparent pixels are compared as the colour they had.
        oursRgb[i] = ours[i] ? std::array<std::uint8_t, 3>{GamePalette()[3 * ours[i]], GamePalette()[3 * ours[i] + 1],
                                                            GamePalette()[3 * ours[i] + 2]}
                             : std::array<std::uint8_t, 3>{p.rgba[4 * i], p.rgba[4 * i + 1], p.rgba[4 * i + 2]};
    std::vector<std::array<std::uint8_t, 3>> theirs(p.PixelCount());
    if (auto remapped = kq::ReadPngPicture(ReadBytes(Folder() + "/remapped.png"), "remapped.png")) {
        for (std::size_t i = 0; i < p.PixelCount(); ++i) {
            // The remapped PNG may come back as palette indexes or as RGBA, so the colour is found
            // either through the 3-byte palette entries or directly in the 4-byte pixels.
            const std::uint8_t* c = remapped->indexed ? remapped->rgb.data() + 3 * remapped->indices[i]
                                                      : remapped->rgba.data() + 4 * i;
            // The mask comes from our result for both sides, so the two means cover the same
            // pixels.
            theirs[i] = ours[i] ? std::array<std::uint8_t, 3>{c[0], c[1], c[2]} : oursRgb[i];
        }
        std::printf("mean CIELAB error over the opaque pixels' picture: ours %.3f, ImageMagick -remap %.3f\n",
                    MeanError(p, oursRgb), MeanError(p, theirs));
    }
}

// A direction of creature frames: a shaded body swinging an arm.
std::vector<std::vector<std::uint8_t>> CreatureFrames(int frames, int side) {
    std::vector<std::vector<std::uint8_t>> all;
    for (int f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side, 0);
        // The frames divide one full turn evenly, 22.5 degrees each for 16 frames, so the swing
        // would join up again after the last.
        const double phase = 6.2831853 * f / frames;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double bx = (x - side / 2.0) / (side * 0.28), by = (y - side * 0.55) / (side * 0.4);
                // For a side of 96 the arm's centre circles (48, 33.6) with radii of 33.6 and
                // 19.2, and the arm is a disc of radius about 6.8.
                const double ax = x - (side / 2.0 + side * 0.35 * std::cos(phase)), ay = y - (side * 0.35 + side * 0.2 * std::sin(phase));
                std::uint8_t v = 0;
                // The body is tested first, so it hides the arm where they overlap. For a side of
                // 96 its shades cannot exceed 35, which keeps them apart from the arm's 40 and the
                // background's 0.
                if (bx * bx + by * by < 1) v = static_cast<std::uint8_t>(20 + (x + y / 3) * 12 / side);
                else if (ax * ax + ay * ay < side * side / 200.0) v = 40;
                pixels[static_cast<std::size_t>(y) * side + x] = v;
            }
        all.push_back(std::move(pixels));
    }
    return all;
}

void DccEncodeDirection(benchmark::State& state) {
    constexpr int Frames = 16, FrameSide = 96;
    const auto pictures = CreatureFrames(Frames, FrameSide);
    std::vector<kq::DccEncoderFrame> frames;
    // The third value cycles through -48, -47 and -46, so the frames do not all share one
    // placement.
    for (int f = 0; f < Frames; ++f) frames.push_back({FrameSide, FrameSide, -FrameSide / 2 + f % 3, 8, pictures[static_cast<std::size_t>(f)]});
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = kq::EncodeDcc(1, Frames, frames, "bench.dcc");
        // A failed encoding shows up as 0 in the bytes counter.
        bytes = encoded ? encoded->bytes.size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    const double pixels = static_cast<double>(Frames) * FrameSide * FrameSide;
    // An inverted rate is elapsed seconds divided by pixels, and the console's "n" suffix makes it
    // read as nanoseconds. An iteration covers 147456 pixels, so 1.47456 ms per iteration would
    // show as 10n.
    state.counters["ns_per_pixel"] =
        benchmark::Counter(pixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The fixed count becomes part of the benchmark's name, so the "/iterations:5" in main must change
// with it, here and on the next line.
BENCHMARK(OurPngMapping)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ImageMagickRemap)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OurMappingAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(DccEncodeDirection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the benchmarks, which read rgba.png and palette.png from the folder.
    PrepareFiles();
    const double ratio = kq::bench::RunAndCompare(argc, argv, "OurPngMapping/iterations:5", "ImageMagickRemap/iterations:5");
    std::printf("PNG read, mapping and PNG write against ImageMagick's -remap: %.3f of its time\n", ratio);
    // Needs the remapped.png written during the run, so it has to come after the benchmarks and
    // before the folder is removed.
    PrintErrors();
    std::filesystem::remove_all(Folder());
    return 0;
}
