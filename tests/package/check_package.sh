#!/usr/bin/env bash
# Checks the Debian package that "make package" left in a build folder:
# lintian finds no error in it, and once unpacked (dpkg-deb -x) into a scratch
# root its programs, pages and files work as installed ones would: diffage on
# an example history, ejectsim on an example input through its /usr/bin link,
# man -l on every page, ejectgui finding its simulator, media and help
# from its /usr/bin link, and Debian's python3 importing the thermochron
# module from the place the package gives it.
# Usage: tests/package/check_package.sh [build folder]   (default: build)
set -uo pipefail

build=${1:-build}
shopt -s nullglob
debs=("$build"/thermochron_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "check_package: want one thermochron_*.deb in $build (make package), found ${#debs[@]}" >&2
    exit 1
fi
deb=${debs[0]}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
work=$scratch/work
mkdir -p "$root" "$work"
log=$scratch/log

passed=0
failed=0
# check <name> <command...>: runs the command, its output kept for a failure.
check() {
    local name=$1
    shift
    if "$@" >"$log" 2>&1; then
        passed=$((passed + 1))
        echo "ok   $name"
    else
        failed=$((failed + 1))
        echo "FAIL $name"
        sed 's/^/    /' "$log"
    fi
}

# --- The package as a whole ---------------------------------------------------

lintian_clean() {
    # Every tag is shown; only errors fail (warnings and notes are advice).
    lintian --fail-on error --display-info "$deb"
}

control_fields() {
    local depends version summary
    depends=$(dpkg-deb -f "$deb" Depends)
    version=$(dpkg-deb -f "$deb" Version)
    echo "Depends: $depends"
    # Computed from the programs' shared libraries: the C library for every
    # tool, Qt's widgets for the front end.
    grep -q 'libc6 (>=' <<<"$depends" || { echo "libc6 missing"; return 1; }
    grep -q 'libqt5widgets5' <<<"$depends" || { echo "libqt5widgets5 missing"; return 1; }
    summary=$(dpkg-deb -f "$deb" Description | head -n 1)
    [ -n "$summary" ] || { echo "no description"; return 1; }
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 5 ] || { echo "no extended description"; return 1; }
    # The changelog's newest entry is the packaged version.
    zcat "$root/usr/share/doc/thermochron/changelog.gz" | head -n 1 |
        grep -q "^thermochron ($version) " || { echo "changelog does not start with $version"; return 1; }
}

unpack() {
    dpkg-deb -x "$deb" "$root"
}

# --- Programs and pages of the unpacked tree ------------------------------------

