#!/usr/bin/env bash
# The Debian package as a user gets it: builds telvo_<version>_<arch>.deb from the build folder,
# checks it with lintian, installs it, checks the desktop entry and AppStream data, runs the
# installed telvo-snapshot on the demo video, then removes the package and checks that nothing
# of it is left. Needs root (or sudo) and the demo media in $BUILD_DIR/media.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"; }
fail() { echo "test-package: FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d /tmp/telvo-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

echo "== package: cpack"
rm -f "$build"/package/telvo_*.deb
(cd "$build" && cpack -G DEB >"$scratch/cpack.txt" 2>&1) || { cat "$scratch/cpack.txt"; fail "cpack"; }
deb=$(ls "$build"/package/telvo_*.deb)
[[ $(basename "$deb") =~ ^telvo_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "unexpected file name $deb"

echo "== package: lintian $(basename "$deb")"
lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$scratch/lintian.txt" || true
if grep -q '^E:' "$scratch/lintian.txt"; then fail "lintian reports errors"; fi

if dpkg-query -W -f='${Status}' telvo 2>/dev/null | grep -q "ok installed"; then
  echo "test-package: replacing the telvo package already installed"
fi
echo "== package: install"
apt_get install -y -qq --no-install-recommends "$(realpath "$deb")" >/dev/null
dpkg-query -L telvo | sort >"$scratch/files.txt"

echo "== package: installed files"
[ "$(/usr/bin/telvo --version)" = "telvo $(dpkg-query -W -f='${Version}' telvo)" ] ||
  fail "telvo --version does not give the package's version"
for path in /usr/bin/telvo /usr/bin/telvo-snapshot /usr/share/telvo/skin/play.png \
  /usr/share/telvo/fonts/telvo-fonts.conf /usr/share/applications/telvo.desktop \
  /usr/share/icons/hicolor/scalable/apps/telvo.svg /usr/share/icons/hicolor/512x512/apps/telvo.png \
  /usr/share/man/man1/telvo.1.gz /usr/share/man/man1/telvo-snapshot.1.gz \
  /usr/share/metainfo/telvo.metainfo.xml /usr/share/locale/en/LC_MESSAGES/telvo.mo /usr/share/doc/telvo/copyright; do
  [ -f "$path" ] || fail "$path is not installed"
done
desktop-file-validate /usr/share/applications/telvo.desktop || fail "desktop-file-validate"
grep -q '^video/x-flv=.*telvo.desktop' /usr/share/applications/mimeinfo.cache ||
  fail "the desktop database does not offer telvo for .flv files"
if command -v appstreamcli >/dev/null; then
  # Warnings are reported; an error fails.
  appstreamcli validate --no-net /usr/share/metainfo/telvo.metainfo.xml >"$scratch/appstream.txt" 2>&1 || true
  cat "$scratch/appstream.txt"
  if grep -q '^E:' "$scratch/appstream.txt"; then fail "appstreamcli reports errors"; fi
fi

echo "== package: installed telvo-snapshot on the demo"
# The installed program keeps its files in the user's config folder, even when root runs it; the
# build tree's snapshot reads the NG word file beside it, so both get the same one.
config="$scratch/config"
mkdir -p "$config/telvo"
if [ -f "$build/NGword.ini" ]; then cp "$build/NGword.ini" "$config/telvo/NGword.ini"; fi
XDG_CONFIG_HOME="$config" /usr/bin/telvo-snapshot "$build/media/demo.mp4" 4 "$scratch/installed.png"
"$build/telvo-snapshot" "$build/media/demo.mp4" 4 "$scratch/built.png"
[ "$(identify -format '%wx%h' "$scratch/installed.png")" = "$(identify -format '%wx%h' "$scratch/built.png")" ] ||
  fail "the installed snapshot has another size"
differing=$(compare -metric AE "$scratch/installed.png" "$scratch/built.png" null: 2>&1 || true)
[ "$differing" = "0" ] || fail "the installed snapshot differs from the build's in $differing pixels"
# An NG file in the config folder (UTF-8, as an editor saves it) whose empty word hides every
# comment: the picture must change, so the installed program read it from there.
printf '1,,all\n' >"$config/telvo/NGword.ini"
XDG_CONFIG_HOME="$config" /usr/bin/telvo-snapshot "$build/media/demo.mp4" 4 "$scratch/hidden.png"
hidden=$(compare -metric AE "$scratch/hidden.png" "$scratch/installed.png" null: 2>&1 || true)
[ "$hidden" -gt 500 ] || fail "the NG file in the config folder hid no comment ($hidden pixels)"
echo "installed snapshot: $(identify -format '%wx%h' "$scratch/installed.png"), same as the build's;" \
  "$hidden pixels change when the config folder's NG file hides the comments"

echo "== package: remove"
apt_get purge -y -qq telvo >/dev/null
if dpkg-query -W -f='${Status}' telvo 2>/dev/null | grep -q "installed"; then fail "still installed"; fi
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then fail "$path is left after removal"; fi
done <"$scratch/files.txt"
for folder in /usr/share/telvo /usr/share/doc/telvo; do
  [ ! -e "$folder" ] || fail "$folder is left after removal"
done
if grep -q 'telvo.desktop' /usr/share/applications/mimeinfo.cache 2>/dev/null; then
  fail "the desktop database still offers telvo"
fi
echo "test-package: passed"
