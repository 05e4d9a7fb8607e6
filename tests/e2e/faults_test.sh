#!/usr/bin/env bash
# Faults on the real binary, each in a private game directory (resources/
# with links to the repository's files, build/ to run in), so the
# repository's own files and log are never touched:
#   pictures  every class picture missing, and truncated or not a PNG, in
#             turn: one line naming it on stderr (besides what libpng itself
#             says of a damaged file), exit code 3, nothing written; the sun
#             picture missing, truncated or not a PNG: the game runs without it
#   font      the font missing or not a font: one line naming it
#             on stderr, exit code 3, nothing written
#   logs      a highscore log that is empty or binary: best 0, a one-point
#             run writes a new log; one that is a directory, a FIFO, a link
#             to /dev/zero or /dev/urandom, or over 64 KiB: start-up does not
#             wait, best 0, one line on stderr, and a record run leaves it as
#             it was and says in one line that the record was not saved
#   readonly  resources/ mounted read-only at a game over that beats the
#             record: the write fails and says so, the game goes on, the old
#             log stays
#   kill      the game killed (SIGKILL) at random moments while pausing
#             rewrites the log, many times: the log is always whole
# Usage: faults_test.sh path/to/fathomdrift [group...]   (default: all)
# A group may be given as GROUP:I/N, the I-th of N shares of its cases (the
# pictures, the log kinds, the kills), so N X servers can run them at once.
# FATHOMDRIFT_KILLS sets the number of kills (default 5).
set -uo pipefail
bin=${1:?usage: faults_test.sh path/to/fathomdrift [group...]}
shift
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(pictures font logs readonly kill)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
. "$here/lib.sh"
. "$here/panels.sh"
case "$bin" in /*) ;; *) bin="$PWD/$bin" ;; esac
[ -x "$bin" ] || e2e_fail "not an executable: $bin"
e2e_no_stall_pause

class_pictures=(sub coin fuel-can mine chain lights-red explosion flare torpedo shark waves)
faults_tried=0

# A fresh private game directory; prints its path.
make_layout() {
    local dir f
    dir=$(mktemp -d "$E2E_TMP/layout.XXXXXX")
    mkdir -p "$dir/resources" "$dir/build"
    for f in "$repo"/resources/*; do
        case "$(basename "$f")" in highscore.log*) continue ;; esac
        ln -s "$f" "$dir/resources/"
    done
    echo "$dir"
}

# Every file below a directory with its size and content hash.
listing() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort); }
# The same less what every run keeps beside the record, whatever the record
# (its run file in runs/, the counts in stats.log).
record_listing() { listing "$1" | grep -v -e '\./runs' -e '\./stats\.log$' -e '\./daily\.log$'; }

# Replaces resources/$2 of layout $1 by a broken copy: missing, truncated or
# not-png.
break_file() {
    local file="$1/resources/$2" original="$repo/resources/$2"
    rm -f "$file"
    case $3 in
    missing) ;;
    truncated) head -c $(($(stat -c %s "$original") / 2)) "$original" >"$file" ;;
    not-png) printf 'This is not a picture.\n' >"$file" ;;
    esac
}

# The game's stderr without what the libraries add on their own: libpng's
# word on a damaged file, and LeakSanitizer's table of the suppressions it
# used (sanitizer builds).
own_stderr() {
    grep -Ev '^libpng |^-+$|^Suppressions used:|^ *count +bytes +template|^ +[0-9]+ +[0-9]+ [^ ]+$|^$' "$1"
}

no_sanitizer_report() {
    ! grep -Eq 'Sanitizer|runtime error:' "$@" 2>/dev/null
}

quit_game() {
    e2e_game_running || e2e_fail "$1: the game is not running any more"
    e2e_key Escape
    e2e_wait_exit "$E2E_DEADLINE"
    local code=$?
    e2e_expect_equal "$1: exit code after Escape" 0 "$code"
    no_sanitizer_report "$E2E_TMP/game.err" "$E2E_TMP/game.out" ||
        e2e_fail "$1: sanitizer report: $(cat "$E2E_TMP/game.err")"
}

# The red game-over panel covers the middle of the window: there the mean
# red is well above the mean green (water and the blue panels are the other
# way round).
crashed_shown() {
    local red_minus_green
    red_minus_green=$(convert "$1" -crop 500x200+300+280 +repage \
        -format '%[fx:int(255*(mean.r-mean.g))]' info:)
    [ "$red_minus_green" -gt 25 ]
}

not_crashed() { ! crashed_shown "$1"; }

# From the menu: a run that earns a point for 100 m (six seconds to the
# right; a mine in the way ends it early, then it restarts). Returns 1 when
# three runs in a row ended early.
earn_a_point() {
    local attempt shot start_key=p
    for attempt in 1 2 3; do
        # One xdotool call: a slow machine adds no idle play before the keys.
        xdotool key "$start_key" keydown Right sleep 6 keyup Right
        shot=$(screenshot)
        # Not what these groups test: a run the game paused by itself is
        # resumed and steered on.
        if paused_panel "$shot"; then
            e2e_log "run $attempt: paused by itself (stderr: $(tail -n 2 "$E2E_TMP/game.err" | tr '\n' ' ')); resumed"
            start_key=p
            continue
        fi
        crashed_shown "$shot" || return 0
        e2e_log "run $attempt ended early; restarting"
        start_key=r
    done
    return 1
}

# A record run: a point, then a crash into the sea floor.
record_run() {
    earn_a_point || e2e_fail "$1: three runs in a row ended before 100 m"
    dive_until_crash "$1" crashed_shown >/dev/null
}

# True when $1 is a whole log as the game writes it, with at least one point.
whole_new_log() {
    awk 'NR == 1 && $0 != "[HIGHSCORE]" { bad = 1 }
         NR == 2 && $0 !~ /^distance=[0-9]+$/ { bad = 1 }
         NR == 3 && ($0 !~ /^points=[0-9]+$/ || substr($0, 8) + 0 < 1) { bad = 1 }
         NR == 4 && $0 !~ /^time=[0-9][0-9]+:[0-9][0-9]$/ { bad = 1 }
         END { exit (bad || NR != 4) }' "$1" 2>/dev/null &&
        [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]
}

# --------------------------------------------------------------- pictures

run_headless() {
    local dir=$1 code=0
    (cd "$dir/build" && SDL_VIDEODRIVER=dummy timeout 60 "$bin" >"$E2E_TMP/out" 2>"$E2E_TMP/err") ||
        code=$?
    echo "$code"
}

group_pictures() {
    local picture kind dir before code damaged=truncated
    local number=0
    for picture in "${class_pictures[@]}"; do
        # Each picture missing, and damaged in one of the two ways in turn.
        [ "$damaged" = truncated ] && damaged=not-png || damaged=truncated
        number=$((number + 1))
        e2e_in_share "$number" || continue
        for kind in missing "$damaged"; do
            dir=$(make_layout)
            break_file "$dir" "$picture.png" "$kind"
            before=$(listing "$dir")
            code=$(run_headless "$dir")
            faults_tried=$((faults_tried + 1))
            [ "$code" = 3 ] || e2e_fail "$picture.png $kind: exit code $code, not 3: $(cat "$E2E_TMP/err")"
            # libpng reports a damaged file itself ("libpng error: ..."); of
            # the rest, the game's own output, one line must name the file.
            own_stderr "$E2E_TMP/err" >"$E2E_TMP/own-err"
            [ "$(wc -l <"$E2E_TMP/own-err")" = 1 ] ||
                e2e_fail "$picture.png $kind: stderr is not one line: $(cat "$E2E_TMP/err")"
            grep -Fq "../resources/$picture.png" "$E2E_TMP/own-err" ||
                e2e_fail "$picture.png $kind: stderr does not name the file: $(cat "$E2E_TMP/err")"
            [ "$(listing "$dir")" = "$before" ] || e2e_fail "$picture.png $kind: files were written"
            e2e_log "ok: $picture.png $kind: exit 3, '$(tr '\n' ' ' <"$E2E_TMP/err")'"
        done
    done

    # Without the sun the game runs: where the sun was, the sky shows, the
    # same colour as beside it (with the sun there, they differ).
    e2e_in_share $((number + 1)) || return 0
    local shot sun beside
    dir=$(make_layout)
    start_in "$dir"
    shot=$(screenshot)
    read -r sun beside < <(e2e_pixels "$shot" 1020 90 900 90 | tr '\n' ' ')
    [ "$sun" != "$beside" ] || e2e_fail "control: no sun seen at (1020, 90): $sun"
    quit_game "with the sun"
    for kind in missing truncated not-png; do
        dir=$(make_layout)
        break_file "$dir" sun.png "$kind"
        start_in "$dir"
        faults_tried=$((faults_tried + 1))
        shot=$(screenshot)
        read -r sun beside < <(e2e_pixels "$shot" 1020 90 900 90 | tr '\n' ' ')
        [ "$sun" = "$beside" ] || e2e_fail "sun.png $kind: ($sun) where the sky ($beside) should be"
        e2e_key h
        wait_panel help_panel "sun.png $kind: help" >/dev/null || exit 1
        e2e_key h
        wait_panel main_panel "sun.png $kind: menu" >/dev/null || exit 1
        quit_game "sun.png $kind"
        ! own_stderr "$E2E_TMP/game.err" >/dev/null || e2e_fail "sun.png $kind: stderr: $(cat "$E2E_TMP/game.err")"
        e2e_log "ok: sun.png $kind: the game runs without a sun"
    done
}

# --------------------------------------------------------------- font

group_font() {
    # Missing or not a font: start-up ends in order as for a
    # picture, one line naming the font, exit code 3, nothing written.
    local kind dir before code
    for kind in missing not-png; do
        dir=$(make_layout)
        break_file "$dir" NotoSans-Regular.ttf "$kind"
        before=$(listing "$dir")
        code=$(run_headless "$dir")
        faults_tried=$((faults_tried + 1))
        [ "$code" = 3 ] || e2e_fail "font $kind: exit code $code, not 3: $(cat "$E2E_TMP/err")"
        own_stderr "$E2E_TMP/err" >"$E2E_TMP/own-err"
        e2e_expect_equal "font $kind: stderr" "Unable to load font: ../resources/NotoSans-Regular.ttf" \
            "$(cat "$E2E_TMP/own-err")"
        [ "$(listing "$dir")" = "$before" ] || e2e_fail "font $kind: files were written"
    done
}

# --------------------------------------------------------------- logs

# Scratch files a save left beside log $1.
scratch_files() { compgen -G "$1.tmp*" || true; }

group_logs() {
    local kind dir log before said
    local no_log="Highscore log ../resources/highscore.log not used ("
    local not_saved="Highscore not saved to ../resources/highscore.log: "
    local number=0
    for kind in empty binary directory fifo zero urandom huge; do
        number=$((number + 1))
        e2e_in_share "$number" || continue
        dir=$(make_layout)
        log="$dir/resources/highscore.log"
        case $kind in
        empty) : >"$log" ;;
        binary) cp "$repo/resources/mine.png" "$log" ;; # 8 KiB, within the bound
        directory) mkdir "$log" && echo "points=9" >"$log/points" ;;
        fifo) mkfifo "$log" ;;
        zero) ln -s /dev/zero "$log" ;;
        urandom) ln -s /dev/urandom "$log" ;;
        # A header and a 50 MB points value: far over the 64 KiB a log may have.
        huge) { printf '[HIGHSCORE]\npoints='; head -c 50000000 /dev/zero | tr '\0' '9'; printf '\n'; } >"$log" ;;
        esac
        before=$(stat -c '%F %s %i' "$log"; record_listing "$dir/resources")
        faults_tried=$((faults_tried + 1))
        # A start-up that waited on the log would show no window here.
        start_in "$dir"
        record_run "log $kind"
        e2e_game_running || e2e_fail "log $kind: the game ended at the game over"
        [ -z "$(scratch_files "$log")" ] || e2e_fail "log $kind: scratch files left: $(scratch_files "$log")"
        said=$(grep '^Highscore ' "$E2E_TMP/game.err")
        case $kind in
        empty | binary)
            # Best 0 was read, so the one-point run was a record and was written.
            whole_new_log "$log" || e2e_fail "log $kind: no whole new log after a record: $(head -c 200 "$log" | od -c | head -n 5)"
            [ -z "$said" ] || e2e_fail "log $kind: unexpected stderr: $said"
            ;;
        *)
            [ "$(stat -c '%F %s %i' "$log"; record_listing "$dir/resources")" = "$before" ] ||
                e2e_fail "log $kind: the log was changed"
            # One line at start-up, then one for each record the game tried to save.
            [ "$(grep -cF "$no_log" <<<"$said")" = 1 ] && [[ "$(head -n 1 <<<"$said")" == "$no_log"* ]] ||
                e2e_fail "log $kind: no single start-up line: $said"
            grep -qF "$not_saved" <<<"$said" || e2e_fail "log $kind: no line saying the record was not saved: $said"
            [ -z "$(grep -vF -e "$no_log" -e "$not_saved" <<<"$said")" ] || e2e_fail "log $kind: stderr: $said"
            ;;
        esac
        e2e_key r
        wait_panel not_crashed "log $kind: restart" >/dev/null || exit 1
        quit_game "log $kind"
        e2e_log "ok: log $kind: best 0, the game ran on${said:+; said: $(tr '\n' ' ' <<<"$said")}"
    done
}

# --------------------------------------------------------------- read-only

group_readonly() {
    if ! unshare -m true 2>/dev/null; then
        e2e_log "SKIP: read-only resources: no private mount namespace here (unshare -m not permitted)"
        return 0
    fi
    command -v strace >/dev/null || e2e_fail "missing tool: strace"
    local dir log old trace
    dir=$(make_layout)
    log="$dir/resources/highscore.log"
    printf '[HIGHSCORE]\ndistance=3\npoints=0\ntime=00:01\n' >"$log"
    old="$E2E_TMP/old.log"
    cp "$log" "$old"
    trace="$E2E_TMP/trace"
    faults_tried=$((faults_tried + 1))
    # The mount exists only in the game's own mount namespace; unshare and
    # the shell exec into strace, which runs the game and returns its status.
    cd "$dir/build" || e2e_fail "no layout"
    # LeakSanitizer cannot run under strace; leaks are checked by the other runs.
    SDL_VIDEODRIVER=x11 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        unshare -m bash -c '
            mount --make-rprivate / 2>/dev/null
            mount --bind ../resources ../resources &&
                mount -o remount,bind,ro ../resources ../resources || exit 97
            if touch ../resources/.probe 2>/dev/null; then exit 98; fi
            exec strace -f -qq -e trace=openat,rename -o "$0" "$1"' "$trace" "$bin" \
        >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
    E2E_GAME_PID=$!
    # Either the window shows or the mount set-up ended the shell.
    window_or_ended() { ! e2e_game_running || xdotool search --name '^Fathomdrift$' >/dev/null 2>&1; }
    e2e_wait_until "$E2E_DEADLINE" window_or_ended || e2e_fail "read-only resources: no window"
    if ! e2e_game_running; then
        local code=0
        wait "$E2E_GAME_PID" || code=$?
        E2E_GAME_PID=""
        case $code in
        97)
            e2e_log "SKIP: read-only resources: a read-only bind mount is not permitted here"
            return 0
            ;;
        98) e2e_fail "read-only resources: the bind mount is still writable" ;;
        *) e2e_fail "read-only resources: the game ended at once ($code): $(cat "$E2E_TMP/game.err")" ;;
        esac
    fi
    win=$(e2e_find_window Fathomdrift "$E2E_DEADLINE") || exit 1
    e2e_pointer_over "$win"
    wait_panel main_panel "read-only resources: menu" >/dev/null || exit 1
    record_run "read-only resources"
    grep -q 'highscore\.log\.tmp\.[A-Za-z0-9]*".*O_CREAT.*= -1 EROFS' "$trace" ||
        e2e_fail "read-only resources: no failed write of the log at the game over: $(grep highscore "$trace")"
    e2e_log "ok: the record's write failed with EROFS"
    e2e_game_running || e2e_fail "read-only resources: the game ended at the game over"
    e2e_key r
    wait_panel not_crashed "read-only resources: restart" >/dev/null || exit 1
    quit_game "read-only resources"
    cmp -s "$log" "$old" || e2e_fail "read-only resources: the old log changed"
    [ -z "$(scratch_files "$log")" ] || e2e_fail "read-only resources: a scratch file appeared"
    grep -qx 'Highscore not saved to \.\./resources/highscore\.log: Read-only file system' "$E2E_TMP/game.err" ||
        e2e_fail "read-only resources: no line saying the record was not saved: $(cat "$E2E_TMP/game.err")"
    e2e_log "ok: read-only resources: the game went on and the old log is intact"
}

# --------------------------------------------------------------- kill

group_kill() {
    local kills=${FATHOMDRIFT_KILLS:-5} i dir log delay tapper runs=0 killed=0 mid_write=0 no_record=0
    RANDOM=${FATHOMDRIFT_KILL_SEED:-20261214}
    local delays=()
    for ((i = 1; i <= kills; i++)); do delays[i]=$(printf '%d.%03d' $((RANDOM % 2)) $((RANDOM % 1000))); done
    for ((i = 1; i <= kills; i++)); do
        e2e_in_share "$i" || continue
        runs=$((runs + 1))
        dir=$(make_layout)
        log="$dir/resources/highscore.log"
        # Best 0 on file, so a one-point run beats it and every pause rewrites.
        printf '[HIGHSCORE]\ndistance=0\npoints=0\ntime=00:00\n' >"$log"
        start_in "$dir"
        local recorded=0
        if earn_a_point; then
            e2e_key p
            e2e_wait_until "$E2E_DEADLINE" whole_new_log "$log" && recorded=1
        fi
        if [ "$recorded" = 0 ]; then
            no_record=$((no_record + 1))
            kill -9 "$E2E_GAME_PID" 2>/dev/null
            wait "$E2E_GAME_PID" 2>/dev/null
            E2E_GAME_PID=""
            continue
        fi
        # P as fast as the X server takes it: every second press pauses the
        # record run and so rewrites the log; the kill falls at a random
        # moment among these writes.
        xdotool key --delay 5 $(printf 'p %.0s' $(seq 600)) 2>/dev/null &
        tapper=$!
        delay=${delays[i]}
        sleep "$delay"
        kill -9 "$E2E_GAME_PID" 2>/dev/null
        wait "$E2E_GAME_PID" 2>/dev/null
        E2E_GAME_PID=""
        kill "$tapper" 2>/dev/null
        wait "$tapper" 2>/dev/null
        # Killed between a press and its release, the tapper leaves P held
        # down, and the X server's auto-repeat would press it into the next
        # game (starting its run before its menu was seen).
        xdotool keyup p
        killed=$((killed + 1))
        faults_tried=$((faults_tried + 1))
        [ -n "$(scratch_files "$log")" ] && mid_write=$((mid_write + 1))
        whole_new_log "$log" ||
            e2e_fail "kill $i after ${delay}s: the log is not whole: $(od -c "$log" | head)"
    done
    e2e_log "kills: $killed during rewrites of the log, each left a whole log" \
        "($mid_write of them cut a write short and left its scratch file); $no_record runs without a record"
    [ "$killed" -ge $(((runs + 1) / 2)) ] || e2e_fail "only $killed of $runs runs reached a record"
}

counts=$(mktemp -d "${TMPDIR:-/tmp}/fathomdrift-faults.XXXXXX")
trap 'rm -rf "$counts"' EXIT
for group in "${groups[@]}"; do
    e2e_split_share "$group"
    case $e2e_share_name in
    pictures | logs | kill) ;;
    font | readonly) [ "$e2e_share" = 1/1 ] || e2e_fail "$e2e_share_name has no shares" ;;
    *) e2e_fail "unknown group: $group" ;;
    esac
    e2e_log "== faults: $group"
    # Each group with its own X server, in a subshell so its traps and
    # processes end with it.
    (
        e2e_start_xvfb
        "group_$e2e_share_name"
        echo "$faults_tried" >"$counts/${group//\//-of-}"
    ) || {
        rm -rf "$counts"
        exit 1
    }
done
total=0
for group in "${groups[@]}"; do
    total=$((total + $(cat "$counts/${group//\//-of-}")))
done
rm -rf "$counts"
echo "faults: $total faults tried (${groups[*]}), all handled"
