#!/usr/bin/env bash
# test_desktop_install.sh <build-dir> <bindir> <datadir>: installs the build into a temporary
# prefix and checks what a desktop looks for there. Fails with the first thing missing or wrong.
set -euo pipefail
build="$1" bindir="$2" datadir="$3"
prefix="$(mktemp -d /tmp/stellacast-install.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in tessaly-player stellacast-cli stellacast-cloud; do
  [ -x "$prefix/$bindir/$program" ] || fail "$bindir/$program is not installed"
done

share="$prefix/$datadir"
entry="$share/applications/tessaly-player.desktop"
metainfo="$share/metainfo/org.stellacast.TessalyPlayer.metainfo.xml"
[ -f "$entry" ] || fail "no menu entry at $datadir/applications"
[ -f "$metainfo" ] || fail "no metainfo at $datadir/metainfo"
"${DESKTOP_FILE_VALIDATE:-desktop-file-validate}" "$entry" || fail "desktop-file-validate"
"${APPSTREAMCLI:-appstreamcli}" validate --no-net "$metainfo" || fail "appstreamcli validate"

# The entry starts the installed player and shows the installed icon; the metainfo points at
# the entry and the program.
grep -qx 'Exec=tessaly-player' "$entry" || fail "the entry does not start tessaly-player"
grep -qx 'Icon=tessaly-player' "$entry" || fail "the entry does not name the icon"
grep -qx 'Categories=AudioVideo;Video;Player;TV;' "$entry" || fail "the entry's categories"
grep -q '<launchable type="desktop-id">tessaly-player.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch the entry"
grep -q '<binary>tessaly-player</binary>' "$metainfo" || fail "the metainfo does not name the program"

# The icon in every hicolor size, each PNG exactly as large as its folder says, and the SVG.
icons="$share/icons/hicolor"
grep -q '<svg' "$icons/scalable/apps/tessaly-player.svg" || fail "no scalable icon"
for size in 16 24 32 48 64 128 256 512; do
  png="$icons/${size}x${size}/apps/tessaly-player.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "the ${size}x${size} icon is ${width}x${height}"
done
echo "installed and valid under $prefix"
