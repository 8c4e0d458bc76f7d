// Files of the tests' own on the real file system: a fresh directory, a
// file's bytes, and a file made of bytes.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace layerstamp::testing {

/// A new, empty directory under the system's temporary one, named for
/// what it is for ("layerstamp-test"). Where none can be made, the test
/// ends, with the reason: it would otherwise write where it stands.
inline std::filesystem::path fresh_directory(const std::string& named) {
    std::string place = (std::filesystem::temp_directory_path() / (named + "-XXXXXX")).string();
    if (::mkdtemp(place.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "no fresh directory " + place);
    return place;
}

/// The bytes of a file, or none when it is missing.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace layerstamp::testing
