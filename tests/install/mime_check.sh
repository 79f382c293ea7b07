# Shared by the install and package tests: checks that in the tree below
# SHARE (a prefix's or the package's share/), once the desktop's databases
# are made, a version-46 map and a pack (a zip named *.pk3 in any case, and
# one of OpenArena's) are of Zarnik's types, Zarnik is the default program
# of each and xdg-open hands each to `zarnik`, while a Half-Life or a Source
# map, which end in .bsp too, stay application/octet-stream and a zip named
# *.zip stays a zip. A pack keeps a zip's icon, and a program for zips is
# still offered for it. Source it and call check_file_types SHARE
# SCRATCH_FOLDER; `fail` must be defined.

check_file_types() {
  local share=$1 scratch=$2
  local real_pack=/usr/share/games/openarena/baseoa/pak1-maps.pk3
  [[ -f $real_pack ]] || fail "the Debian package openarena-081-maps is not installed"
  update-mime-database "$share/mime" || fail "update-mime-database fails on $share/mime"
  update-desktop-database "$share/applications" || fail "update-desktop-database fails"
  mkdir -p "$scratch/bin" "$scratch/empty" "$scratch/maps" "$scratch/others/applications"
  printf 'IBSP.\000\000\000' >"$scratch/q3dm17.bsp"
  printf '\036\000\000\000half-life' >"$scratch/crossfire.bsp"
  printf 'VBSP\024\000\000\000' >"$scratch/de_dust.bsp"
  cp "$scratch/q3dm17.bsp" "$scratch/maps/"
  (cd "$scratch" && zip -q "Map Pack.PK3" maps/q3dm17.bsp && cp "Map Pack.PK3" maps.zip)
  # Stand-ins for zarnik, which records what it got, and for another
  # program, one for zips. GIO offers only programs it finds on PATH.
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$scratch/opened" >"$scratch/bin/zarnik"
  printf '#!/bin/sh\n' >"$scratch/bin/archiver"
  chmod +x "$scratch/bin/zarnik" "$scratch/bin/archiver"
  printf '[Desktop Entry]\nType=Application\nName=Archiver\nExec=archiver %%f\nMimeType=application/zip;\n' \
    >"$scratch/others/applications/archiver.desktop"
  update-desktop-database "$scratch/others/applications"
  # The desktop's view: GIO's, as in the desktops of pcmanfm and GNOME,
  # with only this tree, the other program and the system's type
  # definitions.
  local desktop=(env PATH="$scratch/bin:$PATH" XDG_CURRENT_DESKTOP=GNOME
    XDG_DATA_DIRS="$share:$scratch/others:/usr/share" XDG_DATA_HOME="$scratch/empty"
    XDG_CONFIG_HOME="$scratch/empty" XDG_CONFIG_DIRS="$scratch/empty")
  local entry file wanted what type
  for entry in "$scratch/q3dm17.bsp|application/x-quake3-bsp|a version-46 map" \
               "$scratch/crossfire.bsp|application/octet-stream|a Half-Life map" \
               "$scratch/de_dust.bsp|application/octet-stream|a Source map" \
               "$scratch/Map Pack.PK3|application/x-quake3-pk3|a zip named .PK3" \
               "$real_pack|application/x-quake3-pk3|OpenArena's pak1-maps.pk3" \
               "$scratch/maps.zip|application/zip|a zip named .zip"; do
    IFS='|' read -r file wanted what <<<"$entry"
    type=$("${desktop[@]}" xdg-mime query filetype "$file")
    [[ $type == "$wanted" ]] || fail "$what is of the type $type, not $wanted"
  done
  local icons
  for file in "$scratch/Map Pack.PK3" "$real_pack"; do
    icons=$("${desktop[@]}" gio info -a standard::icon "$file" | sed -n 's/^  standard::icon: //p')
    [[ $icons == *", package-x-generic,"* ]] || fail "$file has not a zip's icon but $icons"
  done
  local default
  for type in application/x-quake3-bsp application/x-quake3-pk3; do
    default=$("${desktop[@]}" xdg-mime query default "$type")
    [[ $default == zarnik.desktop ]] || fail "the default program for $type is '$default'"
  done
  local offered
  offered=$("${desktop[@]}" gio mime application/x-quake3-pk3)
  grep -qx $'\tarchiver.desktop' <<<"$offered" || fail "a program for zips is not offered for a pack: $offered"
  # xdg-open runs the entry's `zarnik %f`.
  for file in "$scratch/q3dm17.bsp" "$scratch/Map Pack.PK3"; do
    rm -f "$scratch/opened"
    env -u DISPLAY -u WAYLAND_DISPLAY "${desktop[@]}" xdg-open "$file" || fail "xdg-open does not open $file"
    for _ in $(seq 50); do [[ -s $scratch/opened ]] && break; sleep 0.1; done
    [[ $(cat "$scratch/opened" 2>/dev/null) == "$file" ]] || fail "xdg-open did not hand $file to zarnik"
  done
}
