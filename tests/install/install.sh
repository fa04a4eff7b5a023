#!/usr/bin/env bash
# Installs the build into a fresh prefix (or, with "deb", makes the Debian
# package and unpacks it), checks the desktop files, then runs the installed
# game headless from / with a fresh XDG_DATA_HOME: it changes the roster,
# which must land in the user's folder and nowhere else.
#   install.sh BUILD_DIR [deb]
set -uo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

if [ "${2:-}" = deb ]; then
  (cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.txt" 2>&1) || {
    cat "$work/cpack.txt"
    fail "cpack -G DEB"
  }
  deb=$(ls "$work"/pkg/tumblox_*.deb)
  dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x"
  dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "no SDL2 among the dependencies"
  if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" 2>&1 | grep -v "root privileges" || true
    lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian finds errors"
  fi
  prefix=$work/root/usr
  program=games/tumblox
else
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
  program=bin/tumblox
fi
share=$prefix/share
for f in $program share/tumblox/tumblox.cfg share/tumblox/players.cfg share/tumblox/TROUBLE.TXT share/man/man6/tumblox.6.gz \
  share/doc/tumblox/copyright share/doc/tumblox/changelog.gz \
  share/applications/org.tumblox.Tumblox.desktop share/metainfo/org.tumblox.Tumblox.metainfo.xml \
  share/icons/hicolor/48x48/apps/org.tumblox.Tumblox.png share/icons/hicolor/256x256/apps/org.tumblox.Tumblox.png; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done

desktop-file-validate "$share/applications/org.tumblox.Tumblox.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$share/metainfo/org.tumblox.Tumblox.metainfo.xml" || fail "metainfo"
man_out=$(MANWIDTH=80 man -l "$share/man/man6/tumblox.6.gz" 2>&1) || fail "man page: $man_out"
grep -q -- "--replay" <<<"$man_out" || fail "man page does not render its options"

# Slot 1 turns from human to computer and the roster is saved.
cat >"$work/keys.txt" <<'KEYS'
500 tap Enter
2100 tap Down
2300 tap Enter
3000 tap Enter
3500 tap Down
3700 tap Enter
4000 tap Esc
4500 tap Down
4600 tap Down
4700 tap Down
4800 tap Down
4900 tap Down
5200 tap Enter
KEYS
before=$(cd "$prefix" && find . -type f | sort | xargs md5sum)
xdg=$work/xdg
(cd / && XDG_DATA_HOME=$xdg HOME=$work/nohome "$prefix/$program" --headless \
  --script "$work/keys.txt" --max-seconds 7 >"$work/out.txt" 2>&1) || {
  cat "$work/out.txt"
  fail "the installed game did not run"
}
after=$(cd "$prefix" && find . -type f | sort | xargs md5sum)
[ "$before" = "$after" ] || fail "the installed files changed"
[ ! -e "$work/nohome" ] || fail "files went to HOME, not XDG_DATA_HOME"
saved=$xdg/tumblox/players.cfg
[ -f "$saved" ] || fail "no players.cfg in the user's folder"
grep -q "CONTROLTYPE H" "$share/tumblox/players.cfg" || fail "shipped roster has no human"
[ "$(grep -m1 CONTROLTYPE "$saved")" = "CONTROLTYPE C" ] || fail "roster change not saved: $(cat "$saved")"
[ -f "$xdg/tumblox/title.pcx" ] || fail "the title key was not kept in the user's folder"
echo "PASS"
