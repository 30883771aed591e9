# ejectgui is a window: the demonstration does not open it, it says how to.
printf '\n== ejectgui: the alpha-ejection factor front end (a window, not opened here)\n'
printf '$ ejectgui       # describe the grains, press Compute: ejectsim runs, FT and the other results appear\n'
printf '$ ejectgui -d    # the same, keeping the simulator'"'"'s input and output files in $TMPDIR\n'
if [ -x "$BIN/ejectgui" ]; then
    printf 'Built as %s; its help is %s/hlp/Qt_hlp_Ft.qhc (button "Help").\n' "$BIN/ejectgui" "$BIN"
else
    printf 'Not built here (the build was configured with THERMO_GUI=OFF).\n'
fi
