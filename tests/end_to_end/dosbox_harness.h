// LSTAMP.COM run under DOSBox, with no window and no sound, or under
// DOSBox-X headless under Node: many runs in one start of the emulator, each in a directory of its
// own, its messages redirected to a file and its ERRORLEVEL written down by the batch file. A run
// that never returns holds the emulator up: a start that has not ended in time is stopped, the run
// it had begun is marked as hung, and the next start goes on with the run after it.
#pragma once

#include "support/scratch_files.h"

#include <sys/wait.h>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace layerstamp::testing {

namespace dos_fs = std::filesystem;

// One run: its name (at most 8 letters and digits), the drive and the
// directory it runs in, the words after LSTAMP, the DOS version that
// DOSBox reports to it ("2 11"; the one of DOSBox when empty), and how
// many KiB of memory LOADFIX holds while it runs (none when 0).
struct dos_run {
    std::string name;
    std::string directory;  // as DOS names it, "C:\R001"
    std::string words;
    std::string dos_version;
    int memory_held_kib = 0;
};

struct dos_outcome {
    std::string console;
    int status = -1;  // the ERRORLEVEL, 3 standing for any from 3 up
    bool hung = false;
    bool ended = false;
};

class dosbox_session {
public:
    // `root` becomes drive C; the program is copied to C:\LSTAMP.COM.
    dosbox_session(dos_fs::path root, const dos_fs::path& program) : root_(std::move(root)) {
        dos_fs::create_directories(root_ / "C" / "RESULTS");
        dos_fs::copy_file(program, root_ / "C" / "LSTAMP.COM",
                          dos_fs::copy_options::overwrite_existing);
        std::ofstream(root_ / "dosbox.conf") << "[sdl]\noutput=surface\n"
                                                "[dosbox]\nmemsize=4\n"
                                                "[cpu]\ncore=normal\ncycles=max\n"
                                                "[mixer]\nnosound=true\n"
                                                "[speaker]\npcspeaker=false\ntandy=off\n"
                                                "[sblaster]\nsbtype=none\n"
                                                "[gus]\ngus=false\n"
                                                "[midi]\nmpu401=none\n"
                                                "[serial]\nserial1=disabled\nserial2=disabled\n";
    }

    dos_fs::path drive_c() const { return root_ / "C"; }

    // Whether the runs are made under DOSBox-X (LAYERSTAMP_DOS_EMULATOR=dosbox-x,
    // with EMULATORS naming where the npm package "emulators" lies), not DOSBox.
    static bool under_dosbox_x() {
        const char* emulator = std::getenv("LAYERSTAMP_DOS_EMULATOR");
        return emulator != nullptr && std::string_view(emulator) == "dosbox-x";
    }

    // A FAT image as drive D, which keeps file attributes as DOS does.
    void mount_floppy_image(const dos_fs::path& image) { image_ = image; }

    void add(dos_run run) { runs_.push_back(std::move(run)); }

    // Runs every run added; `seconds` is how long one start may take.
    // An emulator that ends before its batch begins any run (DOSBox-X's
    // has crashed so in its BIOS's boot) is started once more.
    void run_all(int seconds) {
        std::size_t first = 0;
        bool started_again = false;
        while (first < runs_.size()) {
            write_batch(first);
            std::error_code ignored;
            dos_fs::remove(drive_c() / "RESULTS" / "BEGUN.TXT", ignored);
            const int status = start_dosbox(seconds);
            std::size_t next = runs_.size();
            for (std::size_t i = first; i < runs_.size(); ++i) {
                dos_outcome& outcome = outcomes_[runs_[i].name];
                const std::string level = read_file(result(runs_[i].name, "RC"));
                outcome.ended = !level.empty();
                if (!outcome.ended) {
                    next = std::min(next, i);
                    continue;
                }
                outcome.status = level[0] - '0';
                outcome.console = read_file(result(runs_[i].name, "MSG"));
            }
            if (next == runs_.size()) return;
            // The start stopped (or was stopped) in the run it had begun.
            const std::string begun = read_file(drive_c() / "RESULTS" / "BEGUN.TXT");
            if (begun.empty() && !started_again) {
                started_again = true;
                continue;
            }
            const bool stopped = status != 0;
            if (!stopped || begun.rfind(runs_[next].name, 0) != 0) return;  // it ran no further
            outcomes_[runs_[next].name].hung = true;
            first = next + 1;
        }
    }

