#!/bin/bash
# Builds the Debian package from the build, as `make package` does, and
# checks it: lintian finds no error, it holds both programs, the desktop
# entry, the icons, the manual pages, the completion and the Debian
# documents, it makes Zarnik the program for a map and for a pack, it
# depends on the libraries the programs link, and the zarnik-cli it holds
# runs.
#
# Usage: package_test.sh BUILD_FOLDER
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack --config "$1/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/zarnik_1.00.0004_amd64.deb
[[ -f $deb ]] || fail "no zarnik_1.00.0004_amd64.deb in: $(ls "$work")"

# lintian warns that it runs as root, as tests here do; its findings go to
# standard output.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>/dev/null ||
  fail "lintian finds errors: $(cat "$work/lintian.log")"

# Built with Debian's hardening flags and stripped as Debian strips.
# zarnik-cli calls no function whose buffer's size the compiler knows, so
# nothing in it can be fortified, and lintian says so for it alone.
lintian --display-info "$deb" 2>/dev/null | grep -v 'hardening-no-fortify-functions \[usr/bin/zarnik-cli\]' \
  >"$work/lintian-info.log" || true
for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro binary-has-unneeded-section; do
  ! grep -q " $tag " "$work/lintian-info.log" || fail "lintian finds $tag: $(grep " $tag " "$work/lintian-info.log")"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for file in usr/bin/zarnik usr/bin/zarnik-cli usr/share/applications/zarnik.desktop \
  usr/share/icons/hicolor/16x16/apps/zarnik.png usr/share/icons/hicolor/48x48/apps/zarnik.png \
  usr/share/icons/hicolor/32x32/apps/zarnik.png usr/share/icons/hicolor/256x256/apps/zarnik.png \
  usr/share/man/man1/zarnik.1.gz usr/share/man/man1/zarnik-cli.1.gz \
  usr/share/bash-completion/completions/zarnik-cli usr/share/mime/packages/zarnik.xml \
  usr/share/doc/zarnik/copyright usr/share/doc/zarnik/changelog.gz; do
  grep -qx "./$file" <<<"$contents" || fail "the package does not hold /$file"
done

depends=$(dpkg-deb --field "$deb" Depends)
depended_on=$(tr ',' '\n' <<<"$depends" | sed -E 's/^ +//; s/ .*//')
for package in libc6 libstdc++6 libqt6widgets6 libxcb1 qt6-qpa-plugins qt6-wayland; do
  grep -qx "$package" <<<"$depended_on" || fail "the package does not depend on $package: $depends"
done

dpkg-deb --extract "$deb" "$work/root"
grep -qx 'Exec=zarnik %f' "$work/root/usr/share/applications/zarnik.desktop" ||
  fail "the packaged desktop entry does not run 'zarnik %f'"
source "$(dirname "$0")/../install/mime_check.sh"
check_file_types "$work/root/usr/share" "$work/scratch"
version=$("$work/root/usr/bin/zarnik-cli" --version) || fail "the packaged zarnik-cli does not run"
[[ $version == 'zarnik-cli 1.00.0004' ]] || fail "the packaged zarnik-cli says '$version'"
echo "package: $(basename "$deb") is lintian-clean and complete"
