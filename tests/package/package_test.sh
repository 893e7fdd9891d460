#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build tree, checked by lintian
# (no error), its menu entry checked by desktop-file-validate, unpacked into a scratch root, and
# the program started from there under an X server of its own, as the package installs it (see
# DISABLED_InstalledProgramRunsFromItsPrefix in tests/gui/program_run_gui_test.cpp).
#   package_test.sh <build folder>
# Prints lintian's output, the package's Depends line and its file list; VT_PACKAGE_KEEP=<folder>
# keeps the package there.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vt-package-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package test: $*" >&2
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# The dependencies come from the shared libraries the program links (dpkg-shlibdeps).
for library in libc6 libwxgtk3 libcurl libudev; do
  grep -q "$library" <<<"$depends" || fail "Depends names no $library"
done

echo "files:"
dpkg-deb --contents "$deb"

# lintian ends with 1 when it reports an error, and with another status when it could not check.
status=0
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || status=$?
echo "lintian (status $status):"
cat "$work/lintian.txt"
if grep -q '^E:' "$work/lintian.txt" || [ "$status" -ne 0 ]; then fail "lintian reports errors"; fi

dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/vantrel.desktop" || fail "the menu entry is not valid"
for size in 16 22 24 32 48 64 128 256; do
  icon="$work/root/usr/share/icons/hicolor/${size}x${size}/apps/vantrel.png"
  [ -f "$icon" ] || fail "no icon of $size pixels"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is no $size x $size PNG"
done

# The program from the unpacked root, where nothing of the build tree lies beside it.
VT_INSTALLED_ROOT="$work/root" "$build/tests/gui_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='ProgramRunTest.DISABLED_InstalledProgramRunsFromItsPrefix' ||
  fail "the installed program did not run right"

if [ -n "${VT_PACKAGE_KEEP:-}" ]; then
  mkdir -p "$VT_PACKAGE_KEEP"
  cp "$deb" "$VT_PACKAGE_KEEP/"
fi
echo "package test: passed"
