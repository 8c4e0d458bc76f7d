#pragma once

#include "textio/file_system.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace layerstamp {

/// The files as a dry run meets them: every name is looked at through the
/// real file system, and nothing is opened, created, truncated or written there,
/// so that no one can notice the dry run and nothing can make it wait. An
/// open succeeds where the real one would be allowed to, on a handle of its
/// own that reads as an empty file and takes every write. A file that an
/// earlier open for writing would have made is remembered by the place the
/// platform says it would have, in a table of a fixed size; past its end,
/// a missing input may be one that was made and is taken as found, and a
/// missing output is taken as new: `guesses` counts both. An existing file
/// that an earlier open for writing would have emptied, or written, is
/// remembered by its id alike, so that a later pair finds it as the run
/// would, with bytes or without.
class dry_file_system final : public textio::file_system {
public:
    explicit dry_file_system(textio::file_system& real) : real_(real) {}

    textio::open_result open_read(const char* name) override;
    textio::open_result open_write(const char* name) override;
    textio::entry look(const char* name) override;
    textio::prospect foresee(const char* name) override;
    textio::identify_result identify(textio::file_handle handle) override;
    textio::io_result seek(textio::file_handle handle, std::uint64_t offset) override;
    textio::io_result truncate(textio::file_handle handle) override;
    textio::transfer_result read(textio::file_handle handle,
                                 std::span<textio::platform::load_byte> into) override;
    textio::transfer_result write(textio::file_handle handle,
                                  std::span<const textio::platform::store_byte> first,
                                  std::span<const textio::platform::load_byte> second) override;
    textio::io_result close(textio::file_handle handle) override;
    textio::standard_output_info standard_output() override { return real_.standard_output(); }
    textio::standard_error_info standard_error() override { return real_.standard_error(); }
    /// A dry run writes nothing that an interruption could leave partial.
    void say_if_interrupted(std::span<const char>) override {}

    /// What the dry run could no longer tell, once it had made more files
    /// than its table holds.
    struct guesses {
        std::size_t inputs_taken_as_made = 0;
        std::size_t outputs_taken_as_new = 0;
    };
    guesses guessed() const { return guesses_; }

private:
    /// A file that the dry run made, what later opens of it meet, and
    /// whether bytes were written to it.
    struct made_file {
        textio::file_place place;
        textio::io_result reading;
        textio::io_result writing;
        bool has_content = false;
    };

    /// An existing file that the dry run opened for writing: whether it
    /// would hold bytes now.
    struct written_file {
        textio::file_id id;
        bool has_content = false;
    };

    textio::entry look(const char* name, bool& taken_as_made);
    std::optional<std::size_t> find_made(const textio::prospect& would_be) const;
    textio::open_result open_existing(textio::entry found);
    textio::entry made_entry(std::optional<std::size_t> index) const;
    static textio::open_result open_as(const textio::entry& file, bool created, std::intptr_t made);

    textio::file_system& real_;
    std::array<made_file, textio::platform::chosen.dry_run_files_made> made_{};
    std::size_t made_count_ = 0;
    bool forgot_ = false;  // more files were made than the table holds, or one had no place
    guesses guesses_;
    // Half as many as are made: an id is the larger.
    std::array<written_file, textio::platform::chosen.dry_run_files_made / 2> written_{};
    std::size_t written_count_ = 0;
};

}  // namespace layerstamp
