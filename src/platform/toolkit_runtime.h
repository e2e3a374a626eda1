#pragma once
// The GUI toolkit's runtime folder. Without one named in XDG_RUNTIME_DIR the toolkit makes
// its own, "runtime-<user>" in TMPDIR or /tmp, as soon as the application object is made:
// before the start could check that folder, and in a folder others may share.
#include <optional>
#include <string>

namespace platform {

class ToolkitRuntimeFolder {
public:
    // Run before the application object is made. Keeps an XDG_RUNTIME_DIR that names a
    // trusted folder (Files::folder_is_trusted); otherwise names "runtime" in the programs'
    // temporary folder, made there only when that folder is trusted. With neither, the
    // toolkit is given no place where it could make one. A start that is refused anyway
    // (`may_make` false) makes nothing: a trusted XDG_RUNTIME_DIR or no place at all.
    explicit ToolkitRuntimeFolder(bool may_make = true);
    // Run once the application object is made: the variables the programs use themselves
    // are as they were.
    void toolkit_started();
    ~ToolkitRuntimeFolder() { toolkit_started(); }
    ToolkitRuntimeFolder(const ToolkitRuntimeFolder&) = delete;
    ToolkitRuntimeFolder& operator=(const ToolkitRuntimeFolder&) = delete;

private:
    bool tmpdir_hidden_ = false;
    std::optional<std::string> tmpdir_;
};

}  // namespace platform
