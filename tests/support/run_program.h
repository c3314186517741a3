#pragma once
// Runs a program of the build (no shell) and collects what it printed.
#include <string>
#include <vector>

namespace kq::test {

struct ProgramResult {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDirectory = "");

}  // namespace kq::test
