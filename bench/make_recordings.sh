#!/usr/bin/env bash
# Real run recordings for the load tests: the real game, headless, plays COUNT seeded games of
# FRAMES frames each (15 ms a frame: 12,000 frames are three minutes of play) by a scripted
# player (fire held, walking right in stretches, each ending in a jump) and leaves by Esc,
# Left, Enter; the real verifier says what score each claims. Writes OUT/run-SEED.krun, the
# verifier's verdict OUT/run-SEED.json and the score it claims OUT/run-SEED.score for seeds
# 1..COUNT, several games at once.
#   bench/make_recordings.sh BUILD_DIR OUT_DIR COUNT [FRAMES]
set -euo pipefail
build=$(realpath "${1:?usage: make_recordings.sh BUILD_DIR OUT_DIR COUNT [FRAMES]}")
out=$(realpath -m "${2:?}")
count=${3:?}
frames=${4:-12000}
# Frames from one stretch to the next; the hero stands and fires in between.
gap=${KORVANTA_WALK_GAP:-60}
mkdir -p "$out"
play() {
    local seed=$1 work
    work=$(mktemp -d)
    mkdir -p "$work/save/data"
    {
        echo "5 down 29"
        local frame=10
        while [ $((frame + 40)) -lt $((frames - 20)) ]; do
            echo "$frame down 205"; echo "$((frame + 25)) up 205"
            echo "$((frame + 26)) down 200"; echo "$((frame + 30)) up 200"
            frame=$((frame + gap))
        done
        # "Exit To Menu?" opens on NO: Left onto YES, then Enter.
        echo "$((frames - 20)) down 1"; echo "$((frames - 19)) up 1"
        echo "$((frames - 17)) down 203"; echo "$((frames - 16)) up 203"
        echo "$((frames - 15)) down 28"; echo "$((frames - 14)) up 28"
    } >"$work/keys"
    SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$build/korvanta" --headless --start \
        --seed "$seed" --replay "$work/keys" --frames "$frames" --save-dir "$work/save" \
        >/dev/null 2>&1
    if [ -f "$work/save/data/last.krun" ]; then
        cp "$work/save/data/last.krun" "$out/run-$seed.krun"
        "$build/korvanta-verify" "$out/run-$seed.krun" >"$out/run-$seed.json"
        python3 -c "import json, sys; print(json.load(open(sys.argv[1]))['claimed_score'])" \
            "$out/run-$seed.json" >"$out/run-$seed.score"
    else
        echo "make_recordings: seed $seed left no recording" >&2
    fi
    rm -rf "$work"
}
export -f play
export build out frames gap
seq 1 "$count" | xargs -P "$(( $(nproc) > 8 ? 8 : $(nproc) ))" -I{} bash -c 'play {}'
echo "make_recordings: $(ls "$out"/*.krun | wc -l) recordings in $out" >&2
