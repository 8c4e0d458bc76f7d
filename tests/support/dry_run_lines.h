// What tells a dry run's messages from a run's.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

namespace layerstamp::testing {

// A dry run's messages without the lines only a dry run gives: "IN -> OUT"
// for a pair it would stamp, "OUT would be left empty" for an output whose
// input is missing.
inline std::string without_dry_run_lines(const std::string& console) {
    std::string kept;
    for (std::size_t begin = 0; begin < console.size();) {
        const std::size_t end = std::min(console.find('\n', begin), console.size() - 1) + 1;
        const std::string line = console.substr(begin, end - begin);
        if (line.find(" -> ") == std::string::npos && !line.ends_with(" would be left empty\r\n"))
            kept += line;
        begin = end;
    }
    return kept;
}

// Whether a dry run's messages name `file` as one it would write.
inline bool dry_run_names(const std::string& console, const std::string& file) {
    return console.find(" -> " + file + "\r\n") != std::string::npos ||
           console.find(file + " would be left empty\r\n") != std::string::npos;
}

// A verbose dry run's lines on standard error as the run gives them: the
// same reasons, "stamped" where it says "would be stamped", and "emptied"
// where it says "would be emptied".
inline std::string as_the_run_explains(std::string explained) {
    for (const auto& [would, did] :
         {std::pair<std::string, std::string>{" would be stamped", " stamped"},
          {": would be emptied: ", ": emptied: "}}) {
        for (std::size_t at = explained.find(would); at != std::string::npos;
             at = explained.find(would, at))
            explained.replace(at, would.size(), did);
    }
    return explained;
}

}  // namespace layerstamp::testing
