#!/usr/bin/env bash
# install_tree_test.sh BUILD_DIR SOURCE_DIR VERSION
# Runs `cmake --install` into a scratch prefix, then checks that the executable, desktop
# entry, icon and metainfo are where menus and software centres look, that they name each
# other consistently, and that the freedesktop and AppStream validators accept them.
set -euo pipefail
build=$1 src=$2 version=$3
app_id=org.marvek.Marvek

fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/$app_id.desktop
icon=$prefix/share/icons/hicolor/128x128/apps/$app_id.png
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml

# Each installed file and what it is: a source it must match byte for byte, or a check.
[ -x "$prefix/bin/marvek" ] || fail "bin/marvek missing or not executable"
file -b "$prefix/bin/marvek" | grep -q '^ELF' || fail "bin/marvek is not an executable program"
for pair in "$desktop:$src/packaging/$app_id.desktop" "$icon:$src/assets/marvek.png" \
            "$prefix/share/doc/marvek/copyright:$src/LICENSE"; do
  installed=${pair%%:*} source=${pair#*:}
  [ -f "$installed" ] || fail "${installed#"$prefix"/} missing"
  cmp -s "$installed" "$source" || fail "${installed#"$prefix"/} differs from ${source#"$src"/}"
done
[ -f "$metainfo" ] || fail "share/metainfo/$app_id.metainfo.xml missing"
file -b "$icon" | grep -q 'PNG image data, 128 x 128' || fail "icon is not a 128 x 128 PNG: $(file -b "$icon")"

# The files find each other by name: menu entry -> executable and icon; metainfo -> entry.
entry() { sed -n "s/^$1=//p" "$desktop"; }
exec_cmd=$(entry Exec | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_cmd" ] || fail "Exec=$exec_cmd is not an installed executable"
[ "$(entry Icon)" = "$app_id" ] || fail "Icon=$(entry Icon), expected $app_id"
[ "$(entry Name)" = Marvek ] || fail "Name=$(entry Name), expected Marvek"
tag() { sed -n "s|.*<$1[^>]*>\(.*\)</$1>.*|\1|p" "$metainfo" | head -n1; }
[ "$(tag id)" = "$app_id" ] || fail "metainfo id $(tag id), expected $app_id"
[ "$(tag launchable)" = "$app_id.desktop" ] || fail "metainfo launchable $(tag launchable)"
[ "$(tag binary)" = "$exec_cmd" ] || fail "metainfo provides binary $(tag binary), entry runs $exec_cmd"
[ "$(tag name)" = Marvek ] || fail "metainfo name $(tag name), expected Marvek"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$metainfo" \
  || fail "metainfo has no dated release $version"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The tree check also resolves the launchable against the installed desktop entries.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
echo "install tree under $app_id: OK"
