# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmarks: the test pictures, made once by ImageMagick and kept in
# $CACHE. make_pictures takes entries "name|recipe" and makes those that are missing.
make_pictures() {
    local entry name
    mkdir -p "$CACHE"
    for entry in "$@"; do
        name=${entry%%|*}
        if [[ ! -s "$CACHE/$name" ]]; then
            echo "making $CACHE/$name ..."
            # shellcheck disable=SC2086  # the recipe is a list of words
            convert ${entry#*|} "$CACHE/tmp-$name"
            mv "$CACHE/tmp-$name" "$CACHE/$name"
        fi
    done
}
