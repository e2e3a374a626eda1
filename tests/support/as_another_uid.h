#pragma once
// Rules that root never meets (root may pass, read and write anywhere, and owns what it
// makes) checked as a uid without an account: a forked child of the test, still root, makes
// what the case needs, then gives up root for good and says what it saw. Its /tmp is a folder
// of the test's own, bound there in a mount namespace of the child's, so the uid reaches what
// the test made whatever the folders above the build tree let it pass (a checkout in a folder
// only its owner may enter included), and nothing is made outside the build tree.
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace fakes {

struct UidRun {
    // 0: it ran; kNoOwnTmp: no mount namespace could be had here; kSetUp: as_root failed,
    // saying why; anything else: it failed.
    int status = -1;
    std::string said;  // what as_uid returned, or why as_root failed
    static constexpr int kNoOwnTmp = 90;
    static constexpr int kSetUp = 4;
};

// Runs as_root (which returns "" or why it failed) and then, as `uid` with `uid` as its only
// group, as_uid in a child whose /tmp is the folder own_tmp (which the uid must be able to
// enter). Both see the folder as "/tmp/". Neither may use the test's assertions: the child's
// failures would stay in the child.
inline UidRun run_as_uid_with_own_tmp(uid_t uid, const std::string& own_tmp,
                                      const std::function<std::string()>& as_root,
                                      const std::function<std::string()>& as_uid) {
    int out[2];
    UidRun run;
    if (::pipe(out) != 0) return run;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    if (child == 0) {
        ::close(out[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(own_tmp.c_str(), "/tmp", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(UidRun::kNoOwnTmp);
        auto say = [&](const std::string& said) {
            size_t done = 0;
            while (done < said.size()) {
                const ssize_t n = ::write(out[1], said.data() + done, said.size() - done);
                if (n <= 0) return false;
                done += static_cast<size_t>(n);
            }
            return true;
        };
        const std::string failed = as_root();
        if (!failed.empty()) ::_exit(say(failed) ? UidRun::kSetUp : 3);
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0 || ::geteuid() != uid)
            ::_exit(2);
        ::_exit(say(as_uid()) ? 0 : 3);
    }
    ::close(out[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) run.said.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace fakes
