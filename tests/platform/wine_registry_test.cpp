/*
 * Checks the lookup of string values in the text of a Wine registry file, passing the text, a key
 * path and a value name and comparing the result, which is empty when nothing suitable is found.
 * The first tests search one realistic text with decoys around the wanted key; the later ones
 * build small texts for the header, damaged lines and escapes.
 */
#include "platform/wine_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace kq {
namespace {

// Once the compiler has read the literal, the separators are single backslashes, while the file
// text doubles them and writes this key in a different case.
constexpr std::string_view GameKey = "Software\\Blizzard Entertainment\\Diablo II";

// A user.reg as Wine writes it, with CRLF line ends as a copy made on
// Windows has them; the wanted value comes after decoys in other keys.
constexpr std::string_view UserReg =
    "WINE REGISTRY Version 2\r\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\r\n"
    "\r\n"
    "#arch=win32\r\n"
    "\r\n"
    "[Software\\\\Other Maker\\\\Game] 1608150000\r\n"
    "#time=1d6d4d0d7c3f3a2\r\n"
    "\"InstallPath\"=\"C:\\\\Wrong\\\\\"\r\n"
    "\r\n"
    "[Software\\\\Blizzard Entertainment\\\\Diablo II\\\\VideoConfig] 1608154100\r\n"
    "\"InstallPath\"=\"C:\\\\Also Wrong\"\r\n"
    "\r\n"
    "[software\\\\blizzard entertainment\\\\DIABLO II] 1608154226\r\n"
    "#time=1d6d4d0d7c3f3a2\r\n"
    "@=\"default value\"\r\n"
    "\"Resolution\"=dword:00000001\r\n"
    "\"Blob\"=hex:22,49,6e,73,74,61,6c,6c,50,61,74,68,22,\\\r\n"
    "  3d,22,43,3a,22\r\n"
    "\"installpath\"=\"C:\\\\Program Files (x86)\\\\Say \\\"\\x41\\\"\\\\\"\r\n"
    "\"Save Path\"=str(2):\"%USERPROFILE%\\\\Saved Games\\\\Diablo II\\\\\"\r\n"
    "\r\n"
    "[Software\\\\Wine] 1608154300\r\n"
    "\"InstallPath\"=\"C:\\\\Later\"\r\n";

TEST(WineRegistry, FindsTheValueOfTheGameKey) {
    // The stored text ends in an escaped backslash followed by the closing quote, so the reader
    // must take escapes in pairs: treating that quote as escaped would run past the end of the
    // value.
    EXPECT_EQ(ReadWineRegistryString(UserReg, GameKey, "InstallPath"), "C:\\Program Files (x86)\\Say \"A\"\\");
    // Case is ignored in both key and value names, and a trailing backslash on the key path makes
    // no difference.
    EXPECT_EQ(ReadWineRegistryString(UserReg, "SOFTWARE\\BLIZZARD ENTERTAINMENT\\DIABLO II\\", "INSTALLPATH"),
              "C:\\Program Files (x86)\\Say \"A\"\\");
    // An expandable string is returned as written, with the variable left in place.
    EXPECT_EQ(ReadWineRegistryString(UserReg, GameKey, "save path"), "%USERPROFILE%\\Saved Games\\Diablo II\\");
    EXPECT_EQ(ReadWineRegistryString(UserReg, "Software\\Wine", "InstallPath"), "C:\\Later");
}

TEST(WineRegistry, OnlyStringValuesMatch) {
    EXPECT_EQ(ReadWineRegistryString(UserReg, GameKey, "Resolution"), std::nullopt);
    EXPECT_EQ(ReadWineRegistryString(UserReg, GameKey, "Blob"), std::nullopt);
    EXPECT_EQ(ReadWineRegistryString(UserReg, GameKey, ""), std::nullopt);
    EXPECT_EQ(ReadWineRegistryString(UserReg, GameKey, "Missing"), std::nullopt);
    // The parent has no section of its own, and the values of the keys below it must not be taken
    // for its own.
    EXPECT_EQ(ReadWineRegistryString(UserReg, "Software\\Blizzard Entertainment", "InstallPath"), std::nullopt);

    // A list of strings is refused even though it is quoted like a plain one.
    std::string multi = "WINE REGISTRY Version 2\n[Game]\n\"Path\"=str(7):\"a\\0b\\0\"\n";
    EXPECT_EQ(ReadWineRegistryString(multi, "Game", "Path"), std::nullopt);
}

TEST(WineRegistry, RefusesTextsThatAreNoWineRegistry) {
    std::string body = "[Game]\n\"Path\"=\"C:\\\\x\"\n";
    // The same body is accepted under the right header, so the refusal that follows is due to the
    // header alone.
    EXPECT_EQ(ReadWineRegistryString("WINE REGISTRY Version 2\n" + body, "Game", "Path"), "C:\\x");
    EXPECT_EQ(ReadWineRegistryString("Windows Registry Editor Version 5.00\n" + body, "Game", "Path"),
              std::nullopt);
    EXPECT_EQ(ReadWineRegistryString("", "Game", "Path"), std::nullopt);
}

TEST(WineRegistry, MalformedLinesAreSkipped) {
    // Each damaged line names the wanted value, so accepting one could give a wrong path, and
    // giving up at one would miss the good line at the end. The first value belongs to no section
    // because its header lacks the bracket. A backslash at a line's end inside a string does not
    // join the next line to it.
    std::string text =
        "WINE REGISTRY Version 2\n"
        "[Game\n"
        "\"Path\"=\"C:\\\\no section\"\n"
        "[Game] 1\n"
        "\"Path\"=\"C:\\\\unterminated\n"
        "\"Path\" \"C:\\\\no equals\"\n"
        "\"Path\n"
        "\"Path\"=\"C:\\\\trailing escape\\\n"
        "  \"Path\" = \"C:\\\\good\"";  // indented, blanks round '=', no final line end
    EXPECT_EQ(ReadWineRegistryString(text, "Game", "Path"), "C:\\good");
}

TEST(WineRegistry, UndoesEscapes) {
    struct EscapeCase {
        std::string_view written;
        std::string_view expected;
    };
    // A hex escape takes up to four digits and stops at the first other character, so \x00e9b is é
    // followed by b. Results are UTF-8: a surrogate pair becomes one character of four bytes, and
    // half a pair becomes the replacement character. Up to three octal digits work too, \101 being
    // 65, the letter A, and a zero character ends the value.
    const EscapeCase cases[] = {
        {"a\\\\b", "a\\b"},
        {"say \\\"hi\\\"", "say \"hi\""},
        {"\\x41\\x42", "AB"},
        {"\\x41g", "Ag"},
        {"\\x0041\\x0042", "AB"},
        {"caf\\xe9", "caf\xC3\xA9"},
        {"\\x00e9b", "\xC3\xA9" "b"},
        {"\\x20ac", "\xE2\x82\xAC"},
        {"\\xd83d\\xde00!", "\xF0\x9F\x98\x80!"},
        {"\\xd83d!", "\xEF\xBF\xBD!"},
        {"\\xq", "xq"},
        {"\\101\\60", "A0"},
        {"tab\\there", "tab\there"},
        {"\\[x\\]", "[x]"},
        {"ends\\0here", "ends"},
        {"", ""},
    };
    for (const EscapeCase& c : cases) {
        std::string text = "WINE REGISTRY Version 2\n[Game]\n\"Value\"=\"" + std::string(c.written) + "\"\n";
        EXPECT_EQ(ReadWineRegistryString(text, "Game", "Value"), std::string(c.expected)) << c.written;
    }
}

TEST(WineRegistry, KeyNamesUseTheSameEscapes) {
    // The escaped brackets belong to the name, so the section must not end at the first closing
    // bracket. The lookup path is given unescaped and in UTF-8.
    std::string text =
        "WINE REGISTRY Version 2\n"
        "[Software\\\\Odd \\[Name\\]\\\\Caf\\xe9] 1\n"
        "\"Path\"=\"found\"\n";
    EXPECT_EQ(ReadWineRegistryString(text, "software\\odd [name]\\caf\xC3\xA9", "path"), "found");
}

}  // namespace
}  // namespace kq
