#pragma once
// Making the levels of a folder of the user's own, shared by the backends that make them.
#include <string>

namespace platform {

// Makes each missing level of the absolute path `folder`, mode 0700, and each only inside a
// level that no other account could swap it in (the rule Files::folder_is_trusted applies
// to the levels above a folder). Each level is checked on its descriptor before anything is
// made in it; at the first level that fails the check, is a link or cannot be made, nothing
// more is made. The caller's own check of the folder then tells why.
void make_levels_checked(const std::string& folder);

}  // namespace platform
