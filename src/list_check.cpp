/*
 * Reads the control list once ahead of the run, counting its words and judging their spelling,
 * then rewinds it. A list that cannot be rewound is left unread, since reading would use up its
 * words. Any failure returns early, with no spelling set.
 */
#include "list_check.h"

#include "spelling_judge.h"
#include "word_reader.h"

#include <cstddef>

namespace layerstamp {

list_check check_list(textio::text_reader& list) {
    list_check check;
    if (!list.can_start_over()) {
        check.found = list_check::shape::unchecked;
        return check;
    }
    std::size_t words = 0;
    spelling_judge judge;
    for (word_result read = read_word(list, check.last_word); read != word_result::none;
         read = read_word(list, check.last_word)) {
        if (read == word_result::read_error) {
            check.found = list_check::shape::unreadable;
            check.why = list.read_error();
            return check;
        }
        check.last_too_long = read == word_result::too_long;
        if constexpr (platform::chosen.names_read_by_spelling)
            judge.take(name_of(check.last_word), check.last_too_long);
        ++words;
    }
    const platform::io_result again = list.start_over();
    if (!again.ok()) {
        check.found = list_check::shape::unreadable;
        check.why = again;
        return check;
    }
    if constexpr (platform::chosen.names_read_by_spelling) check.spelling = judge.spelling();
    // Five words make a layer name and two pairs; four leave the last name without a partner. An
    // empty list counts as paired.
    if (words != 0 && words % 2 == 0)  // the layer name, then an odd number of names
        check.found = list_check::shape::lone_last_word;
    return check;
}

}  // namespace layerstamp
