#!/usr/bin/env bash
# Takes the README's screenshots from the real program: morvui under Xvfb,
# driven with xdotool as a user would drive it, into docs/images/. Clicks are
# placed relative to the window they land in, so only the forms' own layout
# matters, not where a window opens. MORV_BUILD_DIR names the build
# directory to take the program from (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/ensure-packages.sh

readonly build_dir=${MORV_BUILD_DIR:-build}
morv_ensure_packages xvfb xdotool imagemagick
morv_build "$build_dir"

readonly images=docs/images
readonly data=/tmp/morv-demo
readonly width=1100
readonly height=720
mkdir -p "$images"
rm -rf "$data"
mkdir -p "$data"
cp samples/genome.fa samples/genes.gtf samples/demo.vcf "$data/"
# A settings file of its own, with the main window where the crop expects it.
cat >"$data/Morv.ini" <<EOF
[main_window]
geometry=@Rect(0 0 $width $height)
EOF

display=90
while [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
morvui=
cleanup() {
    [ -n "$morvui" ] && kill "$morvui" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

# The window that has the keyboard focus, once it is another than $1.
window_after() {
    local before=$1 window
    for _ in $(seq 100); do
        window=$(xdotool getwindowfocus 2>/dev/null || true)
        if [ -n "$window" ] && [ "$window" != "$before" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    echo "no new window after $before" >&2
    return 1
}
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.5
}
type_text() {
    xdotool type --delay 5 "$1"
    sleep 0.3
}
key() {
    xdotool key "$1"
    sleep 0.7
}
shot() {
    sleep 0.5
    import -window root -crop "${width}x${height}+0+0" +repage "$images/$1.png"
    echo "wrote $images/$1.png"
}
# The window $1 alone, into the file $2.
window_shot() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    sleep 0.5
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# Exit through the File menu, its last entry; an orderly end is exit code 0.
# $1 says which run ended otherwise.
exit_morvui() {
    click "$root" 20 8
    key Up
    key Return
    local status=0
    wait "$morvui" || status=$?
    morvui=
    if [ "$status" -ne 0 ]; then
        echo "morvui ended with exit code $status$1" >&2
        exit 1
    fi
    echo "morvui ended with exit code 0$1"
}

(cd "$data" && exec "$OLDPWD/$build_dir/src/main/morvui") &
morvui=$!
root=$(xdotool search --sync --onlyvisible --name '^Morv$' | head -1)
wizard=$(window_after "$root")
shot startup-wizard
key Escape

# A genome database from the sample genome, every chromosome in one FASTA
# file, and its genes as GTF; the image shows the two pages side by side.
click "$root" 75 42
newdb=$(window_after "$root")
type_text "$data/genome.morvdb"
key Return
click "$newdb" 462 87
dialog=$(window_after "$newdb")
type_text "genome.fa"
key Return
# Next waits for the scan of the headers.
sleep 1
window_shot "$newdb" "$data/sequences.png"
key Return
click "$newdb" 462 87
dialog=$(window_after "$newdb")
type_text "genes.gtf"
key Return
window_shot "$newdb" "$data/annotations.png"
convert "$data/sequences.png" -size 16x1 xc:'#a0a0a0' "$data/annotations.png" -background '#a0a0a0' +append \
    "$images/new-database.png"
echo "wrote $images/new-database.png"
key Return
sleep 2
key Return

# A session of the sample VCF on that database, which the page chooses as the
# only one it knows; the format follows the file.
click "$root" 34 42
wizard=$(window_after "$root")
key Return
type_text "$data/demo"
click "$wizard" 459 170
dialog=$(window_after "$wizard")
type_text "demo.vcf"
key Return
shot new-session
key Return
sleep 2
key Return
sleep 2

# The navigator, which opens wide enough for its columns.
shot navigator

# The search, side by side: an id, a position, a gene (its second SNP).
readonly dock_width=640
dock_shot() {
    sleep 0.5
    import -window root -crop "${dock_width}x${height}+0+0" +repage "$data/$1.png"
}
search() {
    click "$root" 200 135
    xdotool key ctrl+a
    type_text "$1"
    key Return
}
search rsMRV0010
dock_shot search-id
search chr2:9,000
dock_shot search-position
search MRV1B
key Return
dock_shot search-gene
convert "$data/search-id.png" "$data/search-position.png" "$data/search-gene.png" -bordercolor '#a0a0a0' \
    -border 8x0 +append "$images/search.png"
echo "wrote $images/search.png"
xdotool key ctrl+a BackSpace

# Sorted by position, falling (two clicks on its header), three rows
# selected and their context menu.
click "$root" 146 162
click "$root" 146 162
click "$root" 60 200
xdotool mousemove --window "$root" 60 240 keydown shift click 1 keyup shift
sleep 0.3
xdotool mousemove --window "$root" 60 220 click 3
dock_shot sorted-menu
cp "$data/sorted-menu.png" "$images/sorted-menu.png"
echo "wrote $images/sorted-menu.png"
key Escape

# The header's menu of columns with its INFO fields open (past the nine
# columns of every session); then DP and both samples' genotypes shown, the
# dock dragged wider for them, and the rows sorted by DP, falling. A submenu
# opened by Right has its first entry active.
column_menu() {
    xdotool mousemove --window "$root" 60 162 click 3
    sleep 0.5
    for _ in $(seq "$1"); do
        xdotool key Down
    done
    key Right
}
# The dock's right edge from x $1 to x $2, a step at a time as a hand
# drags it.
drag_dock_edge() {
    xdotool mousemove --window "$root" "$1" 400
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove --window "$root" $((($1 + $2) / 2)) 400
    sleep 0.2
    xdotool mousemove --window "$root" "$2" 400
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
}
column_menu 10
shot column-chooser
key Return
column_menu 11
key Return
column_menu 11
key Down
key Return
drag_dock_edge 652 880
click "$root" 645 162
click "$root" 645 162
xdotool mousemove --window "$root" 780 400
shot columns
# Back to the default columns and width, which the session and the dock
# remember for the shots after these.
column_menu 12
key Return
drag_dock_edge 880 652

exit_morvui ""

# The session named on the command line opens without the wizard. The File
# menu lists it among the recent sessions. Then the report of a SNP in a
# coding exon of one of two overlapping transcripts (rsMRV0010, chr1 26300,
# the tenth row), and of one in an intron of both (rsMRV0011, chr1 27000, the
# next row).
(cd "$data" && exec "$OLDPWD/$build_dir/src/main/morvui" demo.morvs) &
morvui=$!
root=$(xdotool search --sync --onlyvisible --name '^demo.morvs - Morv$' | head -1)
sleep 2
click "$root" 20 8
xdotool mousemove --window "$root" 80 96
sleep 1
shot file-menu
key Escape
key Escape
xdotool mousemove --window "$root" 60 360 click --repeat 2 --delay 80 1
sleep 1
shot report
xdotool mousemove --window "$root" 60 380 click --repeat 2 --delay 80 1
sleep 1
shot report-intron
exit_morvui " after the reports"

# The record and the samples of a multi-allelic SNV (rsCOH0002, chr1 2001,
# the second row) in a session of a 40-sample cohort over the same genome,
# in a main window as large as the screen, from a folder with settings of its
# own. The navigator is dragged to its narrowest so that the Samples table
# shows whole; the titles of "General information" and of the gene fold
# them, so that the record and its samples move up, and the wheel scrolls to
# them.
python3 tools/make-cohort-vcf.py "$data/genome.fa" 40 chr1:1200,2001,2720,5300,9801,13300,16500,26300 \
    >"$data/cohort.vcf"
"$build_dir/src/cli/morv" create-session "$data/cohort.morvs" --db "$data/genome.morvdb" "$data/cohort.vcf" \
    >/dev/null 2>&1
mkdir -p "$data/cohort"
printf '[main_window]\ngeometry=@Rect(0 0 1280 860)\n' >"$data/cohort/Morv.ini"
(cd "$data/cohort" && exec "$OLDPWD/$build_dir/src/main/morvui" "$data/cohort.morvs") &
morvui=$!
root=$(xdotool search --sync --onlyvisible --name '^cohort.morvs - Morv$' | head -1)
sleep 2
xdotool mousemove --window "$root" 60 200 click --repeat 2 --delay 80 1
sleep 1
xdotool mousemove --window "$root" 655 400 mousedown 1 mousemove --window "$root" 450 400 sleep 0.3 \
    mousemove --window "$root" 250 400 mouseup 1
sleep 0.7
click "$root" 540 122
click "$root" 560 160
xdotool mousemove --window "$root" 800 400 click --repeat 4 5
window_shot "$root" "$images/report-samples.png"
echo "wrote $images/report-samples.png"
exit_morvui " after the samples"

# The consequences and the codon track, on a genome whose transcripts code
# for proteins (tools/make-coding-demo.py): the report of a missense SNP
# (rsMRVC01, chrC 3060, the first row) zoomed to 56 bases, and of a SNP on a
# splice donor (rsMRVC02, chrC 3151, the second row), each in a main window
# as large as the screen with the navigator at its narrowest (a width the
# settings file gives, which the dock widens to its least columns).
python3 tools/make-coding-demo.py "$data"
"$build_dir/src/cli/morv" create-db "$data/coding.morvdb" --fasta chrC="$data/coding.fa" --genes "$data/coding.gtf" \
    >/dev/null 2>&1
"$build_dir/src/cli/morv" create-session "$data/coding.morvs" --db "$data/coding.morvdb" "$data/coding.vcf" \
    >/dev/null 2>&1
mkdir -p "$data/coding"
printf '[main_window]\ngeometry=@Rect(0 0 1280 860)\n[navigator]\ndock_width=300\n' >"$data/coding/Morv.ini"
(cd "$data/coding" && exec "$OLDPWD/$build_dir/src/main/morvui" "$data/coding.morvs") &
morvui=$!
root=$(xdotool search --sync --onlyvisible --name '^coding.morvs - Morv$' | head -1)
sleep 2
# $1: the row's y in the navigator. The overview takes the focus and is
# zoomed six times, from the transcripts' 3,600 bases to 56.
zoomed_report() {
    xdotool mousemove --window "$root" 60 "$1" click --repeat 2 --delay 80 1
    sleep 1
    click "$root" 900 280
    for _ in $(seq 6); do
        xdotool key plus
        sleep 0.2
    done
    sleep 0.5
}
zoomed_report 180
window_shot "$root" "$images/report-missense.png"
echo "wrote $images/report-missense.png"
zoomed_report 200
window_shot "$root" "$images/report-splice.png"
echo "wrote $images/report-splice.png"
exit_morvui " after the consequences"
