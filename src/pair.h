#pragma once

#include "buffer_plan.h"
#include "content_copy.h"
#include "keep_rule.h"
#include "name_buffer.h"
#include "platform/file_system.h"
#include "textio/text_reader.h"

namespace layerstamp {

/// A word of the list as the run keeps it: whole, or its first bytes only.
struct list_word {
    const name_buffer& name;
    bool too_long;
};

/// One pair as the list gives it.
struct pair_names {
    list_word infile;
    list_word outfile;
};

/// How a pair's input went.
enum class input_fate {
    not_tried,      // not read: the pair was refused its output
    read,           // opened and read to its end
    name_too_long,  // the pair was not run: shortened, the name may lead to another file
    not_opened,     // no file to read: absent, refused, a directory, no free handle
    read_failed,    // a read or the close failed
};

/// How a pair's output went.
enum class output_fate {
    written,        // opened, truncated and written, or created and written
    not_tried,      // the pair was not run
    name_too_long,  // never opened
    not_opened,     // the open or the truncation failed
    kept,           // it may be a file that the run reads or writes besides: left as it was
    write_failed,   // a write, the flush or the close failed
};

/// What became of a pair, and why, for its report. It begins as a pair not
/// run, so that a path that forgets to say its fate reports no success.
struct pair_outcome {
    input_fate input = input_fate::not_tried;
    platform::io_result input_reason{platform::io_status::ok, 0};
    output_fate output = output_fate::not_tried;
    platform::io_result output_reason{platform::io_status::ok, 0};
    kept_match kept;                 // for `kept`: which file the output may be
    bool output_held_bytes = false;  // the output held bytes, which its open truncated
    // What a dry run past its count of new files could not tell: whether
    // an input taken as made by an earlier pair is, and whether an output
    // taken as new is one of those and holds bytes.
    bool input_may_be_missing = false;
    bool output_may_hold_bytes = false;
};

/// What every pair of a run shares: the files, the buffers, the layer name,
/// the list (which no output may be), the file standard output writes to
/// (nor that), and the copy.
struct pair_context {
    platform::file_system& fs;
    const buffer_plan& buffers;
    const name_buffer& layer_name;
    textio::text_reader& files;
    platform::file_identity standard_output;
    content_copy& copy;
    bool errors_take_c1 = false;  // standard error's terminal may take C1 controls
};

/// Stamps one pair: decides it (opens the input, applies the keep rule and
/// opens or refuses the output), then copies the header line and the text,
/// and closes both files. Says nothing: the outcome tells what happened.
pair_outcome stamp_pair(const pair_context& run, const pair_names& pair);

}  // namespace layerstamp
