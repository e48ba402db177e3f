#!/usr/bin/env bash
# Checks the desktop package as a player's machine gets it: its control data and files, its
# menu entry and metadata; then unpacks it into a throw-away root (dpkg -x) and plays the
# installed game headless from there. The installed game must find its data and font where
# the package put them, and draw what the game in the build folder draws.
#
#   bash packaging/check_deb.sh PACKAGE.deb BUILT_GAME
set -euo pipefail

deb=${1:?usage: check_deb.sh PACKAGE.deb BUILT_GAME}
built=${2:?usage: check_deb.sh PACKAGE.deb BUILT_GAME}
fail() {
  echo "package check: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "no package at $deb"
[ -x "$built" ] || fail "no game at $built"
built=$(realpath "$built")

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

dpkg-deb --field "$deb" Package | grep -qx cushion || fail "the package is not named cushion"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 \
  libbullet; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$root/files"
echo "package check: $(basename "$deb") holds"
grep -v '/$' "$root/files" | sed 's/^/  /'
data=/usr/share/games/cushion
for file in /usr/games/cushion \
  $data/fonts/wqy-microhei.ttc $data/fonts/wqy-microhei.copyright \
  $data/Localization/DefaultLanguage.txt $data/Localization/ChineseSimplified.txt \
  $data/tables/table1.json $data/tables/tutorial.json \
  /usr/share/applications/com.cushion.game.desktop \
  /usr/share/metainfo/com.cushion.game.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/com.cushion.game.png; do
  grep -qx "$file" "$root/files" || fail "$file is missing"
done

install=$root/install
dpkg -x "$deb" "$install"
desktop-file-validate "$install/usr/share/applications/com.cushion.game.desktop" ||
  fail "the menu entry is not valid"
appstreamcli validate --no-net --pedantic "$install/usr/share/metainfo/com.cushion.game.metainfo.xml" ||
  fail "the AppStream metadata is not valid"
icon=$install/usr/share/icons/hicolor/256x256/apps/com.cushion.game.png
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is no PNG"
[ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ')" = " 256 256" ] ||
  fail "the icon is not 256 x 256 pixels"

# Played from the root, so nothing beside the working folder can stand in for the data.
play() {
  local game=$1 picture=$2
  (cd "$root" && timeout 120 "$game" --screenshot "$picture" --size 640x360 --seconds 5 \
    --level 1 --lang zh --no-ads --seed 7 --prefs "$root/prefs-$(basename "$picture").json")
}
play "$install/usr/games/cushion" "$root/installed.png" >"$root/log" 2>&1 ||
  fail "the installed game failed: $(tail -5 "$root/log")"
if grep -E "cannot open the font|not found|hasn't been loaded|refused asset" "$root/log"; then
  fail "the installed game did not find its data"
fi
play "$built" "$root/built.png" >/dev/null 2>&1 || fail "the built game failed"
cmp -s "$root/installed.png" "$root/built.png" ||
  fail "the installed game draws other than the built one"
# The font comes from the package alone: without it the game says so, whatever the system has.
rm "$install$data/fonts/wqy-microhei.ttc"
(cd "$root" && timeout 120 "$install/usr/games/cushion" --screenshot "$root/no-font.png" \
  --frames 1 --no-ads --prefs "$root/prefs-no-font.json") >"$root/log" 2>&1 || true
grep -q "cannot open the font $install$data/fonts/wqy-microhei.ttc" "$root/log" ||
  fail "the installed game took its font from elsewhere than its package"
echo "package check: the installed game played 5 s headless from $install and drew what the build draws"
echo "package check: Depends: $depends"
