# Puts one of our --help texts into the shape help2man reads (make_man_page.sh).
# With subcommand=1 the text is a subcommand's, added under its own title.
#
# Our texts: description, "usage: ..." line, lists under "Options:",
# "Positionals:" and "Subcommands:", then free text that may list files under
# "Files it writes:" and ends with a paragraph "Exit status: ...". help2man finds
# the synopsis after "Usage:", makes FILES of a "Files:" paragraph and a section
# of a "*Title*" line, and reads a list entry as a term and its description only
# when two blanks part them.

# A list heading waits for its first entry: a subcommand's list may hold nothing
# but --help, which the page of the program says once.
/^(Options|Positionals|Subcommands):$/ {
    options_seen = options_seen || $0 == "Options:"
    heading = $0
    if (subcommand) {
        sub(/:$/, " of " name ":", heading)
    }
    in_list = 1
    next
}
in_list && /^$/ {
    in_list = 0
    if (heading == "") {
        print
    }
    heading = ""
    next
}
in_list {
    if (subcommand && $0 ~ /^  -h,--help /) {
        next
    }
    # CLI11 parts a term that fills its column (24) from its description by one
    # blank. (No {n} in Debian's awk.)
    if ($0 ~ /^  [^ ]/ && substr($0, 23, 3) ~ /^[^ ] [^ ]$/) {
        $0 = substr($0, 1, 23) " " substr($0, 24)
    }
    if (heading != "") {
        print heading
        heading = ""
    }
    print
    next
}
# Lines of a list in free text, one entry each: help2man would run entries of the
# same indentation together. (A list of files is joined up below instead.)
!in_files && /^  [^ ]/ && previous ~ /^ / {
    print ""
}
{
    previous = $0
}
/^usage: / {
    sub(/^usage:/, "Usage:")
    if (subcommand) {
        print ""
    }
    print
    next
}
subcommand {
    print
    next
}
/^Files it writes:$/ {
    print ""
    print "Files:"
    in_files = 1
    next
}
# An entry of the list, its further lines indented deeper, becomes one paragraph.
in_files && /^    / {
    sub(/^ +/, "")
    entry = entry " " $0
    next
}
in_files && /^  [^ ]/ {
    if (entry != "") {
        print entry
        print ""
    }
    entry = $0
    next
}
# What follows the list of files is no longer about files.
in_files {
    print entry
    print ""
    print "*Notes*"
    in_files = 0
    notes = 1
}
# Text after the option list is not about an option: it begins NOTES, but for a
# heading of a list that goes on with the options (config-tool's commands).
options_seen && !notes && /^[^ ]/ && !/:$/ && !/^Exit status: / {
    print ""
    print "*Notes*"
    notes = 1
}
/^Exit status: / {
    print ""
    print "*Exit status*"
    sub(/^Exit status: /, "")
}
{
    print
}
# A text that ends with its list of files.
END {
    if (in_files && entry != "") {
        print entry
    }
}
