// The copy by turns, measured beside layerstamp's own: WORKERS threads each
// read a chunk of the input of their own, translate it as layerstamp does,
// and write it when its turn comes, chunk after chunk, so that reading and
// translating overlap the writes of the other chunks. Every write but the
// last ends at a multiple of ALIGN bytes of the output: a worker writes the
// bytes that the turn before it left past such a boundary, then its own up
// to the last boundary they reach, and leaves the rest to the next turn. A
// worker that waits for its turn sleeps on a condition variable. With
// "offsets", a turn hands on only the place in the output where the next
// chunk goes, and each worker writes its chunk there (pwrite, unaligned),
// while others may write theirs. Regular files only; it stops at the first
// failure.
// Usage: layerstamp_turn_taking_copy LAYER IN OUT [WORKERS [ALIGN [CHUNK [offsets]]]]
// (2 workers, 64 KiB, chunks of 1 MiB: the fastest measured)
#include "textio/stored_text.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace textio = layerstamp::textio;

constexpr std::size_t no_chunk = std::numeric_limits<std::size_t>::max();

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void write_all(int out, iovec* parts, int count) {
    while (count > 0) {
        ssize_t written = ::writev(out, parts, count);
        if (written < 0) fail("write");
        for (; count > 0 && static_cast<std::size_t>(written) >= parts->iov_len; ++parts, --count)
            written -= static_cast<ssize_t>(parts->iov_len);
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + written;
            parts->iov_len -= static_cast<std::size_t>(written);
        }
    }
}

void write_all_at(int out, std::span<const char> bytes, std::uint64_t at) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(out, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (written < 0) fail("write");
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        at += static_cast<std::uint64_t>(written);
    }
}

// What the turns share: whose turn it is, the last chunk once a worker has
// found it, and the bytes a turn left for the next.
struct turns {
    int in, out;
    std::size_t align;
    std::size_t chunk_size;
    std::mutex lock;
    std::condition_variable changed;
    std::size_t turn = 0;
    std::size_t last = no_chunk;
    std::vector<char> carry;
    std::size_t carried = 0;
    bool by_offsets = false;        // each writes at its own offset, with no carry
    std::uint64_t next_offset = 0;  // where the chunk of this turn goes, by offsets
};

void work(turns& shared, std::size_t first, std::size_t step) {
    const std::size_t chunk_size = shared.chunk_size;
    std::vector<char> load(chunk_size), spare(chunk_size), translated(2 * chunk_size);
    for (std::size_t chunk = first;; chunk += step) {
        const ssize_t got =
            ::pread(shared.in, load.data(), chunk_size, static_cast<off_t>(chunk * chunk_size));
        if (got < 0) fail("read");
        std::span<const char> text(load.data(), static_cast<std::size_t>(got));
        const std::size_t ctrl_z = textio::before_ctrl_z(text);
        const bool is_last = ctrl_z < text.size() || text.size() < chunk_size;
        text = text.first(ctrl_z);
        // As layerstamp translates a load: stored text as it is, other text
        // without its CRs and with every LF as CR LF.
        std::span<const char> bytes = text;
        const bool has_cr = textio::find_cr_or_ctrl_z(text) < text.size();
        if (!has_cr || !textio::is_stored_text(text)) {
            const std::span<const char> clean =
                has_cr ? textio::drop_carriage_returns(text, spare.data()) : text;
            bytes = {translated.data(), textio::expand_line_ends(clean, translated).produced};
        }

        std::unique_lock<std::mutex> held(shared.lock);
        if (is_last && chunk < shared.last) {
            shared.last = chunk;
            shared.changed.notify_all();  // the workers past it end
        }
        shared.changed.wait(held, [&] { return shared.turn == chunk || shared.last < chunk; });
        if (shared.last < chunk) return;
        if (shared.by_offsets) {
            // Its place in the output is all this worker waits for: the
            // writes themselves may overlap, as the system takes them.
            const std::uint64_t at = shared.next_offset;
            shared.next_offset += bytes.size();
            ++shared.turn;
            shared.changed.notify_all();
            held.unlock();
            write_all_at(shared.out, bytes, at);
            if (is_last) return;
            continue;
        }
        held.unlock();

        // The turn is this worker's until it passes it on: the carry is its.
        const std::size_t total = shared.carried + bytes.size();
        const std::size_t through = is_last ? total : total - total % shared.align;
        if (through >= shared.carried) {
            iovec parts[] = {{shared.carry.data(), shared.carried},
                             {const_cast<char*>(bytes.data()), through - shared.carried}};
            write_all(shared.out, parts, 2);
            const std::size_t left = total - through;
            std::memcpy(shared.carry.data(), bytes.data() + bytes.size() - left, left);
            shared.carried = left;
        } else {
            std::memcpy(shared.carry.data() + shared.carried, bytes.data(), bytes.size());
            shared.carried = total;
        }

        held.lock();
        ++shared.turn;
        shared.changed.notify_all();
        if (is_last) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 8) return 2;
    turns shared;
    shared.in = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (shared.in < 0) fail(argv[2]);
    shared.out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (shared.out < 0) fail(argv[3]);
    const std::size_t workers = argc > 4 ? std::stoul(argv[4]) : 2;
    shared.align = argc > 5 ? std::stoul(argv[5]) : std::size_t{64} * 1024;
    shared.chunk_size = argc > 6 ? std::stoul(argv[6]) : std::size_t{1024} * 1024;
    if (workers == 0 || shared.align == 0 || shared.chunk_size == 0) return 2;
    // The carry holds what a turn leaves past a boundary, and at first the
    // header line.
    const std::string header = std::string(argv[1]) + "\r\n";
    shared.carry.resize(shared.align + header.size());
    shared.by_offsets = argc > 7 && std::string_view(argv[7]) == "offsets";
    if (shared.by_offsets) {
        write_all_at(shared.out, header, 0);
        shared.next_offset = header.size();
    } else {
        std::memcpy(shared.carry.data(), header.data(), header.size());
        shared.carried = header.size();
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers; ++i)
        threads.emplace_back(work, std::ref(shared), i, workers);
    for (std::thread& thread : threads) thread.join();
    return ::close(shared.out) == 0 ? 0 : 1;
}
