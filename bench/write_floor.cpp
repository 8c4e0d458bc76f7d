// The floor of a single process for a new output: writes `bytes` bytes to
// a new file from memory, 256 KiB a call, with nothing read or translated.
// Usage: layerstamp_write_floor FILE BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int out = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return 1;
    std::vector<char> load(256 * 1024, 'x');
    for (unsigned long long left = std::stoull(argv[2]); left > 0;) {
        const std::size_t size = left < load.size() ? left : load.size();
        const ssize_t written = ::write(out, load.data(), size);
        if (written <= 0) return 1;
        left -= static_cast<unsigned long long>(written);
    }
    return ::close(out) == 0 ? 0 : 1;
}
