#pragma once
// Settings held in memory: section and key without regard to case, whatever the file.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings.h"

namespace fakes {

// One read of a settings file, for all the keys it was asked.
struct SettingsRead {
    std::string section;
    std::vector<std::string> keys;
    std::string file_path;
};

class FakeSettings : public platform::SettingsReader {
public:
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::vector<std::string> read(const std::string& section, const std::vector<std::string>& keys,
                                  platform::HeldFolder& folder, const std::string& file_name) override;

    std::vector<SettingsRead> reads;  // every read, oldest first; file_path: the folder's path and the name

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;  // keys in lower case
};

}  // namespace fakes
