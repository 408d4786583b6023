#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root (dpkg -x) and loads the five libraries
# from there in a JVM given no -Djava.library.path: only LD_LIBRARY_PATH names the
# root's jni folder, as /usr/lib/<multiarch>/jni is on the default path of an installed
# system. usage: package-install.sh <java> <javac> <build-dir> <source-dir>
set -euo pipefail
java=$1 javac=$2 build=$3 source=$4
work=$build/tests/package-install
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAILED: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libavformat libavcodec libswresample libpulse0 libburn4 libstdc++6; do
    [[ $depends == *"$needed"* ]] || fail "no dependency on $needed"
done
# The GStreamer plugin packages the views name at run time: each package of the start-up
# check's table is declared (Depends or Recommends), as dpkg-deb -I shows them.
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
control=$(dpkg-deb -I "$deb")
for package in $(sed -n 's/^ *{"[^"]*", *"\([^"]*\)".*/\1/p' "$source/platform/movie/RequiredElements.cpp" | sort -u); do
    grep -qE "^ (Depends|Recommends):.*\b$package\b" <<<"$control" || fail "the package declares no $package"
done
for package in gstreamer1.0-gtk3 gstreamer1.0-libav gstreamer1.0-pulseaudio gstreamer1.0-plugins-bad; do
    grep -q "$package" <<<"$control" || fail "dpkg-deb -I names no $package"
done

root=$work/root
dpkg -x "$deb" "$root"
jni=$(echo "$root"/usr/lib/*/jni)
[ -d "$jni" ] || fail "no /usr/lib/<multiarch>/jni in the package"
jar=$root/usr/share/java/melotrax-host.jar
[ -f "$jar" ] || fail "no host jar under /usr/share/java"
for lib in "$build"/lib/*.so; do
    [ -f "$jni/$(basename "$lib")" ] || fail "$(basename "$lib") is built but not packaged"
done

# The checker shares the application class loader with the jar's classes, as a host would.
"$javac" -cp "$jar" -d "$work/classes" "$source/tests/package/InstallCheck.java"
out=$(cd "$work" && env -u JAVA_TOOL_OPTIONS -u _JAVA_OPTIONS LD_LIBRARY_PATH="$jni" \
    MELOTRAX_IMAGE_RECORDER="$work/disc.cue" \
    "$java" -Xcheck:jni -cp "$jar:$work/classes" InstallCheck 2>&1) ||
    { echo "$out"; fail "the JVM could not load the installed libraries"; }
echo "$out"
if grep -q -E 'WARNING in native method|FATAL ERROR in native method' <<<"$out"; then
    fail "JNI misuse"
fi
grep -qx "devices 1" <<<"$out" || fail "libDiscwright did not answer from the package"
for lib in Sonelle Ripwell Discwright Cinelet Pagelet; do
    grep -qx "mapped $jni/lib$lib.so" <<<"$out" || fail "lib$lib.so was not loaded from $jni"
done
echo "package loads from $jni"
