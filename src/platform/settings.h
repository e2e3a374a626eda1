#pragma once
#include <string>
#include <vector>

#include "files.h"

namespace platform {

class SettingsReader {
public:
    virtual ~SettingsReader() = default;
    // Private-profile lookup of each key, from one read of the file: section and key without
    // regard to case, first match wins, blanks trimmed, a pair of matching quotes dropped, ';'
    // lines are comments. The values come back in the order of the keys. A missing file,
    // section or key gives "", and so does anything in the file's place that is not a plain
    // file of the user's own (HeldFolder::read_own_file) and a file larger than any real
    // settings file (ini::max_file_bytes), which is never read whole. A value is cut to 1023
    // bytes of the CP932 file (never inside a character) and returned as UTF-8.
    virtual std::vector<std::string> read(const std::string& section, const std::vector<std::string>& keys,
                                          HeldFolder& folder, const std::string& file_name) = 0;
};

}  // namespace platform
