#!/usr/bin/env bash
# End-to-end checks of the desktop integration with the real programs. Usage: desktop-e2e.sh CASE
#   register-twice-unregister  fflprops registers for a user and into a prefix, twice, then
#                              unregisters, each tree left as it was; the desktop resolves the types
#   install-and-run            cmake --install into a temporary prefix (every file in the install
#                              manifest, valid desktop and AppStream files) and staged with DESTDIR,
#                              then the installed editor runs under a virtual display, driven by
#                              its scripted driver
# Needs QM_BIN_DIR and QM_BUILD_DIR (set by CTest); xvfb-run (QM_XVFB_RUN) for the second case.
set -euo pipefail
case_name=${1:?case}
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-desktop-$case_name.XXXXXX")
trap '[[ -n "${QM_KEEP_WORK:-}" ]] || rm -rf "$work"' EXIT
fail() { echo "FAIL ($case_name): $*"; for f in "$work"/*.log; do [[ -f $f ]] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

# A listing of every path below a folder with its type, mode and content digest.
tree_of() {
  (cd "$1" && find . -mindepth 1 -printf '%y %m %p\n' | sort && find . -type f -print0 | sort -z | xargs -0r md5sum)
}
# The MIME type the desktop (GNOME's way of asking) gives a file, with only DATA besides the system's.
filetype() {
  XDG_DATA_HOME="$1" XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$2" 2>/dev/null
}
command -v xdg-mime >/dev/null || { echo "xdg-mime is not installed: skipping"; exit 77; }

case "$case_name" in
register-twice-unregister)
  home="$work/home"
  mkdir -p "$home"
  export HOME="$home"
  unset XDG_DATA_HOME
  "$QM_BIN_DIR/ffltool" create "$work/textures.ffl" "$QM_BIN_DIR/tips.txt" >/dev/null 2>&1 ||
    printf 'RFFL\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$work/textures.ffl"
  printf "REBCRIF1" >"$work/level.rif"
  tree_of "$home" >"$work/before.txt"
  # Started from a folder that does not hold the programs: the entries still name where they are.
  cd "$work"

  "$QM_BIN_DIR/fflprops" --register </dev/null >"$work/register1.log" 2>&1 || fail "registration failed"
  tree_of "$home" >"$work/once.txt"
  "$QM_BIN_DIR/fflprops" --register </dev/null >"$work/register2.log" 2>&1 || fail "a second registration failed"
  tree_of "$home" >"$work/twice.txt"
  diff -u "$work/once.txt" "$work/twice.txt" || fail "a second registration changed the tree"
  share="$home/.local/share"
  [[ $(filetype "$share" "$work/textures.ffl") == application/x-zor-ffl ]] || fail "archives are not known"
  [[ $(filetype "$share" "$work/level.rif") == application/x-zor-rif ]] || fail "levels are not known"
  grep -qx "Exec=$QM_BIN_DIR/Quillmere" "$share/applications/quillmere.desktop" || fail "the editor's entry"
  ! grep -q "^MimeType=" "$share/applications/quillmere.desktop" || fail "the editor's entry claims levels"
  grep -q "GNOME Files loads extensions only from" "$work/register1.log" || fail "the user is not told about the extension"

  # Into a prefix, as for a package: the extension goes where the file manager looks.
  prefix="$work/prefix"
  mkdir -p "$prefix/share/applications"
  echo '[Desktop Entry]' >"$prefix/share/applications/other.desktop"
  tree_of "$prefix" >"$work/prefix-before.txt"
  for i in 1 2; do
    "$QM_BIN_DIR/fflprops" --register --prefix "$prefix" </dev/null >"$work/prefix$i.log" 2>&1 || fail "registration into the prefix ($i)"
  done
  if [[ -f "$QM_BIN_DIR/libquillmere-ffl-properties.so" ]]; then
    ext=$(find "$prefix/lib" -path '*nautilus/extensions-4/libquillmere-ffl-properties.so')
    [[ -n "$ext" ]] || fail "the extension is not in the prefix"
    cmp "$ext" "$QM_BIN_DIR/libquillmere-ffl-properties.so" || fail "the extension is not a copy"
  fi
  [[ $(filetype "$prefix/share" "$work/textures.ffl") == application/x-zor-ffl ]] || fail "archives are not known in the prefix"

  "$QM_BIN_DIR/fflprops" --unregister --prefix "$prefix" </dev/null >"$work/unprefix.log" 2>&1 || fail "unregistration from the prefix"
  tree_of "$prefix" >"$work/prefix-after.txt"
  diff -u "$work/prefix-before.txt" "$work/prefix-after.txt" || fail "the prefix is not as it was"
  "$QM_BIN_DIR/fflprops" --unregister </dev/null >"$work/unregister.log" 2>&1 || fail "unregistration failed"
  tree_of "$home" >"$work/after.txt"
  diff -u "$work/before.txt" "$work/after.txt" || fail "the home folder is not as it was"
  [[ $(filetype "$share" "$work/textures.ffl") != application/x-zor-ffl ]] || fail "archives are still known"

  # Bad use changes nothing and says so.
  rc=0; "$QM_BIN_DIR/fflprops" --register --prefix relative/path >/dev/null 2>&1 || rc=$?
  [[ $rc == 2 ]] || fail "a relative prefix gave $rc"
  tree_of "$home" >"$work/after2.txt"
  diff -q "$work/before.txt" "$work/after2.txt" >/dev/null || fail "bad use changed the home folder"
  ;;
install-and-run)
  if [[ -z "${QM_XVFB_RUN:-}" || ! -x "${QM_XVFB_RUN}" ]]; then
    echo "xvfb-run is not installed: skipping"
    exit 77
  fi
  [[ -x "$QM_BIN_DIR/Quillmere" ]] || { echo "the editor is not part of this build: skipping"; exit 77; }
  # Staged for a package: exactly the files of the install manifest, nothing run afterwards.
  stage="$work/stage"
  DESTDIR="$stage" cmake --install "$QM_BUILD_DIR" --prefix /usr >"$work/stage.log" 2>&1 || fail "cmake --install with DESTDIR failed"
  (cd "$stage" && find . \( -type f -o -type l \) -printf '/%P\n' | sort) >"$work/staged.txt"
  sed "s|^$stage||" "$QM_BUILD_DIR/install_manifest.txt" | sort >"$work/manifest.txt"
  diff -u "$work/manifest.txt" "$work/staged.txt" || fail "the staged tree is not the install manifest"

  inst="$work/inst"
  cmake --install "$QM_BUILD_DIR" --prefix "$inst" >"$work/install.log" 2>&1 || fail "cmake --install failed"
  for f in bin/quillmere bin/fflprops bin/rif bin/level-passes lib/quillmere/Quillmere lib/quillmere/libPackwell.so \
           lib/quillmere/libTreeloom.so lib/quillmere/libHidebank.so lib/quillmere/libQmPlatform.so \
           lib/quillmere/PlugIn/Meshport.dlo share/quillmere/tips.txt share/quillmere/demo-game \
           share/applications/quillmere.desktop share/applications/quillmere-fflprops.desktop \
           share/mime/packages/quillmere.xml share/icons/hicolor/scalable/apps/quillmere.svg \
           share/metainfo/io.github.quillmere.Quillmere.metainfo.xml share/man/man1/quillmere.1 \
           share/man/man1/level-passes.1 "lib/quillmere/Halvorn/Welcome to Halvorn.html"; do
    [[ -e "$inst/$f" ]] || fail "the installed tree lacks $f"
  done
  [[ $(readlink "$inst/bin/quillmere") == ../lib/quillmere/Quillmere ]] || fail "bin/quillmere is not a link to the program"
  grep -qx "Exec=quillmere" "$inst/share/applications/quillmere.desktop" || fail "the entry names another program"
  ! grep -q "^MimeType=" "$inst/share/applications/quillmere.desktop" || fail "the editor's entry claims levels"
  # Every installed file is in the manifest, but for the caches the desktop's tools write.
  (cd "$inst" && find . \( -type f -o -type l \) -printf "$inst/%P\n" | sort) |
    grep -v -e "^$inst/share/mime/[^p]" -e "^$inst/share/applications/mimeinfo.cache$" \
      -e "^$inst/share/icons/hicolor/icon-theme.cache$" >"$work/installed.txt"
  sort "$QM_BUILD_DIR/install_manifest.txt" >"$work/manifest.txt"
  diff -u "$work/manifest.txt" "$work/installed.txt" || fail "files outside the install manifest"
  [[ ! -e "$inst/lib/quillmere/tips.txt" ]] || fail "data installed beside the programs"
  # The file manager extension is installed once, where the file manager looks.
  [[ $(find "$inst" -name libquillmere-ffl-properties.so | wc -l) -le 1 ]] || fail "the extension is installed twice"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$inst"/share/applications/*.desktop || fail "desktop-file-validate"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$inst"/share/metainfo/*.xml >"$work/appstream.log" 2>&1 || fail "appstreamcli validate"
  fi
  # Libraries are found beside each program; nothing else is searched.
  for f in "$inst"/lib/quillmere/Quillmere.bin "$inst"/lib/quillmere/*.so; do
    runpath=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [[ "$runpath" == '$ORIGIN' ]] || fail "$f has the run path '$runpath'"
  done
  # Nothing installed reaches back into the build.
  if ldd "$inst"/lib/quillmere/Quillmere* "$inst"/lib/quillmere/*.so | grep -F "$QM_BUILD_DIR"; then
    fail "an installed file loads libraries from the build"
  fi
  ! ldd "$inst"/lib/quillmere/Quillmere* | grep -q "not found" || fail "the installed editor misses a library"
  printf 'RFFL\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >"$work/a.ffl"
  [[ $(filetype "$inst/share" "$work/a.ffl") == application/x-zor-ffl ]] || fail "the installed MIME types are not known"

  # A sanitizer build checks the installed editor for leaks as the editor's own end-to-end runs
  # do: system libraries' own are suppressed, ours are not.
  if [[ -n "${QM_LSAN_E2E_SUPP:-}" && -r "$QM_LSAN_E2E_SUPP" ]]; then
    cat "$QM_LSAN_E2E_SUPP" >"$work/lsan.supp"
    if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) && -r "${BASH_REMATCH[1]}" ]]; then
      cat "${BASH_REMATCH[1]}" >>"$work/lsan.supp"
    fi
    export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
  fi

  # The installed editor, started through its link from elsewhere, opens a level and shows it.
  mkdir -p "$work/registry" "$work/runtime" "$work/elsewhere"
  chmod 700 "$work/runtime"
  # A level of the installed demo game, which --demo-game makes the game folder, or an empty one.
  "$inst/bin/make-demo-game" "$work/demo" >/dev/null 2>&1 || fail "the installed make-demo-game"
  demo=$(ls "$inst"/share/quillmere/demo-game/levels/*.rif 2>/dev/null | head -n 1 || true)
  if [[ -n "$demo" ]]; then cp "$demo" "$work/level.rif"; else "$inst/bin/rif" new "$work/level.rif" >/dev/null 2>&1; fi
  [[ -s "$work/level.rif" ]] || fail "no level to open"
  cat >"$work/s.txt" <<S
open $work/level.rif
expect-title Quillmere - $work/level.rif
expect-status Ready.
screenshot $work/installed.png
quit
S
  rc=0
  (cd "$work/elsewhere" && QUILLMERE_REGISTRY_DIR="$work/registry" XDG_RUNTIME_DIR="$work/runtime" ALSOFT_DRIVERS=null \
     QT_QPA_PLATFORM= timeout 120 "$QM_XVFB_RUN" -a -s "-noreset -screen 0 1280x1024x24" "$inst/bin/quillmere" \
     --demo-game --script "$work/s.txt" --script-log "$work/run.log" >"$work/out.log" 2>&1) || rc=$?
  [[ $rc == 0 ]] || fail "the installed editor ended with $rc"
  grep -qx "splash: Loading Packwell DLL..." "$work/run.log" || fail "Packwell was not loaded"
  grep -qx "title: Quillmere - $work/level.rif" "$work/run.log" || fail "the level was not opened"
  ! grep -q "Missing DLL" "$work/run.log" || fail "a library is missing"
  ! grep -q "Unable to load Skinwright" "$work/run.log" || fail "the texture studio is missing"
  [[ -s "$work/installed.png" ]] || fail "no screenshot"
  [[ -n "${QM_KEEP_SHOT:-}" ]] && cp "$work/installed.png" "$QM_KEEP_SHOT"
  ;;
*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
echo "PASS ($case_name)"
