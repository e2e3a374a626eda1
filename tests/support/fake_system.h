#pragma once
// Temporary folder, program folder, facility level and session as a test sets them.
#include <string>

#include "platform/system.h"

namespace fakes {

class FakeSystem : public platform::System {
public:
    std::string temp_path() override { return temp; }
    std::string program_folder() override { return program; }
    int os_major_version() override { return os_major; }
    bool wayland_session() override { return wayland; }

    std::string temp = "/tmp/";
    std::string program = "/opt/ledgrin/";
    int os_major = 6;
    bool wayland = false;
};

}  // namespace fakes
