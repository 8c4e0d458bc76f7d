#include "run.h"

#include "content_copy.h"
#include "exit_status.h"
#include "name_buffer.h"
#include "textio/stream_buffer.h"
#include "textio/text_reader.h"
#include "textio/text_writer.h"
#include "word_reader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace layerstamp {
namespace {

using textio::file_id;
using textio::text_reader;
using textio::text_writer;

constexpr const char* list_name = "specfil.lst";
constexpr const char* list_name_on_dos_disk = "SPECFIL.LST";

constexpr std::string_view line_end = "\n";

constexpr std::string_view list_not_found = "SPECFIL.LST not found";
constexpr std::string_view list_unreadable = "SPECFIL.LST Cannot be Read\n";
constexpr std::string_view name_too_long = "... Name Too Long\n";
constexpr std::string_view not_found = " Not Found\n";
constexpr std::string_view cannot_be_written = " Cannot be Written\n";
constexpr std::string_view cannot_be_read = " Cannot be Read\n";
constexpr std::string_view no_output_name = " Has No Output Name\n";

// Every buffer of the run, taken once at its start and lent to its streams.
struct run_buffers {
    textio::stream_buffer console;
    textio::stream_buffer list_load;
    textio::stream_buffer list_spare;
    textio::stream_buffer input_load;
    textio::stream_buffer input_spare;
    textio::stream_buffer output;
};

// Standard output, and the exit status that what was written to it implies.
class console {
public:
    console(textio::file_system& fs, const textio::stream_buffer& buffer)
        : out_(textio::open_console(fs, buffer.bytes())) {}

    void say(std::string_view message, int status) {
        out_.write(message);
        raise(status);
    }
    void say(const name_buffer& name, std::string_view message, int status = exit_reported) {
        out_.write(name_of(name));
        say(message, status);
    }
    // Writes out what is buffered; a standard output that cannot take it
    // is itself a failure of the run.
    int finish() {
        if (!out_.close()) raise(exit_reported);
        return status_;
    }

private:
    void raise(int status) { status_ = std::max(status_, status); }

    text_writer out_;
    int status_ = exit_stamped;
};

// One pair as the list gives it.
struct pair_names {
    const name_buffer& infile;
    bool infile_too_long;
    const name_buffer& outfile;
    bool outfile_too_long;
};

std::optional<text_reader> open_list(textio::file_system& fs, const run_buffers& buffers) {
    const auto open = [&](const char* name) {
        return textio::open_text_reader(fs, name, buffers.list_load.bytes(),
                                        buffers.list_spare.bytes());
    };
    textio::opened_reader opened = open(list_name);
    if (opened.status != textio::io_status::not_found) return std::move(opened.stream);
    return std::move(open(list_name_on_dos_disk).stream);
}

// Opens both files of a pair, writes the header line and the input's text,
// and reports each file that failed. An output is never the pair's own input
// or the list: opening it would cut the very bytes that are to be read.
void stamp_pair(textio::file_system& fs, const run_buffers& buffers, const name_buffer& layer_name,
                file_id list_id, const pair_names& pair, console& out) {
    std::optional<text_reader> input_file =
        pair.infile_too_long
            ? std::nullopt
            : textio::open_text_reader(fs, pair.infile.data(), buffers.input_load.bytes(),
                                       buffers.input_spare.bytes())
                  .stream;

    const file_id keep[] = {list_id, input_file ? input_file->id() : list_id};
    std::optional<text_writer> output_file =
        pair.outfile_too_long
            ? std::nullopt
            : textio::open_text_writer(fs, pair.outfile.data(), keep, buffers.output.bytes());

    if (!input_file) out.say(pair.infile, pair.infile_too_long ? name_too_long : not_found);
    if (!output_file) {
        out.say(pair.outfile, pair.outfile_too_long ? name_too_long : cannot_be_written);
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

// Reads the layer name, then pair after pair, to the end of the list; false
// when the list could not be read, which has then been reported.
bool stamp_list(textio::file_system& fs, const run_buffers& buffers, text_reader& files,
                console& out) {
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
    case word_result::too_long: out.say(layer_name, name_too_long, exit_no_run); return true;
    case word_result::word: break;
    }

    for (;;) {
        const word_result input_word = read_word(files, filename);
        if (input_word == word_result::none) return true;
        if (input_word == word_result::read_error) return unreadable();
        infile = filename;

        const word_result output_word = read_word(files, filename);
        if (output_word == word_result::none) {
            out.say(infile, no_output_name);
            return true;
        }
        if (output_word == word_result::read_error) return unreadable();
        outfile = filename;

        stamp_pair(fs, buffers, layer_name, files.id(),
                   {infile, input_word == word_result::too_long, outfile,
                    output_word == word_result::too_long},
                   out);
    }
}

}  // namespace

int run(textio::file_system& fs) {
    const run_buffers buffers;
    console out(fs, buffers.console);
    if (std::optional<text_reader> files = open_list(fs, buffers)) {
        if (stamp_list(fs, buffers, *files, out) && !files->close()) {
            out.say(list_unreadable, exit_reported);
        }
    } else {
        out.say(list_not_found, exit_no_run);
    }
    return out.finish();
}

}  // namespace layerstamp
