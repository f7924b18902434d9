#!/usr/bin/env bash
# The installed programs: cmake --install into a staging root (an unusual
# prefix, so nothing can be found by a fixed path), then the installed
# corvane-cli repairs the sample with a fresh HOME and the staged tree
# read-only. The run's files must land in the user's folders, nothing in the
# tree may change, and --workdir still wins.
#   installed_run.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
stage=$(mktemp -d "${TMPDIR:-/tmp}/corvane install.XXXXXX")
trap 'chmod -R u+w "$stage"; rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=/opt/corvane-staged
root=$stage/root
DESTDIR=$root cmake --install "$build" --prefix "$prefix" > "$stage/install.log"
tree=$root$prefix

for f in bin/corvane bin/corvane-cli libexec/corvane/iasl32 libexec/corvane/iasl64 libexec/corvane/corvane-read-tables \
         share/applications/org.corvane.Corvane.desktop share/metainfo/org.corvane.Corvane.metainfo.xml \
         share/mime/packages/org.corvane.Corvane.xml share/icons/hicolor/48x48/apps/org.corvane.Corvane.png \
         share/icons/hicolor/256x256/apps/org.corvane.Corvane.png share/man/man1/corvane.1.gz \
         share/man/man1/corvane-cli.1.gz share/bash-completion/completions/corvane-cli \
         share/polkit-1/actions/org.corvane.Corvane.policy; do
    [ -f "$tree/$f" ] || fail "$f was not installed"
done
grep -q '^Exec=corvane %F$' "$tree/share/applications/org.corvane.Corvane.desktop" ||
    fail "the installed desktop entry does not start corvane from the PATH"
grep -qF ">$prefix/libexec/corvane/corvane-read-tables</annotate>" "$tree/share/polkit-1/actions/org.corvane.Corvane.policy" ||
    fail "the polkit action does not name the installed table reader"
if grep -rqF "$build" "$tree/share"; then fail "an installed data file names the build tree"; fi
desktop-file-validate "$tree/share/applications/org.corvane.Corvane.desktop"
appstreamcli validate --no-net "$tree/share/metainfo/org.corvane.Corvane.metainfo.xml" > "$stage/appstream.log" ||
    { cat "$stage/appstream.log"; fail "the AppStream data does not validate"; }

listing() { (cd "$root" && find . -printf '%p %s %T@ %m\n' | sort); }
chmod -R a-w "$root"
before=$(listing)

home=$stage/home
mkdir "$home"
cp "$source/samples/sample.dsl" "$stage/sample.dsl"
run() {
    # A true read-only mount where the machine allows a private one; root
    # ignores the missing write bits, so the listing check below stays.
    if unshare -rm true 2> /dev/null; then
        unshare -rm sh -c 'mount --bind "$1" "$1" && mount -o remount,ro,bind "$1" "$1" && shift && exec "$@"' \
            sh "$root" "$@"
    else
        "$@"
    fi
}
cd "$stage"
status=0
run env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" "$tree/bin/corvane-cli" fix sample.dsl \
    > "$stage/fix.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$stage/fix.out"; fail "the installed corvane-cli fix exited $status"; }
work=$home/.local/share/corvane/files
grep -qxF "Compiled: $work" "$stage/fix.out" || { cat "$stage/fix.out"; fail "the run did not report $work"; }
for f in dsdt.aml dsdt.dsl dsdt.orig.dsl; do [ -s "$work/$f" ] || fail "$work/$f is missing"; done
cmp -s "$stage/sample.dsl" "$work/dsdt.orig.dsl" || fail "the untouched copy differs from the input"
[ "$(listing)" = "$before" ] || fail "the run changed the installed tree"

# XDG_DATA_HOME moves the working folder; --workdir wins over both.
run env XDG_DATA_HOME="$stage/data" HOME="$home" "$tree/bin/corvane-cli" fix sample.dsl > "$stage/xdg.out" 2>&1 ||
    { cat "$stage/xdg.out"; fail "the run with XDG_DATA_HOME failed"; }
[ -s "$stage/data/corvane/files/dsdt.aml" ] || fail "XDG_DATA_HOME was not used"
run env XDG_DATA_HOME="$stage/data" HOME="$home" "$tree/bin/corvane-cli" fix --workdir "$stage/wd" sample.dsl \
    > "$stage/wd.out" 2>&1 || { cat "$stage/wd.out"; fail "the run with --workdir failed"; }
[ -s "$stage/wd/dsdt.aml" ] || fail "--workdir was not used"
[ "$(listing)" = "$before" ] || fail "a run changed the installed tree"
echo "installed run: ok"
