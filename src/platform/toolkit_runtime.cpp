#include "toolkit_runtime.h"

#include <cstdlib>

#include "backends.h"
#include "files.h"
#include "system.h"
#include "trusted_levels.h"

namespace platform {

namespace {

// A place where nothing can be made, whoever runs the program: the process's own file
// descriptor list takes no folders.
constexpr const char* kNowhere = "/proc/self/fdinfo";

bool is_trusted_folder(Files& files, const char* path) {
    return path && path[0] == '/' && files.folder_is_trusted(path);
}

}  // namespace

ToolkitRuntimeFolder::ToolkitRuntimeFolder(bool may_make) {
    const std::unique_ptr<Files> files = make_posix_files();
    if (is_trusted_folder(*files, std::getenv("XDG_RUNTIME_DIR"))) return;  // the session's own

    // The folder the start checks before it makes anything in it: only when it passes is
    // anything made there now.
    const std::string base = may_make ? make_linux_system()->temp_path() : std::string();
    if (!base.empty() && files->folder_is_trusted(base)) {
        const std::string runtime = base + "runtime";
        make_levels_checked(runtime);
        if (files->folder_is_trusted(runtime)) {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            return;
        }
    }
    // No folder of the user's own to give (the start refuses the temporary folder next): the
    // toolkit gets none, and it goes without one after a warning. Its own choice, TMPDIR or
    // /tmp, is hidden from it while it starts; the programs use TMPDIR themselves afterwards.
    ::setenv("XDG_RUNTIME_DIR", (std::string(kNowhere) + "/runtime").c_str(), 1);
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir) tmpdir_ = tmpdir;
    tmpdir_hidden_ = true;
    ::setenv("TMPDIR", kNowhere, 1);
}

void ToolkitRuntimeFolder::toolkit_started() {
    if (!tmpdir_hidden_) return;
    tmpdir_hidden_ = false;
    if (tmpdir_) ::setenv("TMPDIR", tmpdir_->c_str(), 1);
    else ::unsetenv("TMPDIR");
}

}  // namespace platform
