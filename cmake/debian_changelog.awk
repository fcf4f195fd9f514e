# CHANGELOG.md as a Debian change log, which a native package installs as
# changelog.gz: each "## VERSION (YYYY-MM-DD)" opens an entry, each "- " item
# becomes a "  * " item and the indented lines under it follow it; the rest
# of the Markdown is left out.
# Usage: awk -v package=NAME -v maintainer="NAME <ADDRESS>" -f THIS CHANGELOG.md
function close_entry() {
    if (date != "")
        printf "\n -- %s  %s\n", maintainer, date
}
/^## [0-9.]+ \([0-9-]+\)$/ {
    close_entry()
    if (date != "")
        print ""
    version = $2
    day = substr($3, 2, length($3) - 2)
    command = "date -u -R -d '" day " 12:00'"
    command | getline date
    close(command)
    printf "%s (%s) unstable; urgency=medium\n\n", package, version
    next
}
date != "" && /^- / { print "  * " substr($0, 3); next }
date != "" && /^  [^ ]/ { print "    " substr($0, 3); next }
END { close_entry() }
