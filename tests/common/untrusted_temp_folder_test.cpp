// Both real programs with TMPDIR naming a folder of the user's own that sits in a folder
// another account could rearrange: each stops at its start with the box that names the folder
// and why, and neither reads nor writes anything in it. Runs the test builds of the programs
// offscreen, with their message boxes answered from a script and logged.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/another_account.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(UntrustedTemporaryFolder, NeitherProgramUsesAFolderInsideOneAnotherAccountCanRearrange) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        mode_t mode;
        bool another_owner;  // else the folder is this account's (root's, as root)
    } cases[] = {
        {"another account's, shared with the sticky bit", 01777, true},
        {"writable by all without the sticky bit", 0777, false},
    };
    struct Program {
        const char* name;
        std::string built;
    } programs[] = {{"ledgrin", fakes::built_ledgrin_scripted()}, {"launcher", fakes::built_launcher_scripted()}};

    for (const Program& program : programs) {
        ASSERT_TRUE(fs::exists(program.built)) << program.built << " is not built";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ", " + c.name);
            if (c.another_owner && !root) {
                std::printf("skipped \"%s\": a folder of another account needs root\n", c.name);
                continue;
            }
            fakes::TempDir dir;
            const std::string file = dir.file(program.name);
            fs::copy_file(program.built, file);
            dir.folder("data");
            // Qt makes a runtime folder of its own in TMPDIR when the session names none.
            const std::string runtime = dir.folder("run");
            const std::string parent = dir.folder("p");
            const std::string temp = dir.folder("p/t");
            if (c.another_owner) {
                ASSERT_EQ(::chown(parent.c_str(), fakes::uid_without_account(), 0), 0);
            }
            ASSERT_EQ(::chmod(parent.c_str(), c.mode), 0);
            const std::string script = dir.write("answers.txt", "Ok\n");
            const std::string log = dir.file("boxes.log");
            const auto env = fakes::environment_with({{"TMPDIR", temp},
                                                      {"XDG_RUNTIME_DIR", runtime},
                                                      {"LEDGRIN_MSGBOX_SCRIPT", script},
                                                      {"LEDGRIN_MSGBOX_LOG", log}});

            fakes::Child started(file, env);
            ASSERT_TRUE(started.started());
            EXPECT_EQ(started.wait_exit(std::chrono::seconds(60)), 0) << "it went on past its start";
            EXPECT_EQ(fakes::read_text_file(log),
                      "作業フォルダエラー\t作業用のフォルダを使用できません。\\r\\n" + temp +
                          "\\r\\n上位のフォルダ「" + parent +
                          "」の中身をほかのユーザーが入れ替えることができます。\\r\\n\\r\\n"
                          "試験監督者に連絡してください。\\r\\nプログラムを終了します。\tOk\n");
            EXPECT_TRUE(fs::is_empty(temp));  // not even the instance lock
        }
    }
}

// Exit status of a child that could not get a /tmp of the test's own.
constexpr int kNoOwnTmp = 90;

// A program started in exactly this environment, as `uid` (through setpriv) when one is given,
// in a mount namespace of its own where /tmp is the folder `own_tmp`: whatever it makes in
// /tmp stays with the test.
class InOwnTmp : public fakes::Spawned {
public:
    // The test's folder is seen as kOwnHome first: wherever the checkout lies, /tmp included,
    // the /tmp of the test's own hides none of it.
    static constexpr const char* kOwnHome = "/home/";
    InOwnTmp(const std::string& folder, const std::string& program, const std::string& own_tmp,
             std::optional<uid_t> uid, const std::vector<std::string>& env) {
        std::vector<std::string> args;
        if (uid) {
            const std::string id = std::to_string(*uid);
            args = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
        }
        args.push_back(program);
        std::vector<char*> argv = fakes::c_strings(args), envp = fakes::c_strings(env);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(folder.c_str(), kOwnHome, nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(own_tmp.c_str(), "/tmp", nullptr, MS_BIND, nullptr) != 0)
                ::_exit(kNoOwnTmp);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
};

// Everything under a folder, one path a line, relative to it.
std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
}

