# Shared by the install and package tests: checks that in the tree below
# SHARE (a prefix's or the package's share/), once the desktop's databases
# are made, a version-46 map is of Zarnik's type, Zarnik is its default
# program and xdg-open hands the map to `zarnik`, while a Half-Life or a
# Source map, which end in .bsp too, stay application/octet-stream. Source
# it and call check_map_type SHARE SCRATCH_FOLDER; `fail` must be defined.

check_map_type() {
  local share=$1 scratch=$2
  update-mime-database "$share/mime" || fail "update-mime-database fails on $share/mime"
  update-desktop-database "$share/applications" || fail "update-desktop-database fails"
  mkdir -p "$scratch/bin" "$scratch/empty"
  printf 'IBSP.\000\000\000' >"$scratch/q3dm17.bsp"
  printf '\036\000\000\000half-life' >"$scratch/crossfire.bsp"
  printf 'VBSP\024\000\000\000' >"$scratch/de_dust.bsp"
  # The desktop's view: GIO's, as in the desktops of pcmanfm and GNOME,
  # with only this tree and the system's type definitions.
  local desktop=(env XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS="$share:/usr/share" XDG_DATA_HOME="$scratch/empty"
    XDG_CONFIG_HOME="$scratch/empty" XDG_CONFIG_DIRS="$scratch/empty")
  local type
  type=$("${desktop[@]}" xdg-mime query filetype "$scratch/q3dm17.bsp")
  [[ $type == application/x-quake3-bsp ]] || fail "a version-46 map is of the type $type"
  for other in crossfire.bsp de_dust.bsp; do
    type=$("${desktop[@]}" xdg-mime query filetype "$scratch/$other")
    [[ $type == application/octet-stream ]] || fail "$other, another engine's map, is of the type $type"
  done
  local default
  default=$("${desktop[@]}" xdg-mime query default application/x-quake3-bsp)
  [[ $default == zarnik.desktop ]] || fail "the default program for maps is '$default'"
  # xdg-open runs the entry's `zarnik %f`; a stand-in records what it got.
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$scratch/opened" >"$scratch/bin/zarnik"
  chmod +x "$scratch/bin/zarnik"
  env -u DISPLAY -u WAYLAND_DISPLAY PATH="$scratch/bin:$PATH" "${desktop[@]}" xdg-open "$scratch/q3dm17.bsp" ||
    fail "xdg-open does not open a map"
  for _ in $(seq 50); do [[ -s $scratch/opened ]] && break; sleep 0.1; done
  [[ $(cat "$scratch/opened" 2>/dev/null) == "$scratch/q3dm17.bsp" ]] || fail "xdg-open did not hand the map to zarnik"
}
