#pragma once

#include "platform/file_system.h"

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
class dry_file_system final : public platform::file_system {
public:
    explicit dry_file_system(platform::file_system& real) : real_(real) {}

    platform::open_result open_read(const char* name) override;
    platform::open_result open_write(const char* name) override;
    platform::entry look(const char* name) override;
    platform::prospect foresee(const char* name) override;
    platform::identify_result identify(const platform::file_handle& handle) override;
    platform::io_result seek(const platform::file_handle& handle, std::uint64_t offset) override;
    platform::io_result truncate(const platform::file_handle& handle) override;
    platform::transfer_result read(const platform::file_handle& handle,
                                   std::span<platform::load_byte> into) override;
    platform::transfer_result write(const platform::file_handle& handle,
                                    std::span<const platform::store_byte> first,
                                    std::span<const platform::load_byte> second) override;
    platform::io_result close(const platform::file_handle& handle) override;
    std::string_view working_directory(std::span<char> room) override {
        return real_.working_directory(room);
    }
    platform::standard_output_info standard_output() override { return real_.standard_output(); }
    platform::standard_error_info standard_error() override { return real_.standard_error(); }
    platform::name_reading read_names_as(platform::list_spelling spelling) override {
        return real_.read_names_as(spelling);
    }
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
        platform::file_place place;
        platform::io_result reading;
        platform::io_result writing;
        bool has_content = false;
    };

    /// An existing file that the dry run opened for writing: whether it
    /// would hold bytes now.
    struct written_file {
        platform::file_id id;
        bool has_content = false;
    };

    /// What a name leads to, for the dry run: `made`, the index of the
    /// file it made there; `taken_as_made`, a file made past the table's end.
    struct looked {
        platform::entry found;
        std::optional<std::size_t> made;
        bool taken_as_made = false;
    };

    looked look_up(const char* name);
    std::optional<platform::file_identity>* read_slot(const platform::file_handle& handle);
    written_file* written_of(const platform::file_handle& handle);
    made_file* made_of(const platform::file_handle& handle);
    std::optional<std::size_t> find_made(const platform::prospect& would_be) const;
    platform::open_result open_existing(platform::entry found);
    platform::entry made_entry(std::optional<std::size_t> index) const;
    static platform::open_result open_as(const platform::entry& file, bool created,
                                         std::intptr_t made);

    platform::file_system& real_;
    std::array<made_file, platform::chosen.dry_run_files_made> made_{};
    std::size_t made_count_ = 0;
    bool forgot_ = false;  // more files were made than the table holds, or one had no place
    guesses guesses_;
    // Half as many as are made: an id is the larger.
    std::array<written_file, platform::chosen.dry_run_files_made / 2> written_{};
    std::size_t written_count_ = 0;
    // Which file each input open for reading is: a run has one at a time.
    std::array<std::optional<platform::file_identity>, 2> reading_{};
    // What the truncation of the file last opened for writing meets.
    platform::io_result truncation_{platform::io_status::ok, 0};
};

}  // namespace layerstamp
