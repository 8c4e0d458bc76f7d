/*
 * Sizes the run's two memories, takes them, and cuts them into the spans that the getters lend.
 * The constructor tries the platform's own pair size, then any smaller ones, and cuts only once a
 * size is settled. If nothing could be taken, every span stays empty, so taken() must be asked
 * before any buffer is used.
 */
#include "buffer_plan.h"

namespace layerstamp {
namespace {

constexpr std::size_t small_size = platform::chosen.small_buffer_size;
using loads = textio::stream_buffers<platform::load_byte>;
using stores = textio::stream_buffers<platform::store_byte>;

}  // namespace

std::size_t buffer_plan::load_bytes(std::size_t pair_size) {
    return small_loads_bytes + loads::bytes_for(pair_load_count, pair_size, staggered);
}

std::size_t buffer_plan::store_bytes(std::size_t pair_size) {
    return small_stores_bytes + stores::bytes_for(1 + spares, pair_size, stores::none);
}

buffer_plan::buffer_plan() {
    std::size_t pair_size = platform::chosen.pair_buffer_size;
    memory_.emplace(load_bytes(pair_size), store_bytes(pair_size));
    if constexpr (platform::chosen.fallback_pair_buffer_size != 0) {
        // From 64 KiB, with small buffers of 16 KiB, this would try 64, 32 and 16 and then give
        // up.
        for (std::size_t smaller = platform::chosen.fallback_pair_buffer_size;
             !memory_->taken() && smaller >= small_size; smaller /= 2) {
            memory_.reset();
            pair_size = smaller;
            memory_.emplace(load_bytes(pair_size), store_bytes(pair_size));
        }
    }
    if (!memory_->taken()) return;
    load_byte* const loads_at = memory_->loads().data();
    const loads small_loads(loads_at, small_size, loads::none);
    // Starts where load_bytes() ended the small buffers, and with its stagger: the sums and the
    // cuts must agree, or a span would leave the memory.
    const loads pair_loads(loads_at + small_loads_bytes, pair_size, staggered);
    store_byte* const stores_at = memory_->stores().data();
    const stores pair_stores(stores_at + small_stores_bytes, pair_size, stores::none);
    console_ = stores(stores_at, small_size, stores::none).at(console_index);
    list_load_ = small_loads.at(list_load_index);
    list_spare_ = small_loads.at(list_spare_index);
    input_load_ = pair_loads.at(input_load_index);
    input_spare_ = pair_loads.at(input_spare_index);
    output_ = pair_stores.at(output_index);
    for (std::size_t i = 0; i < spares; ++i) spare_slots_[i] = pair_stores.at(output_index + 1 + i);
}

}  // namespace layerstamp
