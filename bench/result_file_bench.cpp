// The result file: one append to a result.txt that has grown to 10 MB, through the files
// backend as the end sequence makes it. An append writes the whole file anew beside the old
// one and renames it over, so a power cut leaves the old file or the new one and never a cut
// record; it is measured beside what any such rewrite cannot do without, in bare system
// calls on a file of the same size in the same folder: the old bytes read, the new content
// written beside them, flushed to disk, renamed over the name and the folder flushed. The
// append in place that the rewrite replaced (O_APPEND, flushed) is printed too, as what the
// safety costs on top of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/backends.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

constexpr size_t kFileBytes = 10 * 1024 * 1024;
constexpr int kRounds = 15;
constexpr double kGoalAppend = 1.25;  // the record's encoding and the checks on top of the copy

double ms_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's content set to these bytes, outside the time measured.
void put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.good()) throw std::runtime_error("cannot write " + path);
}

// The whole file in as few read calls as its size allows, with room for `room` more bytes.
std::string bare_read(const std::string& path, size_t room) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) throw std::runtime_error("cannot open " + path);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size) + room);
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("cannot read " + path);
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return bytes;
}

void write_all(int fd, const std::string& bytes) {
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("short write");
}

// The floor: the file copied with the record at its end through a temporary file beside it,
// flushed, renamed over it, the folder flushed.
void bare_rewrite(const std::string& folder, const std::string& name, const std::string& record_cp932) {
    const std::string path = folder + name;
    std::string content = bare_read(path, record_cp932.size());
    content += record_cp932;
    std::string temp = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot create a file beside " + path);
    write_all(fd, content);
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot replace " + path);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) throw std::runtime_error("cannot flush " + folder);
    ::close(dir);
}

// The append in place, flushed: a record a crash could leave cut.
void bare_append(const std::string& path, const std::string& record_cp932) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    write_all(fd, record_cp932);
    if (::fsync(fd) != 0) throw std::runtime_error("cannot flush " + path);
    ::close(fd);
}

}  // namespace

int main() {
    int status = 0;
    try {
        fakes::TempDir dir("ledgrin-bench-");
        const std::string folder_path = dir.path();
        const std::unique_ptr<platform::Files> files = platform::make_posix_files();
        const std::shared_ptr<platform::HeldFolder> folder = files->hold_trusted_folder(folder_path);
        if (!folder) throw std::runtime_error("the bench folder is not trusted: " + folder_path);

        // A record as the first page's body comes: some 20 KB of markup and Japanese text.
        std::string record = "<body>";
        while (record.size() < 20 * 1024) record += "<p>問題１－１ <input name=\"answer\" value=\"現金\"> 受験者の解答</p>";
        record += "</body>";
        const std::string record_cp932 = platform::cp932::encode(record);
        std::string earlier;
        while (earlier.size() < kFileBytes) earlier += record_cp932;
        earlier.resize(kFileBytes);

        bench::progress("append to a 10 MB result.txt, " + std::to_string(kRounds) + " rounds");
        std::vector<double> value, floor, in_place;
        for (int i = 0; i <= kRounds; ++i) {  // round 0 warms the cache and the code
            for (const char* name : {"result.txt", "floor.txt", "in_place.txt"}) put(folder_path + name, earlier);
            // On disk before the clock runs: a flush would otherwise also write out what the
            // setting up left behind, for whichever side came first.
            ::sync();
            double v = 0, f = 0;
            const auto measure_value = [&] { v = ms_of([&] { folder->append_cp932("result.txt", record); }); };
            const auto measure_floor = [&] { f = ms_of([&] { bare_rewrite(folder_path, "floor.txt", record_cp932); }); };
            // In turns, so that neither side always comes first.
            if (i % 2) {
                measure_value();
                measure_floor();
            } else {
                measure_floor();
                measure_value();
            }
            const double p = ms_of([&] { bare_append(folder_path + "in_place.txt", record_cp932); });
            if (read_file(folder_path + "result.txt") != read_file(folder_path + "floor.txt"))
                throw std::runtime_error("the append and its floor wrote different files");
            if (i == 0) continue;
            value.push_back(v);
            floor.push_back(f);
            in_place.push_back(p);
        }
        const double floor_ms = bench::median(floor);
        bench::report("append of a 20 KB record to a 10 MB result.txt", bench::median(value), floor_ms, "ms",
                      kGoalAppend);
        bench::report("the same append in place (O_APPEND, flushed; not used)", bench::median(in_place), floor_ms,
                      "ms");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "result_file_bench: %s\n", e.what());
        status = 1;
    }
    return status;
}
