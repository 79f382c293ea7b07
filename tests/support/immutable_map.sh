#!/bin/sh
# make|remove FILE: a version-46 map that not even root may open for writing.
# Wine runs the Windows tests as root, who is refused nothing by mode bits or
# the read-only attribute; the immutable flag refuses root too.
set -eu
case "$1" in
  make)
    mkdir -p "$(dirname "$2")"
    [ -e "$2" ] && chattr -i "$2"
    printf 'IBSP.\000\000\000\021\377\r\n\032\n' >"$2"
    chattr +i "$2"
    ;;
  remove)
    [ -e "$2" ] && chattr -i "$2" && rm -f "$2"
    ;;
esac
