/*
 * Saves the named variables at construction, set or unset, and restores each one at destruction
 * through set(), which unsets those that were absent; tests change them in between with the static
 * helpers.
 */
#pragma once
// Sets variables for a test and puts back what the run had.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& n : names_) saved_.push_back(get(n));
    }
    ~EnvironmentGuard() {
        for (size_t i = 0; i < names_.size(); ++i) set(names_[i], saved_[i]);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    static std::optional<std::string> get(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        // An unset variable gives nullopt, while one set to nothing gives an empty string.
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    // Null or none: unset.
    static void set(const std::string& name, const char* value) {
        // Overwrite flag 1 replaces a value already there.
        if (value) ::setenv(name.c_str(), value, 1);
        else ::unsetenv(name.c_str());
    }
    static void set(const std::string& name, const std::optional<std::string>& value) {
        set(name, value ? value->c_str() : nullptr);
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace fakes
