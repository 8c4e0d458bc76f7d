#include "run.h"

#include "content_copy.h"
#include "exit_status.h"
#include "name_buffer.h"
#include "textio/stream_buffer.h"
#include "textio/text_reader.h"
#include "textio/text_writer.h"
#include "word_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace layerstamp {
namespace {

using textio::file_id;
using textio::io_status;
using textio::text_reader;
using textio::text_writer;

constexpr const char* list_name = "specfil.lst";
constexpr const char* list_name_on_dos_disk = "SPECFIL.LST";

constexpr std::string_view line_end = "\n";

constexpr std::string_view list_not_found = "SPECFIL.LST not found";
constexpr std::string_view list_unreadable = "SPECFIL.LST Cannot be Read\n";
constexpr std::string_view name_too_long = " Name Too Long\n";
constexpr std::string_view not_found = " Not Found\n";
constexpr std::string_view cannot_be_written = " Cannot be Written\n";
constexpr std::string_view cannot_be_read = " Cannot be Read\n";
constexpr std::string_view no_output_name = " Has No Output Name\n";
// Between the names of a pair that a dry run finds would be stamped.
constexpr std::string_view would_stamp = " -> ";
// Follows a name that was too long for its buffer and shows cut short.
constexpr std::string_view cut_short = "...";

// Every buffer of the run, taken once at its start and lent to its streams.
class run_buffers {
public:
    std::span<char> console() const { return small_.at(0); }
    std::span<char> list_load() const { return small_.at(1); }
    std::span<char> list_spare() const { return small_.at(2); }
    std::span<char> input_load() const { return pair_.at(input_load_index); }
    std::span<char> input_spare() const { return pair_.at(1); }
    std::span<char> output() const { return pair_.at(2); }

private:
    static constexpr std::size_t input_load_index = 0;
    static constexpr std::size_t none = 3;
    textio::stream_buffers small_{3, textio::small_buffer_size, none};
    textio::stream_buffers pair_{3, textio::default_buffer_size, input_load_index};
};

// A word of the list as the run keeps it: whole, or its first bytes only.
struct list_word {
    const name_buffer& name;
    bool too_long;
};

// Standard output, and the exit status that what was written to it implies.
class console {
public:
    console(textio::file_system& fs, std::span<char> buffer)
        : out_(textio::open_console(fs, buffer)) {}

    void say(std::string_view message, int status) {
        out_.stream.write(message);
        raise(status);
    }
    void say(list_word name, std::string_view message, int status = exit_reported) {
        out_.stream.write(name_of(name.name));
        if (name.too_long) out_.stream.write(cut_short);
        say(message, status);
    }
    // The regular file that standard output writes to, if it does.
    std::optional<file_id> file() const { return out_.file; }
    // Writes out what is buffered; a standard output that cannot take it
    // is itself a failure of the run.
    int finish() {
        if (!out_.stream.close()) raise(exit_reported);
        return status_;
    }

private:
    void raise(int status) { status_ = std::max(status_, status); }

