# CHANGELOG.md as a Debian change log, which a native package installs as
# changelog.gz: each "## VERSION (YYYY-MM-DD HH:MM)" opens an entry (the time
# in UTC: Debian wants each entry later than the one below it, also on one
# day), each "- " item becomes a "  * " item and the indented lines under it
# follow it; the rest of the Markdown is left out.
# Usage: awk -v package=NAME -v maintainer="NAME <ADDRESS>" -f THIS CHANGELOG.md
function close_entry() {
    if (date != "")
        printf "\n -- %s  %s\n", maintainer, date
}
/^## [0-9.]+ \([0-9-]+ [0-9:]+\)$/ {
    close_entry()
    if (date != "")
        print ""
    version = $2
    when = substr($0, index($0, "(") + 1)
    sub(/\)$/, "", when)
    command = "date -u -R -d '" when " UTC'"
    command | getline date
    close(command)
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    next
}
/^## / {
    print "CHANGELOG.md: a release heading is \"## VERSION (YYYY-MM-DD HH:MM)\": " $0 > "/dev/stderr"
    exit 1
}
date != "" && /^- / { print "  * " substr($0, 3); next }
date != "" && /^  [^ ]/ { print "    " substr($0, 3); next }
END { close_entry() }
