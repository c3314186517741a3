/*
 * Finds programs and starts them detached, reporting whether the start itself worked. FindProgram
 * turns a name into an absolute path, which StartProgram needs because execve does not search
 * PATH. StartProgram forks twice and reads the outcome from a pipe: an errno means failure, end of
 * file means the program is running. OpenWithDesktop joins the two to hand a path to xdg-open.
 */
#include "platform/programs.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

extern char** environ;

namespace kq {

namespace {

// Directories usually carry the execute bit as well, so access alone would accept them.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The environment for the child: ours with the launch's values set.
std::vector<std::string> ChildEnvironment(const ProgramLaunch& launch) {
    std::vector<std::string> result;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        // The '=' must follow the name directly: setting PATH replaces "PATH=/bin" but keeps
        // "PATHS=x". The size test keeps the index within the entry.
        for (const auto& [name, value] : launch.environment)
            replaced = replaced || (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=');
        if (!replaced) result.emplace_back(entry);
    }
    for (const auto& [name, value] : launch.environment) result.push_back(name + "=" + value);
    return result;
}

// The pointers refer to the strings' own buffers, so `strings` must outlive the result unchanged.
// execve needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Only calls that are safe between fork and exec: the child reports a
// failure as its errno through the pipe, which exec closes on success.
[[noreturn]] void RunChild(int reportFd, const char* directory, const char* program, char** argv, char** envp) {
    // Descriptors from 3 up are only marked close-on-exec, not closed, because `reportFd` must
    // still carry the errno if execve fails. Standard input, output and error pass to the program.
    int error = 0;
    if (directory && ::chdir(directory) != 0) {
        error = errno;
    } else {
        ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execve(program, argv, envp);
        error = errno;
    }
    while (::write(reportFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (!IsExecutableFile(name)) return std::nullopt;
        // Made absolute so that the result still holds after the child changes its directory.
        return name.front() == '/' ? name : WorkingDirectory() + "/" + name;
    }
    const char* pathVariable = std::getenv("PATH");
    std::string_view folders = pathVariable && *pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        // With "/usr/bin::/opt" the rounds try "/usr/bin", "." and "/opt". A trailing colon leaves
        // an empty rest, which gives one last round for ".".
        const std::size_t colon = folders.find(':');
        // An empty entry is the working directory.
        const std::string folder = colon == 0 || folders.empty() ? std::string(1, '.') : std::string(folders.substr(0, colon));
        const std::string candidate = folder + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate.front() == '/' ? candidate : WorkingDirectory() + "/" + candidate;
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// Returns once the program has replaced the child or failed to, not when it ends. On failure the
// result carries the errno of the step that failed.
LaunchResult StartProgram(const ProgramLaunch& launch) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> args;
    // By convention the first argument is the program itself.
    args.push_back(launch.program);
    args.insert(args.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv = Pointers(args);
    std::vector<std::string> environment = ChildEnvironment(launch);
    std::vector<char*> envp = Pointers(environment);
    const char* directory = launch.workingDirectory.empty() ? nullptr : launch.workingDirectory.c_str();

    int report[2];
    // Close-on-exec makes a successful execve close the child's write end, which is the success
    // signal.
    if (::pipe2(report, O_CLOEXEC) != 0) return {false, errno};
    // The program is started by a short-lived middle process, so it becomes
    // the init process's child: nobody here has to wait for it.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {false, error};
    }
    if (middle == 0) {
        ::close(report[0]);
        const pid_t program = ::fork();
        if (program == 0) RunChild(report[1], directory, launch.program.c_str(), argv.data(), envp.data());
        // A failed second fork travels through the same pipe, so the caller sees it like a failed
        // execve.
        if (program < 0) {
            const int error = errno;
            while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {
            }
        }
        ::_exit(0);
    }
    ::close(report[1]);
    // The middle process exits right after its fork, so this wait is short and leaves no zombie
    // behind.
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        // Blocks until the program's process writes an errno or its write end closes. Our own
        // write end has to be closed before this, or end of file would never come.
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) return {false, error};
    return {true, 0};
}

std::string ExecutableFolder() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return WorkingDirectory();
    // readlink does not terminate the buffer, so the length sets the end.
    std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return WorkingDirectory();
    // "/opt/kq/bin" gives "/opt/kq"; for a program directly in the root the slash itself is kept,
    // as the part before it is empty.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

DesktopOpen OpenWithDesktop(const std::string& path) {
    if (!PathExists(path)) return DesktopOpen::Missing;
    const std::optional<std::string> opener = FindProgram("xdg-open");
    if (!opener) return DesktopOpen::NoOpener;
    // The path is passed as one argument without a shell, so blanks in it need no quoting. Opened
    // means only that xdg-open started, not that it could show the file.
    return StartProgram({*opener, {path}, {}, {}}).started ? DesktopOpen::Opened : DesktopOpen::NotStarted;
}

std::string DesktopOpenProblem(DesktopOpen outcome, const std::string& path) {
    switch (outcome) {
    case DesktopOpen::NoOpener: return "cannot open " + path + " : xdg-open is not installed";
    case DesktopOpen::NotStarted: return "cannot open " + path + " : xdg-open could not be started";
    // Missing gives an empty text just as Opened does, so callers must tell the two apart by the
    // outcome.
    case DesktopOpen::Opened:
    case DesktopOpen::Missing: break;
    }
    return {};
}

}  // namespace kq