// With no runtime folder named by the session, Qt makes one of its own as the application
// starts, "runtime-<user>" in TMPDIR or else in /tmp: before the start could refuse that
// folder, and in a folder others share. Neither program lets it: the refused folder, the one
// above it and /tmp stay as they were. Root passes where others are stopped, so each program
// also runs as a uid without an account.
TEST(UntrustedTemporaryFolder, WithoutARuntimeFolderTheToolkitMakesNoneThereNorInTmp) {
    const bool root = ::geteuid() == 0;
    if (!root) std::printf("as root only: /tmp of the test's own and the runs as a uid without an account\n");
    struct Program {
        const char* name;
        std::string built;
    } programs[] = {{"ledgrin", fakes::built_ledgrin_scripted()}, {"launcher", fakes::built_launcher_scripted()}};
    // Who runs it, and whether TMPDIR names the refused folder or the state folder holds it
    // (no TMPDIR: Qt's own choice is /tmp, which only a /tmp of the test's own can show).
    std::vector<std::pair<std::optional<uid_t>, bool>> cases = {{std::nullopt, true}};
    if (root) {
        const uid_t other = fakes::uid_without_account();
        cases.insert(cases.end(), {{std::nullopt, false}, {other, true}, {other, false}});
    }

    for (const Program& program : programs) {
        ASSERT_TRUE(fs::exists(program.built)) << program.built << " is not built";
        for (const auto& [runner, by_tmpdir] : cases) {
            SCOPED_TRACE(std::string(program.name) + (runner ? ", as a uid without an account" : ", as this uid") +
                         (by_tmpdir ? ", TMPDIR" : ", XDG_STATE_HOME and no TMPDIR (Qt's choice: /tmp)"));
            const uid_t uid = runner ? *runner : ::geteuid();
            fakes::TempDir dir;
            // The test's folder as the program sees it: as root in a namespace of its own.
            const auto seen = [&](const std::string& path) {
                return root ? InOwnTmp::kOwnHome + path.substr(dir.path().size()) : path;
            };
            ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // the other uid passes through
            const std::string file = dir.file(program.name);
            fs::copy_file(program.built, file);
            dir.folder("data");
            const std::string own_tmp = dir.folder("tmp");
            ASSERT_EQ(::chmod(own_tmp.c_str(), 01777), 0);  // as /tmp is
            const std::string parent = dir.folder("p");
            const std::string temp = dir.folder("p/t");
            ASSERT_EQ(::chmod(parent.c_str(), 0777), 0);  // anyone may rename t
            const std::string home = dir.folder("home");
            const std::string out = dir.folder("out");
            for (const std::string& own : {temp, home, out}) ASSERT_EQ(::chown(own.c_str(), uid, uid), 0);
            const std::string script = dir.write("out/answers.txt", "Ok\n");
            ASSERT_EQ(::chown(script.c_str(), uid, uid), 0);
            const std::string log = out + "boxes.log";

            std::vector<std::string> env = {"HOME=" + seen(home), "LEDGRIN_MSGBOX_SCRIPT=" + seen(script),
                                            "LEDGRIN_MSGBOX_LOG=" + seen(log), "QT_QPA_PLATFORM=offscreen"};
            // The folder refused: TMPDIR as it is, or the programs' own folder in the state folder.
            env.push_back((by_tmpdir ? "TMPDIR=" : "XDG_STATE_HOME=") + seen(temp));
            const std::string refused = seen(by_tmpdir ? temp : temp + "ledgrin/");
            if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
            const std::string parent_before = listing(parent), tmp_before = listing(own_tmp);

            std::unique_ptr<fakes::Spawned> started;
            if (root) started = std::make_unique<InOwnTmp>(dir.path(), seen(file), own_tmp, runner, env);
            else started = std::make_unique<fakes::Child>(file, env);
            ASSERT_TRUE(started->started());
            const int code = started->wait_exit(std::chrono::seconds(60));
            if (code == kNoOwnTmp) GTEST_SKIP() << "a mount namespace for a /tmp of the test's own could not be made";
            EXPECT_EQ(code, 0) << "it went on past its start";
            EXPECT_EQ(fakes::read_text_file(log),
                      "作業フォルダエラー\t作業用のフォルダを使用できません。\\r\\n" + refused +
                          "\\r\\n上位のフォルダ「" + seen(parent) +
                          "」の中身をほかのユーザーが入れ替えることができます。\\r\\n\\r\\n"
                          "試験監督者に連絡してください。\\r\\nプログラムを終了します。\tOk\n");
            EXPECT_EQ(listing(parent), parent_before);
            EXPECT_EQ(parent_before, "t/\n");
            EXPECT_EQ(listing(own_tmp), tmp_before);
            EXPECT_EQ(tmp_before, "");
        }
    }
}

}  // namespace
