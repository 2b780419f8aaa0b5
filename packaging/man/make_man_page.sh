#!/usr/bin/env bash
# Makes a program's manual page from its --help with help2man, compressed as
# Debian wants it (gzip -9, no name or time stamp, so the same program makes the
# same page). help_for_help2man.awk puts each text into the shape help2man reads.
# A program with subcommands gets a section for each, from its
# "PROGRAM SUBCOMMAND --help". INCLUDE adds what --help has no room for (the name
# line, examples, see also; help2man's include format).
# usage: make_man_page.sh PROGRAM INCLUDE VERSION OUTPUT
set -euo pipefail
program=$1
include=$2
version=$3
output=$4
name=$(basename "$program")
work=$(mktemp -d "${TMPDIR:-/tmp}/man-page.XXXXXX")
trap 'rm -rf "$work"' EXIT

reshape="$(dirname "$0")/help_for_help2man.awk"
"$program" --help | awk -v subcommand=0 -f "$reshape" >"$work/help.txt"
# A subcommand's help, under its own title.
for subcommand in $("$program" --help | awk '/^Subcommands:$/ { list = 1; next }
  list && /^  [a-z]/ { print $1 } list && /^$/ { list = 0 }'); do
  {
    echo
    echo "*$name $subcommand*"
    "$program" "$subcommand" --help | awk -v subcommand=1 -v name="$subcommand" -f "$reshape"
  } >>"$work/help.txt"
done

# help2man runs the program by its name for --help; this one prints the text above.
printf '#!/bin/sh\ncat "%s"\n' "$work/help.txt" >"$work/$name"
chmod +x "$work/$name"
help2man --no-info --section=1 --version-string="$version" --include="$include" \
  --source="lobby-suite $version" --manual="Lobby suite" --output="$work/$name.1" "$work/$name"
gzip -9 --no-name --stdout "$work/$name.1" >"$output"
