#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs: Kalvor and
# qir42 side by side in bin, the manual with every page the Help menu names and the
# examples under share/kalvor, a desktop entry that opens KQ models, a file type for
# *.kq that shared-mime-info accepts, and the icon; then starts the installed Kalvor on an
# installed example and quits it.
set -u
build=$1
source_dir=$2
cmake=${3:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 || { cat "$work/install.out"; fail "install"; }

for f in bin/Kalvor bin/qir42; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as an executable"
done
manual=$prefix/share/kalvor/manual
# The pages the Help menu opens, read from the menu's own table.
pages=$(grep -o '"[a-z0-9-]*\.md"' "$source_dir/app/shell/help_pages.hpp" | tr -d '"')
[ -n "$pages" ] || fail "no help pages found in help_pages.hpp"
for page in $pages; do
  [ -s "$manual/$page" ] || fail "manual page $page not installed"
done
for example in "$source_dir"/examples/*; do
  cmp -s "$example" "$prefix/share/kalvor/examples/$(basename "$example")" ||
    fail "example $(basename "$example") not installed"
done
# Every link from one page of the manual to another page or to an example resolves.
for page in "$manual"/*.md; do
  for link in $(grep -o '](\([^)#:]*\))' "$page" | sed 's/^](//; s/)$//'); do
    [ -e "$manual/$link" ] || fail "$(basename "$page") links to $link, which is not installed"
  done
done

desktop=$prefix/share/applications/kalvor.desktop
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx 'Exec=Kalvor %F' "$desktop" || fail "desktop entry does not start Kalvor with the files"
mime_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$prefix/share/mime/packages/kalvor-kq.xml")
[ -n "$mime_type" ] || fail "no mime type declared"
grep -q '<glob pattern="\*\.kq"/>' "$prefix/share/mime/packages/kalvor-kq.xml" || fail "no *.kq glob"
grep -q "^MimeType=.*$mime_type;" "$desktop" || fail "desktop entry does not claim $mime_type"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon not installed"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "icon is not SVG"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" >"$work/mime.out" 2>&1 || { cat "$work/mime.out"; fail "mime database"; }
  grep -q "\*\.kq" "$prefix/share/mime/globs2" || fail "shared-mime-info did not take the *.kq type"
fi

# The installed Kalvor starts on an installed example and quits cleanly on SIGTERM.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$prefix/bin/Kalvor" "$prefix/share/kalvor/examples/dipole.kq" >"$work/kalvor.out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  compgen -G "$XDG_RUNTIME_DIR/kalvor-*" >/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
compgen -G "$XDG_RUNTIME_DIR/kalvor-*" >/dev/null || { cat "$work/kalvor.out"; fail "installed Kalvor did not start"; }
kill -TERM "$pid"
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  fail "installed Kalvor did not quit"
fi
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/kalvor.out"; fail "installed Kalvor exited with $status"; }
grep -q "Could not find file" "$work/kalvor.out" && fail "installed Kalvor did not find the example"
grep -F "RecentKQ%20Files=$prefix/share/kalvor/examples/dipole.kq" "$XDG_CONFIG_HOME/Kalvor/Kalvor.conf" >/dev/null ||
  fail "the installed example was not opened"
echo "install passed"
