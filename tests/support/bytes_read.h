#pragma once
// How many bytes this process has had handed to it by read calls so far, as the kernel
// counts them (rchar of /proc/self/io): a test that takes it before and after a call knows
// how much of a file the call read, whatever the call did with it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fakes {

inline long long bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    throw std::runtime_error("no rchar in /proc/self/io");
}

// A file of `size` bytes that begins with `head` and is a hole after it: it takes no room
// on the disk and no time to make, but reading it whole costs as much as any file its size.
inline void make_sparse_file(const std::string& path, const std::string& head, long long size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << head;
        if (!out.good()) throw std::runtime_error("cannot write " + path);
    }
    std::error_code ec;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size), ec);
    if (ec) throw std::runtime_error("cannot grow " + path + ": " + ec.message());
}

}  // namespace fakes
