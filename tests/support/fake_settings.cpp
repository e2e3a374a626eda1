/*
 * Keeps values in a map keyed by lowered section and key, so set and read match whatever their
 * case; read records each call, then returns one value per key, in order.
 */
#include "support/fake_settings.h"

#include <algorithm>

namespace fakes {

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        // Only ASCII A to Z change; other bytes pass unchanged.
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return s;
}
}  // namespace

void FakeSettings::set(const std::string& section, const std::string& key, const std::string& value) {
    values_[{lower(section), lower(key)}] = value;
}

std::vector<std::string> FakeSettings::read(const std::string& section, const std::vector<std::string>& keys,
                                            platform::HeldFolder& folder, const std::string& file_name) {
    reads.push_back({section, keys, folder.path() + file_name});
    std::vector<std::string> values;
    for (const std::string& key : keys) {
        auto it = values_.find({lower(section), lower(key)});
        // A key never set gives an empty string, so there are as many values as keys.
        values.push_back(it == values_.end() ? std::string() : it->second);
    }
    return values;
}

}  // namespace fakes
