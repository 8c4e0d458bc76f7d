// The manuals of every platform name every option and every message: the
// man page (which the Windows manual holds after its own first part),
// LSTAMP.TXT, and the Windows manual's first part for the DOS spellings.
#include "command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace layerstamp {
namespace {

// A manual as its reader reads it: the man page's markup taken out, and
// every run of spaces and line ends one space.
std::string read_as_text(const std::string& name) {
    std::ifstream file(std::string(LAYERSTAMP_SOURCE_DIR) + "/doc/" + name);
    std::ostringstream text;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(".\\\"")) continue;  // a comment
        if (line.starts_with('.')) {
            const std::size_t space = line.find(' ');
            line = space == std::string::npos ? "" : line.substr(space + 1);
        }
        text << line << ' ';
    }
    std::string read;
    for (std::size_t i = 0; i < text.str().size(); ++i) {
        const std::string& all = text.str();
        if (all[i] == '\\' && i + 1 < all.size()) {
            const char next = all[i + 1];
            if (next == '-') read += '-';
            if (next == 'f') ++i;  // a font: \fB, \fR, \fI
            ++i;
            continue;
        }
        if (all[i] == '"') continue;
        const bool space = all[i] == ' ' || all[i] == '\t' || all[i] == '\r';
        if (space && (read.empty() || read.back() == ' ')) continue;
        read += space ? ' ' : all[i];
    }
    return read;
}

TEST(manuals, every_manual_names_every_option_and_every_message) {
    const std::string man_page = read_as_text("layerstamp.1");
    const std::string dos_manual = read_as_text("lstamp.txt");
    const std::string windows_manual = read_as_text("layerstamp-windows.txt");
    const struct {
        const char* name;
        const std::string* text;
    } manuals[] = {{"the man page", &man_page},
                   {"LSTAMP.TXT", &dos_manual},
                   {"the Windows manual", &windows_manual}};
    for (const auto& manual : manuals) {
        for (const option_row& row : option_table) {
            // "--list=FILE" and "/L:FILE" for an option with a value.
            std::string long_name = "--";
            long_name.append(row.long_name);
            std::string dos_name = "/";
            dos_name.push_back(row.dos_letter);
            if (!row.value.empty()) {
                long_name.push_back('=');
                long_name.append(row.value);
                dos_name.push_back(':');
                dos_name.append(row.value);
            }
            EXPECT_NE(manual.text->find(long_name), std::string::npos)
                << long_name << " in " << manual.name;
            EXPECT_NE(manual.text->find(dos_name), std::string::npos)
                << dos_name << " in " << manual.name;
        }
        for (const char* message :
             {"Not Found", "Cannot be Written", "Cannot be Read", "Name Too Long",
              "Has No Output Name", "SPECFIL.LST not found", "FILE not found",
              "would be left empty", "emptied", "byte order mark", "left partial", "do not pair up",
              "may be Not Found", "may be emptied"}) {
            EXPECT_NE(manual.text->find(message), std::string::npos)
                << message << " in " << manual.name;
        }
    }
}

}  // namespace
}  // namespace layerstamp
