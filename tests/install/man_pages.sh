#!/usr/bin/env bash
# The manual pages say what the programs' --help says: every line of every
# help text (the main one and each command's) is a line of the rendered page.
# A line lost to roff (one that starts with a dot or an apostrophe, a
# backslash, a dash) or a page left from an older program fails here.
#   man_pages.sh BIN_DIR MAN_DIR
set -euo pipefail
bin=$1
man=$2
failed=0
check() {
    local page=$1
    shift
    local rendered help
    rendered=$(groff -man -Tascii -P-cbou "$man/$page.1" 2> /dev/null | sed -e 's/^ *//' -e 's/ *$//')
    # Started by its bare name, as the page was written.
    help=$(PATH="$bin:$PATH" "$page" "$@" --help)
    while IFS= read -r line; do
        line=$(printf '%s' "$line" | sed -e 's/^ *//' -e 's/ *$//')
        [ -n "$line" ] || continue
        if ! grep -qxF -- "$line" <<< "$rendered"; then
            echo "FAIL: $page.1 lacks the line of '$page${*:+ $*} --help': $line" >&2
            failed=1
        fi
    done <<< "$help"
}
check corvane
check corvane-cli
for command in fix repair hack rules; do check corvane-cli "$command"; done
[ "$failed" -eq 0 ] && echo "manual pages: ok"
exit "$failed"
