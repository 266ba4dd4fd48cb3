#!/usr/bin/env bash
# The desktop package as a user gets it: build the .deb from this build tree, unpack it into a
# temporary root, run the unpacked game headless with a fresh HOME from a foreign working folder
# (it must find its own installed data files), validate the desktop entry and the AppStream
# metainfo, and check that each man page names every flag its program's --help names.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/out/trailhaul_*.deb)
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# The package's dependencies come from dpkg-shlibdeps: the libraries the programs and the online
# module really link (SQLite and stb are built in from their static archives).
depends=$(dpkg-deb -f "$deb" Depends)
for library in libbullet libcurl4 libmosquitto1 libnotify4; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
for path in usr/bin/trailhaul usr/libexec/trailhaul/trailhaul-window usr/libexec/trailhaul/trailhaul-online.so \
    usr/bin/trailhaul-console usr/bin/trailhaul-devserver usr/bin/trailhaul-lint \
    usr/share/trailhaul/assets/terrain.json usr/share/applications/net.trailhaul.Trailhaul.desktop \
    usr/share/metainfo/net.trailhaul.Trailhaul.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/net.trailhaul.Trailhaul.svg \
    usr/share/icons/hicolor/256x256/apps/net.trailhaul.Trailhaul.png \
    usr/share/man/man6/trailhaul.6 usr/share/man/man1/trailhaul-console.1 \
    usr/share/man/man1/trailhaul-devserver.1 usr/share/man/man1/trailhaul-lint.1; do
    [ -e "$root/$path" ] || fail "the package has no $path"
done

# A fresh user, no display, no hint where the data is, started from an unrelated folder.
mkdir -p "$work/home" "$work/elsewhere"
result=$(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$root/usr/bin/trailhaul" --headless --verbose 2>"$work/game.err") || {
    cat "$work/game.err" >&2
    fail "the unpacked game exited with status $?"
}
echo "$result"
[[ $result == "result: finished level=1 truck=0 "* ]] || fail "unexpected result line: $result"
grep -qF "data files from $root/usr/share/trailhaul/assets" "$work/game.err" \
    || { cat "$work/game.err" >&2; fail "the game did not read the installed data files"; }
[ -f "$work/home/.local/share/trailhaul/prefs.sqlite" ] || fail "no store in the fresh HOME"
# The window program, which trailhaul becomes when there is a display, finds them from libexec.
(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$root/usr/libexec/trailhaul/trailhaul-window" --headless --verbose >/dev/null 2>"$work/window.err") || true
grep -qF "data files from $root/usr/share/trailhaul/assets" "$work/window.err" \
    || { cat "$work/window.err" >&2; fail "the window program did not read the installed data files"; }

# Configured for a backend, the unpacked game opens its online module from libexec (the backend is
# not there: the login fails, the game plays on).
echo '{"backendUrl": "http://127.0.0.1:9"}' >"$work/online.json"
(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$root/usr/bin/trailhaul" --headless --verbose --settings "$work/online.json" >/dev/null 2>"$work/online.err") \
    || { cat "$work/online.err" >&2; fail "the configured game exited with status $?"; }
grep -qF "Backend login failed" "$work/online.err" \
    || { cat "$work/online.err" >&2; fail "the configured game did not try its backend"; }
! grep -qF "Online services are off" "$work/online.err" \
    || { cat "$work/online.err" >&2; fail "the installed game did not find its online module"; }

desktop-file-validate "$root/usr/share/applications/net.trailhaul.Trailhaul.desktop" \
    || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/net.trailhaul.Trailhaul.metainfo.xml" \
    || fail "appstreamcli refused the metainfo"

# Each page documents every flag of its program's usage text.
declare -A pages=(
    [trailhaul]=man6/trailhaul.6 [trailhaul-console]=man1/trailhaul-console.1
    [trailhaul-devserver]=man1/trailhaul-devserver.1 [trailhaul-lint]=man1/trailhaul-lint.1)
for program in "${!pages[@]}"; do
    page="$root/usr/share/man/${pages[$program]}"
    flags=$(env -i PATH=/usr/bin:/bin HOME="$work/home" "$root/usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
    [ -n "$flags" ] || fail "$program --help names no flag"
    for flag in $flags; do
        grep -qF -- "${flag//-/\\-}" "$page" || fail "${pages[$program]} does not document $flag"
    done
done
echo "package ok"
