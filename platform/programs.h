#pragma once
// Starting other programs: found on the search path, started directly with
// an argument vector (never through a shell, so no character of an argument
// has a meaning), in a working directory of their own, with environment
// values added, and left running: nothing waits for them and no zombie
// stays behind. Also where this program itself lives, and opening a
// document or folder with the desktop's handler.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kq {

// A name with a '/' is a path (relative ones to the working directory);
// otherwise each folder of $PATH is tried in order (an empty $PATH:
// /usr/local/bin:/usr/bin:/bin). The executable regular file found, or
// nullopt.
std::optional<std::string> FindProgram(const std::string& name);

struct ProgramLaunch {
    std::string program;                 // a path, as FindProgram gives it
    std::vector<std::string> arguments;  // after argv[0], which is `program`
    std::string workingDirectory;        // empty: this process's
    std::vector<std::pair<std::string, std::string>> environment;  // set or replaced
};

struct LaunchResult {
    bool started = false;
    int error = 0;  // errno of what failed: fork, the working directory, exec
};

// Starts the program and returns once it runs (or failed to start); its
// standard streams are this program's, its other files are not inherited.
LaunchResult StartProgram(const ProgramLaunch& launch);

// The folder of this program's executable, without a trailing slash.
std::string ExecutableFolder();

// How handing a file or folder to the desktop went.
enum class DesktopOpen {
    Opened,      // xdg-open runs with the path
    Missing,     // the path does not exist: nothing was started
    NoOpener,    // xdg-open is not on the search path
    NotStarted,  // xdg-open was found but could not be started
};

// Opens the file or folder with the desktop's default action: "xdg-open
// PATH", started as above.
DesktopOpen OpenWithDesktop(const std::string& path);

// The message for an opener that is missing or would not start: "cannot
// open PATH : xdg-open is not installed"; empty for the other outcomes.
std::string DesktopOpenProblem(DesktopOpen outcome, const std::string& path);

}  // namespace kq
