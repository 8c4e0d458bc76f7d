#include "run.h"

#include "buffer_plan.h"
#include "content_copy.h"
#include "dry_file_system.h"
#include "list_check.h"
#include "name_buffer.h"
#include "pair.h"
#include "pipelined_copy.h"
#include "report.h"
#include "textio/text_reader.h"
#include "word_reader.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace layerstamp {
namespace {

using textio::text_reader;

constexpr const char* list_name = "specfil.lst";
constexpr const char* list_name_on_dos_disk = "SPECFIL.LST";
constexpr const char* default_names[] = {list_name, list_name_on_dos_disk};
// What an editor that saves UTF-8 may put before the first word.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The list, the name it was opened by and, when there is none, why: the
// reason that names more than a missing file.
struct opened_list {
    std::optional<text_reader> files;
    const char* name = list_name;
    platform::io_result why{platform::io_status::not_found, 0};
};

// The list under its own name, or else under its name on a DOS disk; or
// the list the command line names, under that name alone. A name that
// leads to no file that can be read, be it a directory or a link that
// loops, is no list.
opened_list open_list(platform::file_system& fs, const buffer_plan& buffers, const char* named) {
    opened_list list;
    if (named != nullptr) list.name = named;
    const std::span<const char* const> names =
        named != nullptr ? std::span(&list.name, 1) : std::span<const char* const>(default_names);
    for (const char* name : names) {
        textio::opened_reader opened =
            textio::open_text_reader(fs, name, buffers.list_load(), buffers.list_spare());
        const platform::io_result why =
            opened.stream ? opened.stream->hold_first_load() : opened.result;
        if (why.ok()) return {std::move(opened.stream), name, why};
        if (list.why.status == platform::io_status::not_found) {
            list.name = name;
            list.why = why;
        }
    }
    return list;
}

// Whether standard output writes to the list (as `layerstamp >> specfil.lst`
// does): the run would read its own messages as pairs.
bool writes_to_the_list(const report& out, text_reader& files) {
    const platform::file_identity& output = out.file();
    return output.names_a_file() && files.identity().may_be(output);
}

// The platform's copy: where it has threads, a large input is copied on
// two. Only the one chosen is built, so that a platform without threads
// links no code of them.
template <bool two_threads = platform::copies_on_two_threads>
struct platform_copy {
    explicit platform_copy(const buffer_plan& buffers)
        : copy(buffers.spare_output_slots(), platform::chosen.loads_before_second_thread) {}
    pipelined_copy copy;
};

template <>
struct platform_copy<false> {
    explicit platform_copy(const buffer_plan&) {}
    sequential_copy copy;
};

// The list read pair by pair, and what becomes of each pair: stamped with
// the files of its file system; or, for a list whose names do not pair up
// (its check `out_of_step`), none is run or opened, and a dry run `shows`
// them as the words fall, so that the slip can be found.
struct list_reading {
    text_reader& files;
    const char* name;
    report& out;
    const list_check* out_of_step = nullptr;
    bool shows = false;
    // How its names are spelt, where its first reading could tell.
    std::optional<platform::list_spelling> spelling;
};

// Where the list was not judged before (it cannot be read twice, or the
// platform takes names as bytes), a byte order mark alone says that its
// names are UTF-8.
platform::list_spelling spelling_of(const list_reading& list, bool marked) {
    if (list.spelling) return *list.spelling;
    return marked ? platform::list_spelling::utf8 : platform::list_spelling::bytes;
}

// Reads the layer name, then pair after pair to the end of the list; false
// when the list could not be read, which has then been reported. A dry
// run's pairs meet the files of `dry`, which says what it could not tell.
bool read_list(platform::file_system& pair_fs, const dry_file_system* dry,
               const buffer_plan& buffers, const list_reading& list) {
    name_buffer layer_name{};
    name_buffer filename{};
    name_buffer infile{};
    name_buffer outfile{};
    report& out = list.out;

    const auto unreadable = [&] {
        out.list_unreadable(list.name, list.files.read_error());
        return false;
    };

    const word_result layer_word = read_word(list.files, layer_name);
    const bool marked = (layer_word == word_result::word || layer_word == word_result::too_long) &&
                        name_of(layer_name).starts_with(byte_order_mark);
    if (marked) out.list_begins_with_byte_order_mark(list.name);
    switch (layer_word) {
    case word_result::none: return true;
    case word_result::read_error: return unreadable();
    case word_result::too_long: out.layer_name_too_long({layer_name, true}); return true;
    case word_result::word: break;
    }
    out.names_read_as(list.name, pair_fs.read_names_as(spelling_of(list, marked)));

    platform_copy<> chosen(buffers);
    const pair_context context{pair_fs,
                               buffers,
                               layer_name,
                               list.files,
                               list.out.file(),
                               chosen.copy,
                               list.out.errors().c1_controls()};
    const bool stamp = list.out_of_step == nullptr;
    if (!stamp) {
        out.names_do_not_pair_up(list.name,
                                 {list.out_of_step->last_word, list.out_of_step->last_too_long});
        if (!list.shows) return true;
    }

    for (;;) {
        const word_result input_word = read_word(list.files, filename);
        if (input_word == word_result::none) return true;
        if (input_word == word_result::read_error) return unreadable();
        infile = filename;

        const word_result output_word = read_word(list.files, filename);
        const list_word input{infile, input_word == word_result::too_long};
        if (output_word == word_result::none) {
            if (stamp) out.no_output_name(input);
            return true;
        }
        if (output_word == word_result::read_error) return unreadable();
        outfile = filename;

        const pair_names pair{input, {outfile, output_word == word_result::too_long}};
        if (stamp) {
            const dry_file_system::guesses before =
                dry ? dry->guessed() : dry_file_system::guesses{};
            pair_outcome outcome = stamp_pair(context, pair);
            if (dry) {
                const dry_file_system::guesses after = dry->guessed();
                outcome.input_may_be_missing =
                    after.inputs_taken_as_made != before.inputs_taken_as_made;
                outcome.output_may_hold_bytes =
                    after.outputs_taken_as_new != before.outputs_taken_as_new;
            }
            out.pair(pair, outcome);
        } else {
            out.pair_not_run(pair);
        }
    }
}

// A dry run reads the list and writes its messages as a run does; its pairs
// meet files that are only looked at. Its file system lives in a frame of
// its own, so that a run's frame holds none of it.
[[gnu::noinline]] bool dry_run_pairs(platform::file_system& fs, const buffer_plan& buffers,
                                     const list_reading& list) {
    dry_file_system dry(fs);
    return read_list(dry, &dry, buffers, list);
}

bool stamp_pairs(platform::file_system& fs, const buffer_plan& buffers, const list_reading& list,
                 run_mode mode) {
    if (mode == run_mode::dry_run) return dry_run_pairs(fs, buffers, list);
    return read_list(fs, nullptr, buffers, list);
}

}  // namespace

