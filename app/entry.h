#pragma once
// The program's entry and exit around WinMain.
#include <string>
#include <string_view>

namespace kq {

using WinMainFunction = int (*)(std::string_view firstArgument);

// Splits the command line (blanks and control characters separate
// arguments; a double-quoted run is one argument), starts the stopwatch,
// runs winMain and reports bytes still allocated through MemAlloc.
int ProgramEntry(std::string_view commandLine, WinMainFunction winMain);

// Opens the game data, runs the application and closes the game data;
// -1 when start-up failed.
int WinMain(std::string_view firstArgument);

// The program's version, as --version and the About box give it.
inline constexpr const char* ProgramVersion = "0.1";

// Process-wide: the archive or file the command line named, opened once the
// main window is up; empty when none.
extern std::string StartArgument;

}  // namespace kq
