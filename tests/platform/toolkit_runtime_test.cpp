// The runtime folder the GUI toolkit is given before it starts.
#include "platform/toolkit_runtime.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/environment_guard.h"
#include "support/temp_dir.h"

namespace {

using fakes::EnvironmentGuard;

// Gives the permission bits of the path itself, without following a final link, or 0 when lstat
// fails, so a missing folder reads as 0.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The first case keeps the session's own folder; every other case falls back to "runtime" under
// TMPDIR, which the first such case makes and the later ones find already there.
TEST(ToolkitRuntimeFolder, ATrustedOneIsKeptElseOneInTheTemporaryFolderIsMadeWhenThatIsTrusted) {
    EnvironmentGuard guard({"TMPDIR", "XDG_RUNTIME_DIR", "XDG_STATE_HOME"});
    fakes::TempDir dir;
    const std::string session = dir.folder("session");
    const std::string open = dir.folder("open");
    // Mode 0777 makes "open" a folder any account could change, so it must never be kept as
    // XDG_RUNTIME_DIR.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    const std::string temp = dir.folder("temp");
    struct Case {
        const char* name;
        // An unset variable and an empty one are separate cases, both rejected.
        std::optional<std::string> given;
        std::string expected;
    } cases[] = {
        {"the session's own, kept", session.substr(0, session.size() - 1), session.substr(0, session.size() - 1)},
        {"none named", std::nullopt, temp + "runtime"},
        {"empty", std::string(), temp + "runtime"},
        {"one anybody may write to", open, temp + "runtime"},
        {"a relative one", std::string("run"), temp + "runtime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentGuard::set("TMPDIR", temp);
        EnvironmentGuard::set("XDG_RUNTIME_DIR", c.given);
        // Construction alone rewrites XDG_RUNTIME_DIR, before any toolkit starts, so the
        // environment is checked right after it.
        platform::ToolkitRuntimeFolder runtime;
        EXPECT_EQ(EnvironmentGuard::get("XDG_RUNTIME_DIR"), c.expected);
        EXPECT_EQ(EnvironmentGuard::get("TMPDIR"), temp);  // nothing hidden: there is a folder
        // With a trusted folder TMPDIR was never touched, so it must stay as set before and after
        // this call.
        runtime.toolkit_started();
        EXPECT_EQ(EnvironmentGuard::get("TMPDIR"), temp);
    }
    EXPECT_EQ(mode_of(temp + "runtime"), 0700u);
    // Rejected folders get nothing made in them, not even an empty level.
    EXPECT_TRUE(std::filesystem::is_empty(open));
    EXPECT_TRUE(std::filesystem::is_empty(session));
}

// Without any folder of the user's own the toolkit is shown only places where nothing can be
// made, and the programs' TMPDIR is back once it has started.
TEST(ToolkitRuntimeFolder, WithoutATrustedTemporaryFolderTheToolkitGetsNoneAndTmpdirComesBack) {
    EnvironmentGuard guard({"TMPDIR", "XDG_RUNTIME_DIR", "XDG_STATE_HOME"});
    fakes::TempDir dir;
    const std::string open = dir.folder("open");
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    // Two ways to lack a trusted folder: TMPDIR names the open folder, or TMPDIR is unset and the
    // state folder lies inside the open one.
    for (const std::optional<std::string>& tmpdir : {std::optional<std::string>(open), std::optional<std::string>()}) {
        SCOPED_TRACE(tmpdir ? "TMPDIR in an open folder" : "no TMPDIR, the state folder in an open folder");
        EnvironmentGuard::set("TMPDIR", tmpdir);
        EnvironmentGuard::set("XDG_STATE_HOME", open);
        ::unsetenv("XDG_RUNTIME_DIR");
        {
            // The inner block ends the object before the check that follows it, so TMPDIR is
            // checked both after toolkit_started and after destruction.
            platform::ToolkitRuntimeFolder runtime;
            for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
                const std::optional<std::string> given = EnvironmentGuard::get(name);
                ASSERT_TRUE(given) << name;
                // rfind with position 0 returns 0 only when the value begins with this prefix.
                EXPECT_EQ(given->rfind("/proc/self/fdinfo", 0), 0u) << name << ": " << *given;
                // A failed mkdir shows the toolkit is pointed where nothing can be created.
                EXPECT_NE(::mkdir((*given + "/runtime-x").c_str(), 0700), 0) << name << ": something could be made";
            }
            runtime.toolkit_started();
            EXPECT_EQ(EnvironmentGuard::get("TMPDIR"), tmpdir);
        }
        EXPECT_EQ(EnvironmentGuard::get("TMPDIR"), tmpdir);
        EXPECT_TRUE(std::filesystem::is_empty(open));
    }
}

}  // namespace
