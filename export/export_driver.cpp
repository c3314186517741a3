/*
 * Works out from an extension and a game path which writer an export uses, which folder it fills
 * and which name it proposes. The extension is compared exactly in upper case by MakeExporter and
 * ExportDestination, so it has to go through UpperExtension first. ExportTargetName does the path
 * work, and PrepareDefaultName adds the making of folders to it.
 */
#include "export/export_driver.h"

#include <string>

#include "export/export_files.h"
#include "export/gif_exporter.h"
#include "export/png_exporters.h"
#include "export/sequence_exporters.h"
#include "platform/files.h"
#include "platform/game_paths.h"
#include "platform/message_box.h"

namespace kq {

namespace {

// Writing DCC or DC6 is only done by the sources that hold such files.
class NotImplementedExporter : public Exporter {
public:
    explicit NotImplementedExporter(const char* caption) : caption_(caption) {}
    // Refusing here makes ExportFrames return Refused before it draws a frame.
    Status Begin(const std::string& path, int, int, int, int, int, int, int) override {
        ShowMessage("Export Not Implemented", caption_);
        return Fault{.kind = FaultKind::Unsupported, .file = path, .detail = "export not implemented"};
    }

private:
    // The pointer is kept without copying the text, so the caption must outlive the writer;
    // MakeExporter passes string literals.
    const char* caption_;
};

}  // namespace

std::string ExportTargetName(std::string_view filePath, const std::string& folder, std::string_view extension,
                             FolderListings* listings) {
    std::string name(filePath);
    // Four characters are cut without looking for a dot: "data/hero.dcc" with "gif" gives
    // "data/hero.gif". A shorter name is kept whole and gets the extension added.
    if (name.size() >= 4) name.resize(name.size() - 4);
    name += ".";
    name += extension;
    if (CheckGamePath(filePath) != GamePathProblem::None) {
        const std::size_t cut = name.find_last_of("\\/");
        return cut == std::string::npos ? name : name.substr(cut + 1);
    }
    return listings ? listings->ResolveForWriting(folder, GamePathToRelative(name))
                    : ResolveForWriting(folder, GamePathToRelative(name));
}

std::string PrepareDefaultName(std::string_view filePath) {
    const std::string local = ExportTargetName(filePath, "", "gif");
    if (CheckGamePath(filePath) != GamePathProblem::None) return local;
    // The result of MakeDirectories is not looked at: the name is proposed even if its folders
    // could not be made.
    if (const std::size_t slash = local.rfind('/'); slash != std::string::npos) MakeDirectories(local.substr(0, slash));
    return local;
}

std::string UpperExtension(std::string_view extension) {
    std::string upper(extension);
    // Changes ASCII letters alone, independent of the locale; "jpeg" becomes "JPEg".
    for (std::size_t i = 0; i < upper.size() && i < 3; ++i)
        if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
    return upper;
}

std::string ExportDestination(std::string_view target, std::string_view extension, bool sheet) {
    const char* suffix = nullptr;
    if (extension == "GIF") suffix = "_gif";
    if (extension == "PCX") suffix = "_pcx";
    if (extension == "BMP") suffix = "_bmp";
    if (extension == "PNG") suffix = sheet ? "_sheet" : "_png";
    // An unlisted extension returns the target untouched, while the others also get their
    // backslashes turned: "out\hero.png" as a sheet gives "out/hero_sheet".
    if (!suffix) return std::string(target);
    return ExportStem(target) + suffix;
}

std::unique_ptr<Exporter> MakeExporter(std::string_view extension, bool sheet) {
    if (extension == "GIF") return std::unique_ptr<Exporter>(new GifExporter);
    if (extension == "PCX") return std::unique_ptr<Exporter>(new PcxExporter);
    if (extension == "BMP") return std::unique_ptr<Exporter>(new BmpExporter);
    if (extension == "PNG")
        return sheet ? std::unique_ptr<Exporter>(new SheetExporter) : std::unique_ptr<Exporter>(new PngExporter);
    // DCC and DC6 get a writer that refuses in Begin, so null is left to mean an unknown
    // extension, at which ExportDirections stops.
    if (extension == "DCC") return std::unique_ptr<Exporter>(new NotImplementedExporter("Export to DCC"));
    if (extension == "DC6") return std::unique_ptr<Exporter>(new NotImplementedExporter("Export to DC6"));
    return nullptr;
}

}  // namespace kq