    textio::console_stream out_;
    int status_ = exit_stamped;
};

// One pair as the list gives it.
struct pair_names {
    list_word infile;
    list_word outfile;
};

// The files that no output may be: the list, the pair's input and the file
// that standard output writes to. A file whose id could not be learnt may be
// any file, so then every file is kept.
class kept_files {
public:
    void add(std::optional<file_id> id) {
        if (id) ids_[count_++] = *id;
    }
    void add_unknown() { unknown_ = true; }
    bool contains(const file_id& id) const {
        const std::span<const file_id> known = std::span(ids_).first(count_);
        return unknown_ || std::find(known.begin(), known.end(), id) != known.end();
    }

private:
    std::array<file_id, 3> ids_{};
    std::size_t count_ = 0;
    bool unknown_ = false;
};

std::optional<text_reader> open_list(textio::file_system& fs, const run_buffers& buffers) {
    const auto open = [&](const char* name) {
        return textio::open_text_reader(fs, name, buffers.list_load(), buffers.list_spare());
    };
    textio::opened_reader opened = open(list_name);
    if (opened.status != io_status::not_found) return std::move(opened.stream);
    return std::move(open(list_name_on_dos_disk).stream);
}

void add_open_file(kept_files& keep, std::optional<file_id> id) {
    if (id) {
        keep.add(id);
    } else {
        keep.add_unknown();
    }
}

// The files that a pair's output must not be: `input_status` tells how the
// input's open went, and `input_id` is the open input's id, if it could be
// learnt. An input that could not be opened keeps the file its name leads
// to all the same, if the name leads to one: it may only be unreadable.
kept_files files_to_keep(textio::file_system& fs, text_reader& list, const pair_names& pair,
                         io_status input_status, std::optional<file_id> input_id,
                         const console& out) {
    kept_files keep;
    add_open_file(keep, list.id());
    if (input_status == io_status::ok) {
        add_open_file(keep, input_id);
    } else if (input_status != io_status::not_found) {
        const textio::identity found =
            textio::retry_interrupted([&] { return fs.identify(pair.infile.name.data()); });
        if (found.status == io_status::ok) keep.add(found.id);
    }
    keep.add(out.file());
    return keep;
}

// Opens a pair's output, looking up the files it must not be only when it
// exists already.
std::optional<text_writer> open_output(textio::file_system& fs, const run_buffers& buffers,
                                       text_reader& list, const pair_names& pair,
                                       textio::opened_reader& input, const console& out) {
    const auto is_kept = [&](const file_id& id) {
        const std::optional<file_id> input_id = input.stream ? input.stream->id() : std::nullopt;
        return files_to_keep(fs, list, pair, input.status, input_id, out).contains(id);
    };
    return textio::open_text_writer(fs, pair.outfile.name.data(), buffers.output(), is_kept);
}

// What a dry run learns of an input without reading it: whether it opens as
// a file, and then which file it is.
struct probed_input {
    io_status status = io_status::failed;
    std::optional<file_id> id;
};

probed_input probe_input(textio::file_system& fs, const char* name) {
    const textio::open_result opened =
        textio::retry_interrupted([&] { return fs.open_read(name); });
    if (opened.status != io_status::ok) return {opened.status, std::nullopt};
    const textio::owned_handle handle(fs, opened.handle);
    const textio::identity found =
        textio::retry_interrupted([&] { return fs.identify_open(handle.get()); });
    if (found.status == io_status::not_found)
        return {io_status::failed, std::nullopt};  // a directory
    if (found.status != io_status::ok) return {io_status::ok, std::nullopt};
    return {io_status::ok, found.id};
}

// Opens both files of a pair, writes the header line and the input's text,
// and reports each file that failed. An output is never the pair's own input
// (whether or not that could be opened), the list or standard output's file:
// opening it would cut the very bytes that are to be read or written. A pair
// whose input name is too long is not run at all: cut short, that name may
// lead to some other file.
void stamp_pair(textio::file_system& fs, const run_buffers& buffers, const name_buffer& layer_name,
                text_reader& list, const pair_names& pair, console& out) {
    if (pair.infile.too_long) {
        out.say(pair.infile, name_too_long);
        return;
    }
    textio::opened_reader opened = textio::open_text_reader(
        fs, pair.infile.name.data(), buffers.input_load(), buffers.input_spare());
    std::optional<text_reader>& input_file = opened.stream;

    std::optional<text_writer> output_file =
        pair.outfile.too_long ? std::nullopt : open_output(fs, buffers, list, pair, opened, out);

    if (!input_file) out.say(pair.infile, not_found);
    if (!output_file) {
        out.say(pair.outfile, pair.outfile.too_long ? name_too_long : cannot_be_written);
        return;
    }

    bool read_failed = false;
    if (input_file) {
        output_file->write(name_of(layer_name));
        output_file->write(line_end);
        copy_content(*input_file, *output_file);
        read_failed = input_file->failed() || !input_file->close();
    }
    const bool written = output_file->close();
    if (read_failed) out.say(pair.infile, cannot_be_read);
    if (!written) out.say(pair.outfile, cannot_be_written);
}

// Says what `stamp_pair` would do, creating, cutting and writing no file:
// the same messages, and "IN -> OUT" for a pair that it would stamp. An
// input may be opened, and is closed again unread; an output is judged
// without being opened. `made` holds the names of the files that earlier
// pairs would have made, so that a later pair may read one.
void judge_pair(textio::file_system& fs, text_reader& list, const pair_names& pair, console& out,
                std::set<std::string, std::less<>>& made) {
    if (pair.infile.too_long) {
        out.say(pair.infile, name_too_long);
        return;
    }
    const std::string_view input_name = name_of(pair.infile.name);
    const std::string_view output_name = name_of(pair.outfile.name);
    const probed_input input = probe_input(fs, pair.infile.name.data());
    const bool made_earlier = made.contains(input_name);
    const bool input_found = input.status == io_status::ok || made_earlier;

    bool writable = false;
    if (!pair.outfile.too_long) {
        const textio::write_judgement judged =
            textio::retry_interrupted([&] { return fs.judge_write(pair.outfile.name.data()); });
        writable = judged.status == io_status::ok &&
                   !(judged.existing && files_to_keep(fs, list, pair, input.status, input.id, out)
                                            .contains(*judged.existing)) &&
                   !(made_earlier && input_name == output_name);
    }

    if (!input_found) out.say(pair.infile, not_found);
    if (!writable) {
        out.say(pair.outfile, pair.outfile.too_long ? name_too_long : cannot_be_written);
        return;
    }
    made.emplace(output_name);
    if (input_found) {
        out.say(pair.infile, would_stamp, exit_stamped);
        out.say(pair.outfile, line_end, exit_stamped);
    }
}

// Reads the layer name, then pair after pair, to the end of the list, and
// stamps or judges each; false when the list could not be read, which has
// then been reported.
bool stamp_list(textio::file_system& fs, const run_buffers& buffers, text_reader& files,
                console& out, run_mode mode) {
    std::set<std::string, std::less<>> made;  // what a dry run would have made
    name_buffer layer_name{};
    name_buffer filename{};
    name_buffer infile{};
    name_buffer outfile{};

    const auto unreadable = [&] {
        out.say(list_unreadable, exit_reported);
        return false;
    };

    switch (read_word(files, layer_name)) {
    case word_result::none: return true;
    case word_result::read_error: return unreadable();
    case word_result::too_long:
        out.say({layer_name, true}, name_too_long, exit_no_run);
        return true;
    case word_result::word: break;
    }

    for (;;) {
        const word_result input_word = read_word(files, filename);
        if (input_word == word_result::none) return true;
        if (input_word == word_result::read_error) return unreadable();
        infile = filename;

        const word_result output_word = read_word(files, filename);
        const list_word input{infile, input_word == word_result::too_long};
        if (output_word == word_result::none) {
            out.say(input, no_output_name);
            return true;
        }
        if (output_word == word_result::read_error) return unreadable();
        outfile = filename;

        const pair_names pair{input, {outfile, output_word == word_result::too_long}};
        if (mode == run_mode::dry_run) {
            judge_pair(fs, files, pair, out, made);
        } else {
            stamp_pair(fs, buffers, layer_name, files, pair, out);
        }
    }
}

}  // namespace

int run(textio::file_system& fs, run_mode mode) {
    const run_buffers buffers;
    console out(fs, buffers.console());
    if (std::optional<text_reader> files = open_list(fs, buffers)) {
        if (stamp_list(fs, buffers, *files, out, mode) && !files->close()) {
            out.say(list_unreadable, exit_reported);
        }
    } else {
        out.say(list_not_found, exit_no_run);
    }
    return out.finish();
}

}  // namespace layerstamp
