#pragma once

#include "textio/file_system.h"
#include "textio/owned_handle.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

namespace layerstamp::textio {

/// A DOS text file open for writing: every LF reaches the file as CR LF.
/// Bytes are gathered in a buffer of a fixed size, or, when `immediate`,
/// written out at the end of every `write`.
class text_writer {
public:
    text_writer(owned_handle handle, std::span<char> buffer, bool immediate = false);

    /// Writes bytes; false once any write to the file has failed, after which
    /// nothing more is written.
    bool write(std::span<const char> bytes);
    /// A literal would be written with its NUL; write a std::string_view of it.
    template <std::size_t n>
    bool write(const char (&)[n]) = delete;
    /// Writes bytes that are already in stored form, as they are.
    bool write_stored(std::span<const char> bytes);
    /// Writes out what the buffer holds; false once any write has failed.
    bool flush();
    /// Flushes and closes the file; false if any write, the flush or the close failed.
    bool close();

    /// Whether a write to the file has failed.
    bool failed() const { return failed_; }

private:
    owned_handle handle_;
    std::span<char> buffer_;
    bool immediate_;
    std::size_t used_ = 0;
    bool failed_ = false;

    bool flush_with(std::span<const char> after);
};

/// Which files an output must not be. It is asked only of a file that
/// existed before the open: one the open has just made is none of them.
using kept_file_check = std::function<bool(const file_id&)>;

/// Opens a file for writing as DOS text, creating it or cutting it to zero
/// length, with the buffer given. An existing file that `is_kept` names is
/// neither opened nor cut.
std::optional<text_writer> open_text_writer(file_system& fs, const char* name,
                                            std::span<char> buffer,
                                            const kept_file_check& is_kept = nullptr);

/// Standard output as DOS text, and the regular file it writes to, if any.
struct console_stream {
    text_writer stream;
    std::optional<file_id> file;
};

/// Standard output as DOS text: written at once on a terminal, else buffered.
/// Without a standard output, every write to it fails.
console_stream open_console(file_system& fs, std::span<char> buffer);

/// Standard error as DOS text, written at the end of every write.
text_writer open_error_console(file_system& fs, std::span<char> buffer);

}  // namespace layerstamp::textio
