#include "pipelined_copy.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace layerstamp {
namespace {

using platform::io_result;
using platform::io_status;
using platform::open_file;

// Waits on `changed`, letting go of `held` meanwhile, until `done` holds:
// as a wait until a time that does not come, as the untimed wait of
// std::condition_variable has a symbol of GCC 12's C++ library
// (GLIBCXX_3.4.30) that GCC 11's, RHEL 9's, lacks, and the timed one none.
template <class Done>
void wait_until_done(std::condition_variable& changed, std::unique_lock<std::mutex>& held,
                     Done done) {
    while (!changed.wait_until(held, std::chrono::steady_clock::now() + std::chrono::hours(24),
                               done)) {
    }
}

// Full loads on their way from the translating thread to the writing one,
// in order, and the buffers free to fill. The writing thread starts with
// the first load handed over; where it cannot start, loads are written as
// they are handed over. After a failed write, the loads still waiting are
// dropped, as a writer on one thread writes nothing after a failure.
class slot_ring final : public textio::load_sink {
public:
    explicit slot_ring(std::span<const std::span<platform::store_byte>> spare_slots) {
        for (const std::span<platform::store_byte> slot : spare_slots) free_[free_count_++] = slot;
    }
    slot_ring(const slot_ring&) = delete;
    slot_ring& operator=(const slot_ring&) = delete;
    ~slot_ring() override { finish(); }

    std::span<platform::store_byte> hand_over(const open_file& file,
                                              std::span<platform::store_byte> buffer,
                                              std::size_t used) override {
        std::unique_lock<std::mutex> held(lock_);
        if (!writer_.joinable() && !alone_) start(file);
        if (alone_) {
            if (failure_.ok()) note(textio::write_all(file, buffer.first(used)));
            return buffer;
        }
        waiting_[(first_waiting_ + waiting_count_++) % waiting_.size()] = {buffer, used};
        changed_.notify_all();
        wait_until_done(changed_, held, [&] { return free_count_ > 0; });
        return free_[--free_count_];
    }

    io_result failure() const override {
        const std::lock_guard<std::mutex> held(lock_);
        return failure_;
    }

    /// Whether a write has failed: then nothing more is to be read.
    bool failed() const { return failed_.load(std::memory_order_acquire); }

    /// Waits until every load handed over is written or dropped, and the
    /// writing thread has ended.
    void finish() {
        {
            const std::lock_guard<std::mutex> held(lock_);
            finishing_ = true;
        }
        changed_.notify_all();
        if (writer_.joinable()) writer_.join();
    }

private:
    struct load {
        std::span<platform::store_byte> buffer;
        std::size_t used = 0;
    };
    static constexpr std::size_t most_slots = platform::chosen.output_slots;

    void start(const open_file& file) {
        try {
            writer_ = std::thread([this, &file] { write_loads(file); });
        } catch (const std::system_error&) {
            alone_ = true;  // no thread to be had: the copy goes on on this one
        }
    }

    void write_loads(const open_file& file) {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            wait_until_done(changed_, held, [&] { return waiting_count_ > 0 || finishing_; });
            if (waiting_count_ == 0) return;
            const load next = waiting_[first_waiting_];
            first_waiting_ = (first_waiting_ + 1) % waiting_.size();
            --waiting_count_;
            if (failure_.ok()) {
                held.unlock();
                const io_result written = textio::write_all(file, next.buffer.first(next.used));
                held.lock();
                note(written);
            }
            free_[free_count_++] = next.buffer;
            changed_.notify_all();
        }
    }

    // Keeps the first failure.
    void note(io_result written) {
        if (written.ok() || !failure_.ok()) return;
        failure_ = written;
        failed_.store(true, std::memory_order_release);
    }

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::array<load, most_slots> waiting_{};
    std::size_t first_waiting_ = 0;
    std::size_t waiting_count_ = 0;
    std::array<std::span<platform::store_byte>, most_slots> free_{};
    std::size_t free_count_ = 0;
    bool finishing_ = false;
    bool alone_ = false;
    io_result failure_{io_status::ok, 0};
    std::atomic<bool> failed_{false};
    std::thread writer_;
};

}  // namespace

pipelined_copy::pipelined_copy(std::span<const std::span<platform::store_byte>> spare_slots,
                               std::size_t loads_alone)
    : spare_slots_(spare_slots), loads_alone_(loads_alone) {}

void pipelined_copy::copy(textio::text_reader& input_file, textio::text_writer& output_file) {
    if (!copy_loads(input_file, output_file, loads_alone_)) return;

    slot_ring ring(spare_slots_);
    output_file.hand_loads_to(&ring);
    // No read starts once a write has failed.
    while (!ring.failed() && !output_file.failed()) {
        const textio::text_piece input_line = input_file.take();
        if (input_line.bytes.empty()) break;
        output_file.put(input_line);
    }
    ring.finish();
    output_file.hand_loads_to(nullptr);
}

}  // namespace layerstamp
