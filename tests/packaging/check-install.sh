#!/usr/bin/env bash
# Installs the build into a throw-away root and checks what a distribution checks: every file
# in its place, the desktop entry and metainfo valid, the file types known to the MIME
# database, the manual page, and the Debian package's contents and lintian's verdict.
# Usage: check-install.sh <build dir>
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/usr"
id=org.penwell.Penwell
for f in bin/penwell share/penwell/penwell.dict share/penwell/penwell.wav \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man1/penwell.1.gz \
         share/doc/penwell/copyright share/doc/penwell/changelog.gz; do
  [ -s "$usr/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$png" ] || fail "missing ${size}px icon"
  python3 - "$png" "$size" <<'PY' || fail "${size}px icon has the wrong size"
import struct, sys
data = open(sys.argv[1], 'rb').read(24)
w, h = struct.unpack('>II', data[16:24])
sys.exit(0 if data[:8] == b'\x89PNG\r\n\x1a\n' and w == h == int(sys.argv[2]) else 1)
PY
done

out=$(desktop-file-validate "$usr/share/applications/$id.desktop") || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >/dev/null || fail "metainfo invalid"

# The installed program answers from the installed tree.
"$usr/bin/penwell" --version | grep -q '^Penwell [0-9]' || fail "--version"
zcat "$usr/share/man/man1/penwell.1.gz" | grep -q 'Displays version information' || fail "manual page lacks the options"

# Each of Penwell's types found by name, whatever the case of the extension.
update-mime-database "$usr/share/mime" >/dev/null 2>&1
samples="$root/samples"
mkdir -p "$samples"
check_type() {
  local name=$1 expected=$2
  printf '[Header]\r\n' >"$samples/$name"
  local got
  got=$(XDG_DATA_DIRS="$usr/share:/usr/share" XDG_DATA_HOME="$root/none" mimetype -b "$samples/$name")
  [ "$got" = "$expected" ] || fail "$name is $got, expected $expected"
}
check_type notes.wrenTXT text/x-penwell-text
check_type NOTES.WRENTXT text/x-penwell-text
check_type book.ctd application/x-penwell-sectioned
check_type book.stxt text/x-penwell-sectioned
check_type entries.wgBoiler text/x-penwell-boilerplate
check_type old.ctxt application/x-penwell-compressed-text
check_type work.Penwell text/x-penwell-project
check_type novel.folio text/x-penwell-folio
check_type NOVEL.FOLIO text/x-penwell-folio
grep -q '<sub-class-of type="text/plain"/>' "$usr/share/mime/text/x-penwell-sectioned.xml" \
  || fail "sectioned text is not text"

# The package: its files under /usr, its dependencies resolved, and no lintian errors.
(cd "$build" && cpack -G DEB -B "$root/deb" >/dev/null 2>&1) || fail "cpack"
deb=$(ls "$root"/deb/penwell_*.deb)
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/bin/penwell$' <<<"$contents" || fail "package lacks the program"
grep -q "\./usr/share/applications/$id.desktop$" <<<"$contents" || fail "package lacks the menu entry"
grep -q 'libqt6widgets6' <<<"$(dpkg-deb -f "$deb" Depends)" || fail "package dependencies not resolved"
if lintian --fail-on error --suppress-tags embedded-library "$deb" >"$root/lintian.txt" 2>&1; then :; else
  cat "$root/lintian.txt" >&2
  fail "lintian errors"
fi
echo "install and package checks passed"
