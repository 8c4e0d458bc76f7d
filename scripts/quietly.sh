# Sourced by the scripts: quietly runs a command, showing what it said only
# if it fails.
quietly() {
    local said
    said=$("$@" 2>&1) || { echo "$said"; return 1; }
}
