/*
 * Saves a variable's value on construction and puts it back on destruction, unsetting it again if
 * it did not exist before.
 */
#pragma once
// Sets (or unsets, with nullopt) an environment variable for a scope.
#include <cstdlib>
#include <optional>
#include <string>

namespace kq::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied before Set, since setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) previous_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) ::setenv(name_.c_str(), value->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace kq::test
