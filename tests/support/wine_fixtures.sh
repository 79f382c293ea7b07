#!/bin/sh
# make|remove DIR: files for the Windows tests that a Windows program under
# Wine cannot make itself.
#   DIR/immutable.bsp  a version-46 map that not even root may open for
#                      writing: Wine runs the tests as root, who is refused
#                      nothing by mode bits or the read-only attribute.
#   DIR/immutable47.bsp  the same, of version 47.
#   DIR/linked/        a tree with links to folders, which Wine shows as
#                      reparse points but cannot create.
set -eu
dir=$2
map46='IBSP.\000\000\000\021\377\r\n\032\n'
map47='IBSP/\000\000\000\021\377\r\n\032\n'

remove() {
  for file in "$dir/immutable.bsp" "$dir/immutable47.bsp"; do
    if [ -e "$file" ]; then chattr -i "$file"; fi
  done
  rm -rf "$dir"
}

case "$1" in
  make)
    remove
    mkdir -p "$dir/linked/maps/sub" "$dir/linked/outside"
    printf "$map46" >"$dir/immutable.bsp"
    printf "$map47" >"$dir/immutable47.bsp"
    chattr +i "$dir/immutable.bsp" "$dir/immutable47.bsp"
    printf "$map46" >"$dir/linked/maps/a.bsp"
    printf "$map46" >"$dir/linked/maps/sub/b.bsp"
    printf "$map46" >"$dir/linked/outside/c.bsp"
    ln -s ../outside "$dir/linked/maps/elsewhere"
    ln -s .. "$dir/linked/maps/sub/loop"
    ;;
  remove) remove ;;
esac