    const dos_outcome& outcome(const std::string& name) { return outcomes_[name]; }
    int starts() const { return starts_; }

private:
    dos_fs::path result(const std::string& name, const char* kind) const {
        return drive_c() / "RESULTS" / (name + "." + kind);
    }

    // ERRORLEVEL is read by IF ERRORLEVEL n GOTO, from the highest down: a
    // redirection on an IF line would be made even when the IF fails.
    void write_batch(std::size_t first) const {
        std::ofstream batch(drive_c() / "ALL.BAT", std::ios::binary);
        batch << "@ECHO OFF\r\n";
        for (std::size_t i = first; i < runs_.size(); ++i) {
            const dos_run& run = runs_[i];
            const std::string& n = run.name;
            const std::string rc = "C:\\RESULTS\\" + n + ".RC";
            batch << "ECHO " << n << ">C:\\RESULTS\\BEGUN.TXT\r\n"
                  << run.directory.substr(0, 2) << "\r\n"
                  << "CD " << run.directory.substr(2) << "\r\n";
            if (!run.dos_version.empty()) batch << "VER SET " << run.dos_version << "\r\n";
            if (run.memory_held_kib != 0) batch << "LOADFIX -" << run.memory_held_kib << " ";
            batch << "C:\\LSTAMP.COM " << run.words << ">C:\\RESULTS\\" << n << ".MSG\r\n";
            if (!run.dos_version.empty()) batch << "VER SET 5 0\r\n";
            batch << "IF ERRORLEVEL 3 GOTO " << n << "_3\r\n"
                  << "IF ERRORLEVEL 2 GOTO " << n << "_2\r\n"
                  << "IF ERRORLEVEL 1 GOTO " << n << "_1\r\n"
                  << "ECHO 0>" << rc << "\r\nGOTO " << n << "_E\r\n";
            for (const char level : {'3', '2', '1'}) {
                batch << ":" << n << "_" << level << "\r\nECHO " << level << ">" << rc
                      << "\r\nGOTO " << n << "_E\r\n";
            }
            batch << ":" << n << "_E\r\nC:\r\n";
        }
    }

    // A batch started by -c returns to DOSBox only when it is CALLed. Under
    // DOSBox-X (dosbox_x.js) no image is mounted.
    int start_dosbox(int seconds) {
        ++starts_;
        std::string command = "cd '" + root_.string() + "' && ";
        if (under_dosbox_x()) {
            command += "timeout -k 5 " + std::to_string(seconds + 30) +
                       " node '" LAYERSTAMP_SOURCE_DIR "/tests/end_to_end/dosbox_x.js' '" +
                       root_.string() + "' " + std::to_string(seconds) + " >dosbox.log 2>&1";
        } else {
            command += "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 " +
                       std::to_string(seconds) + " dosbox -conf dosbox.conf -c 'mount c C'";
            if (!image_.empty())
                command += " -c 'imgmount d \"" + image_.string() + "\" -t floppy'";
            command += " -c c: -c 'CALL ALL.BAT' -c exit >dosbox.log 2>&1";
        }
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

    dos_fs::path root_;
    dos_fs::path image_;
    std::vector<dos_run> runs_;
    std::map<std::string, dos_outcome> outcomes_;
    int starts_ = 0;
};

// Whether a name is one that DOS keeps as it is: every part a name of at
// most eight characters and an extension of at most three, of the ASCII
// characters that DOS allows in names, or "." or "..".
inline bool fits_dos(const std::string& path) {
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part == "." || part == "..") continue;
        const std::size_t dot = part.find('.');
        const std::string base = part.substr(0, dot);
        const std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
        if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
        for (const char c : base + extension) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte <= ' ' || byte > 127 ||
                std::string_view("\"*+,./:;<=>?[\\]|").find(c) != std::string_view::npos)
                return false;
        }
    }
    return !path.empty();
}

inline std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace layerstamp::testing
