// Temporary folder and program folder of the Linux system backend.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "support/another_account.h"
#include "support/as_another_uid.h"
#include "support/environment_guard.h"
#include "support/temp_dir.h"

namespace {

using fakes::EnvironmentGuard;

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(LinuxSystem, TempPathIsTmpdirElseTheUsersOwnStateFolder) {
    EnvironmentGuard guard({"TMPDIR", "XDG_STATE_HOME", "HOME"});
    fakes::TempDir dir;
    const std::string home = dir.folder("home");
    const std::string state = dir.folder("state");
    auto system = platform::make_linux_system();
    struct Case {
        const char* tmpdir;  // null: unset
        const char* state_home;
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, home + ".local/state/ledgrin/"},
        {"", nullptr, home + ".local/state/ledgrin/"},
        {"relative/dir", nullptr, home + ".local/state/ledgrin/"},
        {nullptr, state.c_str(), state + "ledgrin/"},
        {nullptr, "relative/state", home + ".local/state/ledgrin/"},
        {nullptr, "", home + ".local/state/ledgrin/"},
        {"/var/tmp/user", state.c_str(), "/var/tmp/user/"},
        {"/var/tmp/user/", nullptr, "/var/tmp/user/"},
        {"/", nullptr, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmpdir ? c.tmpdir : "(unset)") + ", " + (c.state_home ? c.state_home : "(unset)"));
        EnvironmentGuard::set("TMPDIR", c.tmpdir);
        EnvironmentGuard::set("XDG_STATE_HOME", c.state_home);
        EnvironmentGuard::set("HOME", home.c_str());
        EXPECT_EQ(system->temp_path(), c.expected);
    }
    // Every level it had to make is the user's alone; it lasts, as the home does.
    for (const std::string& made : {home + ".local", home + ".local/state", home + ".local/state/ledgrin",
                                    state + "ledgrin"})
        EXPECT_EQ(mode_of(made), 0700u) << made;
    // The value of TMPDIR is used as it is: nothing is made for it.
    EXPECT_EQ(mode_of("/var/tmp/user"), 0u);
}