int run(platform::file_system& fs, error_lines& errors, run_options options) {
    const buffer_plan buffers;
    if (!buffers.taken()) return report_no_memory(errors);
    report out(fs, buffers.console(), errors, options);
    opened_list list = open_list(fs, buffers, options.list_name);
    if (!list.files) {
        out.list_not_found(list.name, list.why,
                           options.list_name != nullptr
                               ? std::span(&list.name, 1)
                               : std::span<const char* const>(default_names));
        return out.finish();
    }
    if (writes_to_the_list(out, *list.files)) return report_list_is_standard_output(errors);

    // With -u too the list is read through first, as its spelling may
    // decide how names are read; only the pairing it finds goes unheeded.
    const list_check check = check_list(*list.files);
    list_reading reading{*list.files, list.name, out, nullptr, false, check.spelling};
    switch (check.found) {
    case list_check::shape::unreadable:
        out.list_unreadable(list.name, check.why);
        return out.finish();
    case list_check::shape::lone_last_word:
        if (options.run_unpaired) break;
        reading.out_of_step = &check;
        reading.shows = options.mode == run_mode::dry_run;
        break;
    case list_check::shape::unchecked:
        if (!options.run_unpaired) out.list_unchecked(list.name);
        break;
    case list_check::shape::pairs_up: break;
    }
    const bool read_to_its_end = stamp_pairs(fs, buffers, reading, options.mode);
    if (read_to_its_end) {
        const platform::io_result closed = list.files->close();
        if (!closed.ok()) out.list_unreadable(list.name, closed);
    }
    return out.finish();
}

}  // namespace layerstamp
