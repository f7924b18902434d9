#!/usr/bin/env bash
# bash completion of corvane-cli: commands, and each command's options as its
# --help lists them (so a change in the help's layout that hides an option
# fails here). bash-completion's helpers are stood in for.
#   completion.sh BIN_DIR COMPLETION_SCRIPT
set -uo pipefail
export PATH="$1:$PATH"
_init_completion() {
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
}
_filedir() { COMPREPLY=("<files${1:+ $1}>"); }
complete() { :; }
# shellcheck source=/dev/null
source "$2"

failed=0
expect() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _corvane_cli
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$want" ]; then
        echo "FAIL: completing '$*': got '$got', want '$want'" >&2
        failed=1
    fi
}
expect "fix repair hack rules" corvane-cli ""
expect "fix" corvane-cli f
expect "--help --version" corvane-cli --
expect "--workdir" corvane-cli fix --w
expect "--output --override" corvane-cli fix --log --o
expect "--firmware" corvane-cli fix sample.dsl --f
expect "--usb-ehci --usb-uhci" corvane-cli hack --irq --usb
expect "<files -d>" corvane-cli fix --workdir ""
expect "<files>" corvane-cli fix -o ""
expect "<files>" corvane-cli repair ""
[ "$failed" -eq 0 ] && echo "completion: ok"
exit "$failed"
