#!/usr/bin/env bash
# Each library's dynamic symbol table defines JNI_OnLoad (all but libRipwell) and
# Java_ entry points, nothing else.
set -u
dir=$1
failed=0
for lib in Sonelle Ripwell Discwright Cinelet Pagelet; do
    file="$dir/lib$lib.so"
    if [ ! -f "$file" ]; then
        echo "missing: $file"
        failed=1
        continue
    fi
    symbols=$(nm -D --defined-only "$file" | awk '{print $3}')
    stray=$(printf '%s\n' "$symbols" | grep -v -E '^(JNI_OnLoad|Java_[A-Za-z0-9_]+)$' | grep -v '^$')
    if [ -n "$stray" ]; then
        echo "lib$lib.so exports more than its entry points:"
        printf '  %s\n' $stray
        failed=1
    fi
    has_onload=$(printf '%s\n' "$symbols" | grep -c '^JNI_OnLoad$')
    want=1
    [ "$lib" = Ripwell ] && want=0
    if [ "$has_onload" != "$want" ]; then
        echo "lib$lib.so: JNI_OnLoad count $has_onload, expected $want"
        failed=1
    fi
    echo "lib$lib.so: $(printf '%s\n' "$symbols" | grep -c .) exported symbols"
done
# The desktop library exports its C++ contract and the bridge's natives, nothing else.
desktop="$dir/libmelotrax-desktop.so"
if [ ! -f "$desktop" ]; then
    echo "missing: $desktop"
    failed=1
else
    stray=$(nm -DC --defined-only "$desktop" | cut -d' ' -f3- |
        grep -v -E '^((typeinfo|typeinfo name|vtable) for )?platform::ui::|^Java_com_vmq_melotrax_pc_ui_[A-Za-z0-9_]+$')
    if [ -n "$stray" ]; then
        echo "libmelotrax-desktop.so exports more than its contract:"
        printf '  %s\n' "$stray"
        failed=1
    fi
    echo "libmelotrax-desktop.so: $(nm -D --defined-only "$desktop" | grep -c .) exported symbols"
fi
exit $failed
