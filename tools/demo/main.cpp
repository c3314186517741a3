// make-demo-game OUTDIR: writes a small game folder made of synthetic data,
// OUTDIR/game with the four archives, and OUTDIR/mod, the mod folder to run
// the program in, with a few loose files and an external list file. The same
// bytes come out on every run.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/demo/archive_writer.h"
#include "tools/demo/demo_content.h"
#include "tools/demo/mod_folder.h"

namespace kq::demo {
namespace {

// Room for the files still to come; the hash table gets 1024 entries.
constexpr std::uint32_t kMaxFiles = 1023;

struct ActPalettes {
    std::array<PaletteColors, 5> colors;
    ActPalettes() {
        for (int act = 1; act <= 5; ++act) colors[act - 1] = MakeActPalette(act);
    }
    const PaletteColors& Act(int act) const { return colors[act - 1]; }
};

std::string ActPath(int act, std::string_view file) {
    return "data\\global\\palette\\ACT" + std::to_string(act) + "\\" + std::string(file);
}

// patch_d2.mpq: searched first, so its readme.txt hides the one in d2data.mpq.
void FillPatch(ArchiveWriter& mpq) {
    constexpr StringTableEntry strings[] = {
        {"strDemoPatch", "Patch strings are loaded when patch_d2.mpq is open."},
        {"strDemoVersion", "Demo data 1"},
        {"WarpDemoTown", "Demo Town (patched)"},
    };
    mpq.Add("data\\local\\LNG\\ENG\\patchstring.tbl", MakeStringTable(strings), Storage::Imploded);

    constexpr std::string_view readme[] = {
        "Korvane Quillet demo game data",
        "",
        "This is the newer copy of this file, from patch_d2.mpq.",
        "The archives are searched in the order patch_d2.mpq, d2exp.mpq, d2data.mpq,",
        "d2char.mpq, so this copy is the one that opens.",
    };
    mpq.Add("data\\local\\demo\\readme.txt", TextFile(readme), Storage::Imploded);

    // Long enough for two compressed sectors under the position-fixed key.
    std::vector<std::string> notes = {"Patch notes", "This file is encrypted with a key fixed by its position."};
    for (int change = 1; notes.size() < 120; ++change) {
        notes.push_back("- change " + std::to_string(change) + ": the demo data was rebuilt from synthetic tables.");
    }
    mpq.Add("data\\local\\demo\\patch-notes.txt", TextFile(std::vector<std::string_view>(notes.begin(), notes.end())),
            Storage::PkwareFixKey);
}

void FillExpansion(ArchiveWriter& mpq) {
    constexpr StringTableEntry strings[] = {
        {"WarpDemoHarbour", "Demo Harbour"},
        {"WarpDemoCliffs", "Demo Cliffs"},
        {"strDemoExpansion", "Expansion strings are loaded when d2exp.mpq is open."},
        {"strDemoGreeting", "Welcome to the expansion."},
    };
    mpq.Add("data\\local\\LNG\\ENG\\expansionstring.tbl", MakeStringTable(strings), Storage::Imploded);
    mpq.Add("data\\global\\sfx\\misc\\demostereo.wav", MakeToneWav(2, 11025, 330), Storage::WaveStereo);

    constexpr std::string_view text[] = {
        "Expansion demo data",
        "This file is stored as is, but encrypted.",
    };
    mpq.Add("data\\local\\demo\\expansion.txt", TextFile(text), Storage::StoredEncrypted);
    // A second "Index" file for the palette chooser, listed by this archive.
    mpq.Add("data\\global\\items\\palette\\invgreybrown.dat", MakeColorMapFile(MakeActPalette(1), 8),
            Storage::Imploded);
}

void FillData(ArchiveWriter& mpq, const ActPalettes& palettes) {
    // One storage kind per act palette, so each kind carries a file the
    // program loads at start-up.
    constexpr Storage palDatStorage[5] = {Storage::Imploded, Storage::Stored, Storage::StoredEncrypted,
                                          Storage::PkwareFixKey, Storage::Pkware};
    for (int act = 1; act <= 5; ++act) {
        mpq.Add(ActPath(act, "pal.dat"), EncodePalDat(palettes.Act(act)), palDatStorage[act - 1]);
    }
    for (int act = 1; act <= 5; ++act) {
        mpq.Add(ActPath(act, "pal.pl2"), MakePl2(palettes.Act(act)),
                act == 2 ? Storage::ImplodedEncrypted : Storage::Imploded);
    }
    mpq.Add("data\\global\\items\\palette\\grey.dat", MakeColorMapFile(palettes.Act(1), 21), Storage::Imploded);
    mpq.Add("data\\global\\palette\\palshift.dat", MakePalShift(), Storage::Imploded);
    mpq.Add("data\\global\\ui\\panel\\demopanel.dc6", MakePanelDc6(), Storage::Imploded);
    mpq.Add("data\\global\\ui\\FrontEnd\\demolandscape.dc6", MakeLandscapeDc6(), Storage::Imploded);
    mpq.Add("data\\local\\font\\latin\\font16.dc6", MakeFont16Dc6(), Storage::Imploded);
    mpq.Add("data\\local\\font\\latin\\font16.tbl", MakeFont16Table(), Storage::Imploded);
    // The splash screen: its palette, its picture and its two fonts.
    mpq.Add("data\\global\\palette\\loading\\pal.dat", EncodePalDat(MakeLoadingPalette()), Storage::Imploded);
    mpq.Add("data\\global\\ui\\loading\\loadingscreen.dc6", MakeLoadingScreenDc6(), Storage::Imploded);
    mpq.Add("data\\local\\font\\latin\\font42.dc6", MakeFont42Dc6(), Storage::Imploded);
    mpq.Add("data\\local\\font\\latin\\font42.tbl", MakeFont42Table(), Storage::Imploded);
    mpq.Add("data\\local\\font\\latin\\font24.dc6", MakeFont24Dc6(), Storage::Imploded);
    mpq.Add("data\\local\\font\\latin\\font24.tbl", MakeFont24Table(), Storage::Imploded);

    mpq.Add("data\\global\\excel\\lvltypes.txt", MakeLevelTypesTable(), Storage::Imploded);
    mpq.Add("data\\global\\excel\\lvlprest.txt", MakeLevelPresetsTable(), Storage::Imploded);

    constexpr StringTableEntry strings[] = {
        {"WarpDemoTown", "Demo Town"},
        {"WarpDemoFields", "Demo Fields"},
        {"WarpDemoCrypt", "Demo Crypt"},
        {"strDemoGreeting", "Welcome to the demo game."},
        {"strDemoFarewell", "Farewell, traveller."},
        {"strDemoTwoLines", "First line\nSecond line"},
    };
    mpq.Add("data\\local\\LNG\\ENG\\string.tbl", MakeStringTable(strings), Storage::Imploded);

    mpq.Add("data\\global\\sfx\\misc\\demo.wav", MakeToneWav(1, 13230, 440), Storage::WaveMono);

    constexpr std::string_view readme[] = {
        "Korvane Quillet demo game data",
        "",
        "Every file in these archives is synthetic; none comes from the game.",
        "This is the older copy of this file, from d2data.mpq; patch_d2.mpq holds a newer one.",
    };
    mpq.Add("data\\local\\demo\\readme.txt", TextFile(readme), Storage::Imploded);

    // One sector exactly, and one sector and a byte.
    mpq.Add("data\\global\\demo\\sector4096.bin", PatternBlob(4096, 1), Storage::Imploded);
    mpq.Add("data\\global\\demo\\sector4097.bin", PatternBlob(4097, 2), Storage::Pkware);
}

// Game paths of d2char.mpq that the mod folder also uses.
constexpr std::string_view CharOrb = "data\\global\\chars\\demo\\demoorb.dc6";
constexpr std::string_view CharWisp = "data\\global\\chars\\demo\\demowisp.dc6";
constexpr std::string_view CharNotes = "data\\global\\chars\\demo\\notes.txt";
constexpr std::string_view CharRing = "data\\global\\items\\invdemoring.dc6";
// Only in the mod folder.
constexpr std::string_view ModGem = "data\\global\\items\\invdemogem.dc6";

// d2char.mpq: the source shown at start-up, so its list is the first walk:
// sprites in three folders, other kinds of file, and names it lists but does
// not hold ("Existing files only" off shows them).
void FillChar(ArchiveWriter& mpq) {
    mpq.Add(CharOrb, MakeOrbDc6(), Storage::Imploded);
    constexpr std::string_view notes[] = {
        "Character data of the demo game",
        "demoorb.dc6 and demowisp.dc6 turn in 8 directions; the wisp's frames",
        "each have their own size and offsets.",
        "The mod folder holds a recoloured demoorb.dc6: turn on Use Local Files.",
    };
    mpq.Add(CharNotes, TextFile(notes), Storage::ImplodedEncrypted);
    mpq.Add("data\\global\\demo\\pattern.bin", PatternBlob(20000, 3), Storage::Imploded);
    mpq.Add("data\\global\\demo\\raw.bin", PatternBlob(9000, 4), Storage::Stored);
    // Not a multiple of 4: the last three bytes stay unencrypted.
    mpq.Add("data\\global\\demo\\cipher.bin", PatternBlob(10003, 5), Storage::StoredEncrypted);

    mpq.Add(CharWisp, MakeWispDc6(), Storage::Pkware);
    mpq.Add("data\\global\\ui\\panel\\demoarrows.dc6", MakeArrowButtonsDc6(), Storage::Imploded);
    mpq.Add(CharRing, MakeRingDc6(), Storage::ImplodedEncrypted);
    mpq.Add("data\\global\\monsters\\demo\\demoghost.dcc", MakeGhostDcc(), Storage::Imploded);
    mpq.Add("data\\global\\monsters\\demo\\demotorch.dcc", MakeTorchDcc(), Storage::Pkware);
    mpq.Add("data\\global\\ui\\demo\\demotitle.pcx", MakeTitlePcx(), Storage::Imploded);
    mpq.Add("data\\global\\ui\\demo\\demobanner.bmp", MakeBannerBmp(), Storage::Imploded);
    constexpr std::string_view sprites[] = {
        "Sprite\tDirections\tFrames\tFile",
        "Orb\t8\t8\tdata\\global\\chars\\demo\\demoorb.dc6",
        "Wisp\t8\t10\tdata\\global\\chars\\demo\\demowisp.dc6",
        "Arrows\t4\t3\tdata\\global\\ui\\panel\\demoarrows.dc6",
        "Ring\t1\t1\tdata\\global\\items\\invdemoring.dc6",
    };
    mpq.Add("data\\global\\chars\\demo\\sprites.txt", TextFile(sprites), Storage::Imploded);
    mpq.Add("data\\global\\chars\\demo\\speeds.dat", PatternBlob(640, 6), Storage::Stored);

    // The demo act's town: three tile sets and two maps of different versions
    // (version 18 and 7), named by the Demo Town level type and preset.
    mpq.Add("data\\global\\tiles\\Demo\\Town\\floor.dt1", MakeTownFloorDt1(), Storage::Imploded);
    mpq.Add("data\\global\\tiles\\Demo\\Town\\walls.dt1", MakeTownWallsDt1(), Storage::Imploded);
    mpq.Add("data\\global\\tiles\\Demo\\Town\\trees.dt1", MakeTownTreesDt1(), Storage::Pkware);
    mpq.Add("data\\global\\tiles\\Demo\\Town\\square.ds1", MakeTownSquareDs1(), Storage::Imploded);
    mpq.Add("data\\global\\tiles\\Demo\\Town\\lane.ds1", MakeTownLaneDs1(), Storage::Imploded);

    // A knight composed from its parts by the COF of each mode.
    for (const GameFile& file : MakeComposedCreature()) mpq.Add(file.gamePath, file.bytes, Storage::Imploded);

    mpq.ListOnly("data\\global\\chars\\demo\\missing.dc6");
    mpq.ListOnly("data\\global\\items\\invmissing.dc6");
    mpq.ListOnly("data\\global\\demo\\missing.bin");
}

// The mod folder: a recoloured orb over the archive's, a sprite found only
// here, a text file, and the external list of d2char.mpq ("Use external list
// for d2char.mpq"): some of its names and the sprite found only here. Its
// "(listfile)" is left to "Rebuild Local List".
std::vector<LooseFile> ModFiles() {
    constexpr std::string_view readme[] = {
        "Korvane Quillet demo mod folder",
        "",
        "This folder is the working directory: a modified game reads loose files from it.",
        "data\\global\\chars\\demo\\demoorb.dc6 here is a recoloured copy of the one in d2char.mpq;",
        "with Use Local Files on, it is the one that opens.",
        "data\\global\\items\\invdemogem.dc6 exists only here.",
        "(listfile).3 is an external list for d2char.mpq.",
        "Rebuild Local List writes (listfile) here for the local source.",
    };
    constexpr std::string_view externalList[] = {CharOrb, CharWisp, CharNotes, CharRing, ModGem};
    return {
        {std::string(CharOrb), MakeModOrbDc6()},
        {std::string(ModGem), MakeGemDc6()},
        {"data\\local\\demo\\mod-readme.txt", TextFile(readme)},
        {"(listfile).3", TextFile(externalList)},
    };
}

bool Build(const std::filesystem::path& outDir) {
    std::error_code error;
    std::filesystem::create_directories(outDir / "game", error);
    if (!error) std::filesystem::create_directories(outDir / "mod", error);
    if (error) {
        std::fprintf(stderr, "make-demo-game: cannot create %s: %s\n", outDir.string().c_str(),
                     error.message().c_str());
        return false;
    }

    const ActPalettes palettes;
    auto archive = [&](const char* name, auto fill) {
        ArchiveWriter mpq((outDir / "game" / name).string(), kMaxFiles);
        fill(mpq);
        const bool ok = mpq.Finish();
        std::printf("%s\n", mpq.Path().c_str());
        for (const PackedFile& file : mpq.Packed()) {
            const std::string_view kind = StorageName(file.storage);
            std::printf("  %8zu  %-42.*s %s\n", file.size, static_cast<int>(kind.size()), kind.data(),
                        file.gamePath.c_str());
        }
        for (const std::string& name : mpq.ListedOnly())
            std::printf("  %8s  %-42s %s\n", "", "listed, not held", name.c_str());
        return ok;
    };
    bool ok = archive("patch_d2.mpq", FillPatch);
    ok = archive("d2exp.mpq", FillExpansion) && ok;
    ok = archive("d2data.mpq", [&](ArchiveWriter& mpq) { FillData(mpq, palettes); }) && ok;
    ok = archive("d2char.mpq", FillChar) && ok;

    const std::vector<LooseFile> modFiles = ModFiles();
    // Beside the folders, so that it is no file of the mod; written last, so
    // that its time tells when the folder was built.
    ok = WriteModFolder(outDir / "mod", modFiles, outDir / ".mod-manifest") && ok;
    std::printf("%s\n", (outDir / "mod").string().c_str());
    for (const LooseFile& file : modFiles) std::printf("  %8zu  %s\n", file.bytes.size(), file.gamePath.c_str());
    return ok;
}

}  // namespace
}  // namespace kq::demo

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-demo-game OUTDIR\n");
        return 2;
    }
    return kq::demo::Build(argv[1]) ? 0 : 1;
}
