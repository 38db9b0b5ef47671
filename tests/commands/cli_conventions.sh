#!/usr/bin/env bash
# morvane-cli behaves like the tools around it: --help, --version, a one-line hint for an unknown
# option, manual pages that man reads without a warning, and bash completion of commands and options.
# $1 is the build directory, $2 the source directory.
set -u
BUILD=${1:?usage: $0 BUILD_DIR SOURCE_DIR}
SOURCE=${2:?usage: $0 BUILD_DIR SOURCE_DIR}
CLI=$BUILD/morvane-cli
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
fail() {
    echo "FAIL: $*"
    exit 1
}

help=$("$CLI" --help) || fail "--help ended with $?"
for command in init import export verify compact; do
    grep -q "^  $command\b" <<<"$help" || fail "--help does not list $command: $help"
done
[ "$("$CLI" -h)" = "$help" ] || fail "-h does not print what --help prints"
usage=$("$CLI" import --help) || fail "import --help ended with $?"
[[ $usage == "usage: morvane-cli import "*--category* ]] || fail "import --help printed: $usage"
[[ $("$CLI" --version) =~ ^morvane-cli\ [0-9]+\.[0-9]+\.[0-9]+ ]] || fail "--version printed: $("$CLI" --version)"

# Unknown options: exit 2 and one line that names the option, before a command and after it.
for words in "--bogus list" "import --bogus x.jpg"; do
    err=$("$CLI" --library "$WORK/none" $words 2>&1 >/dev/null)
    code=$?
    [ "$code" -eq 2 ] || fail "$words ended with $code"
    [ "$(wc -l <<<"$err")" -eq 1 ] && [[ $err == *--bogus*--help* ]] || fail "$words said: $err"
done
# An option's value is not taken for an option.
"$CLI" --library "$WORK/lib" init >/dev/null || fail "init failed"
"$CLI" --library "$WORK/lib" find --title --bogus >/dev/null || fail "a value beginning with -- was refused"

if command -v man >/dev/null; then
    for page in morvane-cli Morvane; do
        text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$BUILD/man/$page.1" 2>"$WORK/warnings") \
            || fail "man -l $page.1 failed: $(cat "$WORK/warnings")"
        [ ! -s "$WORK/warnings" ] || fail "man warns about $page.1: $(cat "$WORK/warnings")"
        grep -q "^NAME" <<<"$text" && grep -q "^SYNOPSIS" <<<"$text" || fail "$page.1 reads: $text"
    done
    grep -q -- "--quiet" <<<"$(MANWIDTH=80 man -l "$BUILD/man/morvane-cli.1" 2>/dev/null)" \
        || fail "morvane-cli.1 does not tell --quiet"
else
    echo "SKIP (manual pages): man is not installed (scripts/install-deps.sh installs man-db)"
fi

# The completion as bash runs it: the function that `complete -p` names, with the words typed so far.
source "$SOURCE/resources/completion/morvane-cli"
function=$(complete -p morvane-cli | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
[ -n "$function" ] || fail "no completion function for morvane-cli: $(complete -p morvane-cli)"
completed() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "${COMPREPLY[*]}"
}
[ "$(completed "$CLI" ex)" = "export" ] || fail "morvane-cli ex<TAB> gives: $(completed "$CLI" ex)"
[ "$(completed "$CLI" --library "$WORK" ver)" = "verify" ] || fail "after --library DIR: $(completed "$CLI" --library "$WORK" ver)"
[ "$(completed "$CLI" import --c)" = "--category" ] || fail "import --c<TAB> gives: $(completed "$CLI" import --c)"
[ "$(completed "$CLI" --ver)" = "--version" ] || fail "--ver<TAB> gives: $(completed "$CLI" --ver)"
echo "PASS"
