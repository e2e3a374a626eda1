// Where this process runs: temporary folder, program folder, facility level.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "backends.h"
#include "error.h"
#include "session.h"
#include "system.h"
#include "trusted_levels.h"

namespace platform {

namespace {

std::string with_slash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// A variable naming a folder counts only when absolute: a relative one would move with the
// working directory.
std::string absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string home_folder() {
    std::string home = absolute_variable("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

class LinuxSystem : public System {
public:
    explicit LinuxSystem(const Session& session) : session_(session) {}

    std::string temp_path() override {
        const std::string tmpdir = absolute_variable("TMPDIR");
        if (!tmpdir.empty()) return with_slash(tmpdir);
        std::string state = absolute_variable("XDG_STATE_HOME");
        if (state.empty()) {
            const std::string home = home_folder();
            // Without any home there is nothing of the user's own to use, and a shared
            // folder such as /tmp would let others plant or swap what the programs use.
            if (home.empty()) return {};
            state = with_slash(home) + ".local/state";
        }
        const std::string base = with_slash(state) + "ledgrin/";
        // Made only where the check the start makes of it could pass: a level in another
        // account's open folder is left unmade, and the start then stops before anything
        // is made there.
        make_levels_checked(base);
        return base;
    }

    std::string program_folder() override {
        std::string buffer(4096, '\0');
        for (;;) {
            ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (n < 0) throw Error("cannot tell the program's folder");
            if (static_cast<size_t>(n) < buffer.size()) {
                buffer.resize(static_cast<size_t>(n));
                break;
            }
            buffer.resize(buffer.size() * 2);
        }
        size_t slash = buffer.rfind('/');
        return slash == std::string::npos ? std::string("./") : buffer.substr(0, slash + 1);
    }

    // Everything this layer offers is there on any Linux it builds on.
    int os_major_version() override { return 6; }

    bool wayland_session() override { return session_.wayland; }

private:
    const Session session_;
};

}  // namespace

std::unique_ptr<System> make_linux_system(const Session& session) { return std::make_unique<LinuxSystem>(session); }

}  // namespace platform
