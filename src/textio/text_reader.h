#pragma once

#include "platform/file_system.h"
#include "platform/open_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace layerstamp::textio {

/// A piece of text as `take` hands it over, in the reader's buffer: either
/// the text itself, or, when `stored`, bytes that are already that text's
/// stored form, CR LF line ends and all, so that a writer can pass them on
/// as they are.
struct text_piece {
    std::span<const platform::load_byte> bytes;
    bool stored = false;
};

/// A DOS text file open for reading: CR bytes are dropped, a Ctrl-Z ends the
/// data, and the file is read in loads of a fixed size.
class text_reader {
public:
    /// What `get` returns at the end of the data.
    static constexpr int end = -1;

    /// Reads `file` in loads of `load.size()` bytes; `spare` is as large or larger.
    text_reader(platform::open_file file, std::span<platform::load_byte> load,
                std::span<platform::load_byte> spare);

    /// The next byte (0 to 255), or `end`; the end of the data raises `eof`.
    int get();
    /// Gives back the byte that the last `get` delivered.
    void unget();
    /// All the text that is ready, at least one byte; empty at the end of the data.
    text_piece take();
    /// Takes the first load, and says whether the file is one that can be
    /// read: where a directory opens for reading, only a read (or a look at
    /// the handle) tells it from a file. Any other read error stays with
    /// the stream, to be met as it is read.
    platform::io_result take_first_load();
    /// Takes the first load as `take_first_load` does, but reads on until
    /// the load is full or the data ends, so that a text that fits in one
    /// load is held whole, and can be read again without the file.
    platform::io_result hold_first_load();
    /// Whether `start_over` can read the text again, as `hold_first_load`
    /// found: it is held whole, or its file can seek.
    bool can_start_over() const { return can_start_over_; }
    /// Reads the text again from its start: from the load where it is held
    /// whole, else from its file, which is moved back to its start.
    platform::io_result start_over();

    /// Whether a read has found the end of the data.
    bool eof() const { return eof_; }
    /// Whether the file reported a read error; a failed stream delivers nothing more.
    bool failed() const { return !read_error_.ok(); }
    /// The read error, if the file reported one.
    platform::io_result read_error() const { return read_error_; }
    /// Which file the stream reads, looked up the first time it is asked for.
    platform::file_identity identity();
    /// Whether the stream was opened on a directory, looked up likewise.
    bool is_directory();
    /// Closes the file, and says how that went.
    platform::io_result close() { return file_.close(); }

private:
    bool fetch();
    bool deliver(std::size_t count);
    platform::transfer_result read_into(std::span<platform::load_byte> into);
    platform::io_result seek_to(std::uint64_t offset);
    const platform::identify_result* look_up();

    platform::open_file file_;
    std::optional<platform::identify_result> looked_up_;  // once learnt
    std::span<platform::load_byte> load_;                 // the file's bytes, as read
    std::span<platform::load_byte> spare_;                // their text, when it differs from them
    const platform::load_byte* ready_ = nullptr;  // what is being delivered: in `load_` or `spare_`
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool stored_ = false;      // `ready_` holds stored bytes, not yet their text
    bool exhausted_ = false;   // the file or a Ctrl-Z has ended the data: read no more
    bool eof_ = false;         // the data ended without a failure; lowered only to start over
    std::size_t held_ = 0;     // the bytes of the first load, where it was held
    bool held_whole_ = false;  // they are the whole data
    bool can_start_over_ = false;
    platform::io_result read_error_{platform::io_status::ok, 0};
};

/// The outcome of an open for reading: the stream, or why there is none.
struct opened_reader {
    platform::io_result result;
    std::optional<text_reader> stream;
};

/// Opens an existing file or device for reading as DOS text, in the buffers
/// given, and reads nothing yet: whoever opens an input for an output opens
/// the output first, and a refused output leaves its input unread.
opened_reader open_text_reader(platform::file_system& fs, const char* name,
                               std::span<platform::load_byte> load,
                               std::span<platform::load_byte> spare);

}  // namespace layerstamp::textio