every_program_has_a_page() {
    local prog name missing=0
    for prog in "$root"/usr/bin/*; do
        name=$(basename "$prog")
        [ -x "$prog" ] || { echo "$name is not executable (or a broken link)"; missing=1; }
        [ -f "$root/usr/share/man/man1/$name.1.gz" ] || { echo "no page for $name"; missing=1; }
    done
    return $missing
}

pages_read_with_man() {
    local page name out
    for page in "$root"/usr/share/man/man1/*.1.gz; do
        name=$(basename "$page" .1.gz)
        out=$(MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>"$scratch/man.err") || {
            echo "man -l $name failed"; cat "$scratch/man.err"; return 1; }
        [ ! -s "$scratch/man.err" ] || { echo "man -l $name:"; cat "$scratch/man.err"; return 1; }
        grep -q "^NAME" <<<"$out" && grep -Eq "^ +$name +- " <<<"$out" ||
            { echo "$name: no NAME line"; return 1; }
    done
}

diffage_runs_on_an_example() {
    local ex=$root/usr/share/doc/thermochron/examples out ft
    out=$(cd "$work" && "$root/usr/bin/diffage" -t "$ex/histories/linear_cooling.hst") || return 1
    echo "$out"
    grep -Eq '^age= *[0-9.]+$' <<<"$out" || return 1
    [ "$(wc -l <"$work/CN.out")" -eq 129 ] || { echo "CN.out is not 129 lines"; return 1; }
    # The analytic ejection factor of the default sphere (a = 100, rng = 20):
    # 1 - 0.75 x + 0.0625 x^3 with x = 0.2, within the printed rounding.
    ft=$(sed -n 's/^FT=.*(\(.*\))$/\1/p' <<<"$out")
    awk -v ft="$ft" 'BEGIN { x = 0.2; want = 1 - 0.75 * x + 0.0625 * x^3
        d = ft - want; exit !(d <= 0.0005 + 1e-9 && d >= -0.0005 - 1e-9) }'
}

ejectsim_runs_on_an_example() {
    local ex=$root/usr/share/doc/thermochron/examples
    (cd "$work" && "$root/usr/bin/ejectsim" -i "$ex/ejectsim/default_grain.inp" -o ft.out) | tail -n 1 || return 1
    cat "$work/ft.out"
    # The density comes from the packaged medium_db.dat, found beside the
    # program's real place (apatite: 3.20 g/cm3).
    grep -qx 'density=3.2' "$work/ft.out" || return 1
    # FT of the 100 x 200 x 300 um box for S = 20 um, from the box formula,
    # within 5 standard deviations of 10^6 events.
    awk -F= '$1 == "FT_He_tot" { ft = $2 }
        END { a = 100; b = 200; c = 300; S = 20; pi = atan2(0, -1)
              want = 1 - S/2*(1/a + 1/b + 1/c) + 2*S*S/(3*pi)*(1/(a*b) + 1/(b*c) + 1/(c*a)) - S^3/(4*pi*a*b*c)
              tol = 5 * sqrt(want * (1 - want) / 1e6)
              printf "FT %s, box formula %.5f +- %.5f\n", ft, want, tol
              exit !(ft != "" && ft - want <= tol && want - ft <= tol) }' "$work/ft.out"
}

# help_collection_registers <folder> <collection> <namespace> <virtual folder>
# <page>: the Qt help collection registers the documentation of the namespace,
# which lies beside it and holds the page that the program asks Qt Assistant
# to show.
help_collection_registers() {
    python3 - "$@" <<'EOF'
import os, sqlite3, sys
hlp, collection, namespace, folder, page = sys.argv[1:6]
def ro(name):
    return sqlite3.connect(f"file:{os.path.join(hlp, name)}?mode=ro", uri=True)
docs = dict(ro(collection).execute("select Name, FilePath from NamespaceTable"))
qch = docs.get(namespace)
assert qch, f"namespace not registered: {docs}"
path = os.path.join(hlp, qch)
assert os.path.isfile(path), f"registered documentation missing: {path}"
pages = ro(qch).execute("select FolderTable.Name, FileNameTable.Name from FileNameTable "
                        "join FolderTable on FileNameTable.FolderId = FolderTable.Id").fetchall()
assert (folder, page) in pages, f"no {folder}/{page} in {qch}"
print(f"help: {qch} with {len(pages)} files")
EOF
}

# The front end looks for <its folder>/../MC/ejectsim and medium_db.dat and
# for <its folder>/hlp/Qt_hlp_Ft.qhc, its folder being the real place of the
# program (the link /usr/bin/ejectgui resolved).
ejectgui_files_in_place() {
    local dir
    dir=$(dirname "$(readlink -f "$root/usr/bin/ejectgui")")
    [ "$dir" = "$(readlink -f "$root/usr/lib/thermochron/bin")" ] || { echo "ejectgui resolves to $dir"; return 1; }
    [ -x "$dir/../MC/ejectsim" ] || { echo "no $dir/../MC/ejectsim"; return 1; }
    [ "$(readlink -f "$dir/../MC/ejectsim")" = "$(readlink -f "$root/usr/bin/ejectsim")" ] ||
        { echo "/usr/bin/ejectsim is not the front end's simulator"; return 1; }
    [ -f "$dir/../MC/medium_db.dat" ] || { echo "no medium_db.dat"; return 1; }
    # The collection registers the documentation beside it, which holds the
    # page that "Help" asks Qt Assistant to show.
    help_collection_registers "$dir/hlp" Qt_hlp_Ft.qhc org.thermochron.ejectgui Ft Qt_hlp_Ft.htm
}

# The real program, started through its link with -d, opens the media file
# of the package: it found its folder, where the simulator and help are too.
# It must then still be running (a crash or a refusal would end it).
ejectgui_starts_from_its_link() {
    local pid i media="\"$root/usr/lib/thermochron/MC/medium_db.dat\""
    mkdir -p -m 700 "$scratch/runtime"
    TMPDIR=$work XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen \
        timeout 60 strace -f -e trace=openat -o "$scratch/strace" "$root/usr/bin/ejectgui" -d &
    pid=$!
    for i in $(seq 100); do
        grep -F "$media" "$scratch/strace" 2>/dev/null | grep -qv ENOENT && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.2
    done
    sleep 1
    if ! kill -0 $pid 2>/dev/null; then
        wait $pid
        echo "ejectgui ended with $?"
        return 1
    fi
    kill $pid         # timeout passes it on to strace, which ends ejectgui
    wait $pid
    grep -F "$media" "$scratch/strace" | grep -v ENOENT ||
        { echo "ejectgui did not open the packaged medium_db.dat"; return 1; }
}

# histgui, like ejectgui, is a link to /usr/lib/thermochron/bin, where its
# help is; it runs the histinv of /usr/bin; a desktop entry starts it.
histgui_files_in_place() {
    local dir
    dir=$(dirname "$(readlink -f "$root/usr/bin/histgui")")
    [ "$dir" = "$(readlink -f "$root/usr/lib/thermochron/bin")" ] || { echo "histgui resolves to $dir"; return 1; }
    grep -qx 'Exec=histgui %f' "$root/usr/share/applications/histgui.desktop" ||
        { echo "no desktop entry that starts histgui"; return 1; }
    help_collection_registers "$dir/hlp" histgui.qhc org.thermochron.histgui histgui histgui.htm
}

# Started through its link, histgui opens the packaged example, finds the
# packaged histinv (from its real folder, not from the PATH) and draws
# itself offscreen.
histgui_draws_the_example() {
    local ex=$root/usr/share/doc/thermochron/examples/sample
    mkdir -p -m 700 "$scratch/runtime"
    PATH=/usr/bin:/bin XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen \
        timeout 60 strace -f -e trace=%file -o "$scratch/strace-histgui" "$root/usr/bin/histgui" \
        -s "$ex/rock_apatite.csv" -c "$ex/free.con" --tab constraints --screenshot "$work/histgui.png" || return 1
    file "$work/histgui.png" | grep -q 'PNG image data, 1280 x 800' || { file "$work/histgui.png"; return 1; }
    grep -F "/usr/lib/thermochron/bin/../../../bin/histinv\"" "$scratch/strace-histgui" | grep -v ENOENT ||
        { echo "histgui did not find the packaged histinv"; return 1; }
}

# Debian's python3 finds modules in /usr/lib/python3/dist-packages: there
# the module imports, its help reads, and its predictions along the packaged
# example are those of the packaged histpred, digit for digit.
python_module_imports() {
    local site=$root/usr/lib/python3/dist-packages ex=$root/usr/share/doc/thermochron/examples/sample
    local modules=("$site"/thermochron.cpython-*.so) help ages expected
    [ -f "${modules[0]}" ] || { echo "no thermochron module in /usr/lib/python3/dist-packages"; return 1; }
    grep -q 'python3-numpy' <<<"$(dpkg-deb -f "$deb" Depends)" || { echo "python3-numpy not in Depends"; return 1; }
    help=$(cd "$work" && PYTHONPATH=$site PAGER=cat /usr/bin/python3 -c "import thermochron; help(thermochron)") ||
        return 1
    grep -q '^NAME' <<<"$help" && grep -q 'predict(sample, path' <<<"$help" || { echo "$help" | head; return 1; }
    ages=$(cd "$work" && PYTHONPATH=$site /usr/bin/python3 -c '
import sys, thermochron
table = thermochron.predict(sys.argv[1], sys.argv[2])
print("\n".join("%.10g" % a for a in table["pred_age_Ma"]))' "$ex/rock.csv" "$ex/cooling.hst") || return 1
    expected=$("$root/usr/bin/histpred" -t "$ex/cooling.hst" -s "$ex/rock.csv" |
        /usr/bin/python3 -c 'import csv, sys; print("\n".join(r["pred_age_Ma"] for r in csv.DictReader(sys.stdin)))')
    echo "$ages"
    [ -n "$ages" ] && [ "$ages" = "$expected" ] || { echo "histpred gives"; echo "$expected"; return 1; }
}

check "lintian reports no error" lintian_clean
check "unpack with dpkg-deb -x" unpack
check "control fields and changelog" control_fields
check "every program in /usr/bin has a page" every_program_has_a_page
check "man -l reads every page without a warning" pages_read_with_man
check "diffage -t on an example history" diffage_runs_on_an_example
check "ejectsim on an example input" ejectsim_runs_on_an_example
check "ejectgui's simulator, media and help in place" ejectgui_files_in_place
check "ejectgui -d starts from /usr/bin and reads its media" ejectgui_starts_from_its_link
check "histgui's help, desktop entry and link in place" histgui_files_in_place
check "histgui draws the example and finds the packaged histinv" histgui_draws_the_example
check "python3 imports the thermochron module from the package" python_module_imports

echo "package: $passed passed, $failed failed"
[ $failed -eq 0 ]
