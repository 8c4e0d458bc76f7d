#pragma once

#include "platform/file_system.h"
#include "platform/open_file.h"
#include "textio/text_reader.h"

#include <cstddef>
#include <optional>
#include <span>

namespace layerstamp::textio {

/// Writes `first` and then `second` to a file, all of them, however few
/// bytes each call takes; the first failure ends it.
platform::io_result write_all(const platform::open_file& file,
                              std::span<const platform::store_byte> first,
                              std::span<const platform::load_byte> second = {});

/// Where a writer's full loads go, while it is lent one, instead of being
/// written by the writer itself: to another thread that writes them in order.
class load_sink {
public:
    virtual ~load_sink() = default;
    /// Takes a buffer whose first `used` bytes are a load of `file` to be
    /// written, and gives back an empty buffer of the same size to fill next.
    virtual std::span<platform::store_byte> hand_over(const platform::open_file& file,
                                                      std::span<platform::store_byte> buffer,
                                                      std::size_t used) = 0;
    /// The first failure of a write that the sink made; `ok` while none.
    virtual platform::io_result failure() const = 0;
};

/// A DOS text file open for writing: every LF reaches the file as CR LF.
/// Bytes are gathered in a buffer of a fixed size, or, when `immediate`,
/// written out at the end of every `write`.
class text_writer {
public:
    text_writer(platform::open_file file, std::span<platform::store_byte> buffer,
                bool immediate = false);

    /// Writes text of the program's own; false once any write to the file
    /// has failed, after which nothing more is written.
    bool write(std::span<const char> bytes);
    /// A literal would be written with its NUL; write a std::string_view of it.
    template <std::size_t n>
    bool write(const char (&)[n]) = delete;
    /// Writes bytes of the program's own that are already in stored form,
    /// as they are.
    bool write_stored(std::span<const char> bytes);
    /// Writes a piece of a reader's text: as it is, if it is stored.
    bool put(text_piece piece);
    /// Writes out what the buffer holds; false once any write has failed.
    bool flush();
    /// Flushes and closes the file, and says how that went: the first
    /// failure of a write, the flush or the close.
    platform::io_result close();

    /// Whether a write to the file has failed.
    bool failed() const { return !write_error_.ok(); }

    /// From now on, hands each full buffer to `sink` instead of writing it,
    /// and fills the buffer that the sink gives back; bytes already in stored
    /// form are copied into the buffer too. `nullptr` ends that: what the
    /// buffer holds then is written by the writer itself, after all that the
    /// sink took, and the sink's failure becomes the writer's.
    void hand_loads_to(load_sink* sink);

private:
    platform::open_file file_;
    std::span<platform::store_byte> buffer_;
    bool immediate_;
    std::size_t used_ = 0;
    platform::io_result write_error_{platform::io_status::ok, 0};
    load_sink* sink_ = nullptr;

    template <class Byte>
    bool write_text(std::span<const Byte> bytes);
    template <class Byte>
    bool write_stored_bytes(std::span<const Byte> bytes);
    bool flush_with(std::span<const platform::load_byte> after);
};

/// A file opened for writing and not truncated yet: which file it is, so that
/// the opener can still leave it as it was.
struct writable_file {
    platform::io_result result;
    platform::open_file file;
    bool created = false;  // the open made it: it is no other file of the run
    platform::file_identity existing = platform::file_identity::unknown();
    bool has_content = false;
};

/// Opens a file for writing, or creates it, without truncating it.
writable_file open_for_writing(platform::file_system& fs, const char* name);

/// The outcome of making a text stream: the stream, or why there is none.
struct opened_writer {
    platform::io_result result;
    std::optional<text_writer> stream;
};

/// Cuts an opened file to zero length, if it has bytes, and writes it as
/// DOS text with the buffer given.
opened_writer start_text_writer(writable_file file, std::span<platform::store_byte> buffer);

/// Standard output as DOS text, and the file it writes to, if a file.
struct console_stream {
    text_writer stream;
    platform::file_identity file;
    bool terminal = false;
    bool c1_controls = false;
};

/// Standard output as DOS text: written at once on a terminal, else buffered.
/// Without a standard output, every write to it fails.
console_stream open_console(platform::file_system& fs, std::span<platform::store_byte> buffer);

}  // namespace layerstamp::textio