// What temp_path says when the process runs as `uid` with these variables set (null: unset),
// asked in a child, so the test keeps its own ids and environment. "!" when the child failed.
std::string temp_path_as(uid_t uid, const std::vector<std::pair<const char*, const char*>>& variables) {
    int out[2];
    if (::pipe(out) != 0) return "!";
    const pid_t child = ::fork();
    if (child < 0) return "!";
    if (child == 0) {
        ::close(out[0]);
        for (const auto& [name, value] : variables) EnvironmentGuard::set(name, value);
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        const std::string said = "[" + platform::make_linux_system()->temp_path() + "]";
        ::_exit(::write(out[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 3);
    }
    ::close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "!";
    return said.size() >= 2 ? said.substr(1, said.size() - 2) : "!";
}

// With no TMPDIR, no state folder and an account without a home, no folder of the user's own
// can be named: a shared folder such as /tmp is never put in its place. Run in a child that
// takes on a user id without an account, so the process itself keeps its own.
TEST(LinuxSystem, WithoutAnyHomeThereIsNoTemporaryFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking on a user id without an account needs root";
    EXPECT_EQ(temp_path_as(fakes::uid_without_account(), {{"TMPDIR", nullptr}, {"XDG_STATE_HOME", nullptr}, {"HOME", nullptr}}),
              "");
}

// The folder a uid without an account gets when only its home is named, as root never meets
// it: root may make folders anywhere and owns them. In a home of its own every level made is
// the uid's alone and the folder is trusted; in a home it may not write, nothing is made and
// the folder named is missing, which the start then reports, instead of a folder elsewhere.
TEST(LinuxSystem, TheStateFolderOfAUidWithoutAnAccountIsItsOwnOrMissing) {
    if (::geteuid() != 0) GTEST_SKIP() << "taking on a uid without an account needs root";
    fakes::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the uid enters the test's folder as its /tmp
    const uid_t uid = fakes::uid_without_account();
    struct Case {
        const char* name;
        uid_t home_owner;
        std::string said;  // the folder named, then owner and mode of each level made, then why it is not trusted
    } const cases[] = {
        {"a home of its own", uid,
         "/tmp/home-0/.local/state/ledgrin/\n.local " + std::to_string(uid) + " 700\nstate " + std::to_string(uid) +
             " 700\nledgrin " + std::to_string(uid) + " 700\n\n"},
        {"a home of root's", 0, "/tmp/home-1/.local/state/ledgrin/\n.local missing\nstate missing\nledgrin missing\n"
         "上位のフォルダ「/tmp/home-1/.local」: フォルダがありません。\n"},
    };
    const auto run = fakes::run_as_uid_with_own_tmp(
        uid, dir.path(),
        [&] {
            for (size_t i = 0; i < std::size(cases); ++i) {
                const std::string home = "/tmp/home-" + std::to_string(i);
                if (::mkdir(home.c_str(), 0755) != 0 || ::chown(home.c_str(), cases[i].home_owner, cases[i].home_owner) != 0)
                    return "cannot make " + home;
            }
            return std::string();
        },
        [&] {
            std::string said;
            auto files = platform::make_posix_files();
            for (size_t i = 0; i < std::size(cases); ++i) {
                const std::string home = "/tmp/home-" + std::to_string(i);
                ::unsetenv("TMPDIR");
                ::unsetenv("XDG_STATE_HOME");
                ::setenv("HOME", home.c_str(), 1);
                const std::string base = platform::make_linux_system()->temp_path();
                said += base + "\n";
                std::string level = home + "/";
                for (const char* name : {".local", "state", "ledgrin"}) {
                    level += std::string(name) + "/";
                    struct stat st {};
                    if (::lstat(level.c_str(), &st) != 0) {
                        said += std::string(name) + " missing\n";
                    } else {
                        char mode[8];
                        std::snprintf(mode, sizeof mode, "%o", st.st_mode & 07777);
                        said += std::string(name) + " " + std::to_string(st.st_uid) + " " + mode + "\n";
                    }
                }
                std::string why;
                files->hold_trusted_folder(base, why);
                said += why + "\n";
            }
            return said;
        });
    if (run.status == fakes::UidRun::kNoOwnTmp) GTEST_SKIP() << "a mount namespace for a /tmp of the test's own could not be made";
    ASSERT_EQ(run.status, 0) << run.said;
    std::string expected;
    for (const Case& c : cases) expected += c.said;
    EXPECT_EQ(run.said, expected);
}

// The names in a folder, each followed by a blank.
std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + " ";
    return out;
}

// A state folder named inside a folder that another account could rearrange: the start
// refuses it, and before that nothing may be made there, not even an empty level. Root meets
// other rules than an ordinary user, so the cases also run as a uid without an account.
TEST(LinuxSystem, NothingIsMadeInsideAFolderOthersCouldRearrange) {
    EnvironmentGuard guard({"TMPDIR", "XDG_STATE_HOME"});
    const bool root = ::geteuid() == 0;
    const uid_t self = ::geteuid();
    const uid_t stranger = fakes::uid_without_account();
    const uid_t candidate = stranger + 1;  // another id without an account, for the runs as one
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
        std::optional<uid_t> run_as;  // none: this process
        bool needs_root;
    } cases[] = {
        {"another account's, writable by all", 0777, stranger, std::nullopt, true},
        {"another account's, shared with the sticky bit", 01777, stranger, std::nullopt, true},
        {"this account's, writable by all", 0777, self, std::nullopt, false},
        {"root's, writable by all, as a uid without an account", 0777, 0, candidate, true},
        {"another account's, writable by all, as a uid without an account", 0777, stranger, candidate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && !root) {
            std::printf("skipped \"%s\": needs root\n", c.name);
            continue;
        }
        fakes::TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the other uid passes through
        const std::string open = dir.folder("open");
        ASSERT_EQ(::chown(open.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(open.c_str(), c.mode), 0);
        for (const std::string& state : {open, open + "xdg/state/"}) {
            SCOPED_TRACE(state);
            const std::string before = listing(open);
            std::string said;
            if (c.run_as) {
                said = temp_path_as(*c.run_as, {{"TMPDIR", nullptr}, {"XDG_STATE_HOME", state.c_str()}});
            } else {
                ::unsetenv("TMPDIR");
                ::setenv("XDG_STATE_HOME", state.c_str(), 1);
                said = platform::make_linux_system()->temp_path();
            }
            // Still named, so that the start's check can say which folder and why.
            EXPECT_EQ(said, state + "ledgrin/");
            EXPECT_EQ(listing(open), before);
            EXPECT_EQ(before, "");
        }
    }
}

TEST(LinuxSystem, StateFolderThatExistsIsLeftAsItIs) {
    EnvironmentGuard guard({"TMPDIR", "XDG_STATE_HOME"});
    fakes::TempDir dir;
    const std::string base = dir.folder("ledgrin");
    ASSERT_EQ(::chmod(base.c_str(), 0750), 0);
    ::unsetenv("TMPDIR");
    ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(platform::make_linux_system()->temp_path(), base);
    EXPECT_EQ(mode_of(base), 0750u);
}

TEST(LinuxSystem, ProgramFolderHoldsThisTestProgram) {
    auto system = platform::make_linux_system();
    std::string folder = system->program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(::access((folder + "system_linux_test").c_str(), X_OK), 0) << folder;
    EXPECT_GE(system->os_major_version(), 6);
}

}  // namespace
