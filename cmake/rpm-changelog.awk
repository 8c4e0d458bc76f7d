# The Debian changelog (doc/changelog) as an rpm's %changelog: each entry
# "* Fri Jan 01 2027 Name <address> - 1.1.0-1" and its items, one a line.
/^layerstamp \(/ {
    match($0, /\([^)]*\)/)
    version = substr($0, RSTART + 1, RLENGTH - 2)
    items = ""
    next
}
/^  \* / { items = items "\n- " substr($0, 5); next }
/^    / { sub(/^ +/, ""); items = items " " $0; next }
/^ -- / {
    split($0, halves, ">  ")
    who = substr(halves[1], 5) ">"
    split(halves[2], date, " ")
    printf "* %s %s %s %s %s - %s-1%s\n\n", substr(date[1], 1, 3), date[3], date[2], date[4], who,
           version, items
}
