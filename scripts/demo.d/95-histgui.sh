# histgui: the window over histinv, opened without a display on sample KB-07
# and its box-free prior; the picture of each tab is kept in the build folder.
if command -v histgui >/dev/null 2>&1; then
    mkdir -p "$BIN/../demo"
    shots=$(cd "$BIN/../demo" && pwd)
    for tab in sample constraints; do
        show "histgui: the $tab tab on sample KB-07, drawn offscreen into $shots/histgui-$tab.png" \
            env QT_QPA_PLATFORM=offscreen histgui -s "$EX/sample/rock_apatite.csv" -c "$EX/sample/free.con" \
            --tab "$tab" --screenshot "$shots/histgui-$tab.png"
    done
    if [ -d kb07 ]; then
        show "histgui: the results of the short histinv run above" \
            env QT_QPA_PLATFORM=offscreen histgui -s "$EX/sample/rock_apatite.csv" -c "$EX/sample/free.con" \
            -o kb07 --tab results --screenshot "$shots/histgui-results.png"
    fi
    echo "pictures: $(cd "$shots" && ls histgui-*.png | tr '\n' ' ')"
else
    printf '\n== histgui: not built here (the build was configured with THERMO_GUI=OFF)\n'
fi
