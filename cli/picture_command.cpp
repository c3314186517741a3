/*
 * Writes a decoded picture in the right colours and turns faults into exit statuses.
 * WritePictureIn first settles 32-bit pictures, written as they are or matched to the chosen
 * palette, and then the others, which go out with their own entries or, when own is null, the
 * chosen ones. On those others matchChosen has no effect.
 */
#include "cli/picture_command.h"

#include <cstdio>

#include "cli/fault_report.h"
#include "platform/byte_reader.h"
#include "sprites/color_maps.h"

namespace kq::cli {

int ReportProblem(std::string_view command, const std::optional<Fault>& problem) {
    return problem ? ReportFault(command, *problem) : StatusOk;
}

int WritePictureIn(std::string_view command, const std::string& output, const DibBitmap& picture, const Palette* own,
                   bool matchChosen, PaletteEntries chosenEntries) {
    if (picture.BitsPerPixel() == 32 && !matchChosen) {
        return WritePicture(command, output, picture, chosenEntries) ? StatusOk : StatusFailed;
    }
    if (picture.BitsPerPixel() == 32) {
        // What the viewer shows for such a picture: the palette's nearest colours.
        const Palette chosen(chosenEntries, 256);
        DibBitmap indexed(picture.Width(), picture.Height(), 8);
        // Its pixels are written below, so a bitmap that reports a problem must stop here.
        if (const auto& fault = indexed.Problem()) return ReportFault(command, *fault);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                // Rows are found through each bitmap's own Stride, as the two may differ: pixel x
                // = 3 lies 12 bytes into its row here and 3 bytes into the indexed one.
                const std::uint32_t pixel = LoadLe32(picture.Bits() + static_cast<std::size_t>(y) * picture.Stride() +
                                                     4 * static_cast<std::size_t>(x));
                indexed.Bits()[static_cast<std::size_t>(y) * indexed.Stride() + x] =
                    static_cast<std::uint8_t>(chosen.GetNearestIndex(SwapRedBlue(pixel)));
            }
        return WritePicture(command, output, indexed, chosenEntries) ? StatusOk : StatusFailed;
    }
    if (!own) return WritePicture(command, output, picture, chosenEntries) ? StatusOk : StatusFailed;
    // The picture is written in its own colours.
    std::uint8_t entries[256 * PaletteEntryBytes];
    for (int i = 0; i < 256; ++i) {
        const Palette::Entry& e = own->EntryAt(i);
        // Blue comes first and the fourth byte is zero: colour 2 fills bytes 8 to 11.
        entries[4 * i] = e.blue;
        entries[4 * i + 1] = e.green;
        entries[4 * i + 2] = e.red;
        entries[4 * i + 3] = 0;
    }
    return WritePicture(command, output, picture, PaletteEntries(entries)) ? StatusOk : StatusFailed;
}

}  // namespace kq::cli
