#pragma once
// quillet: the command-line companion. No window is opened; messages go to
// stderr.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kq::cli {

// Exit statuses.
enum Status : int {
    StatusOk = 0,
    StatusNotInArchive = 1,  // a named file is not in the archive
    StatusFailed = 2,        // archive not opened, file damaged, bad usage
};

using Arguments = std::vector<std::string_view>;

struct Command {
    std::string_view name;
    std::string_view summary;
    std::string_view help;
    int (*run)(const Arguments& args);
    // Its help ends with the source and colour options the sprite commands
    // share (cli/sprite_command_line.h).
    bool spriteOptions = false;
};

std::span<const Command> Commands();
int RunQuillet(const Arguments& args);

// Shared by the commands.
int UsageError(std::string_view command, std::string_view problem);
bool WantsHelp(const Arguments& args);
int PrintCommandHelp(std::string_view command);

int RunList(const Arguments& args);
int RunExtract(const Arguments& args);
int RunCat(const Arguments& args);
int RunTable(const Arguments& args);
int RunDc6(const Arguments& args);
int RunDcc(const Arguments& args);
int RunPl2(const Arguments& args);
int RunExport(const Arguments& args);
int RunDt1(const Arguments& args);
int RunDs1(const Arguments& args);
int RunCof(const Arguments& args);
int RunPcx(const Arguments& args);
int RunBmp(const Arguments& args);
int RunTbl(const Arguments& args);
int RunWav(const Arguments& args);
int RunFind(const Arguments& args);
int RunDiff(const Arguments& args);
int RunPack(const Arguments& args);
int RunAdd(const Arguments& args);
int RunRemove(const Arguments& args);
int RunCompact(const Arguments& args);
int RunImport(const Arguments& args);

}  // namespace kq::cli
