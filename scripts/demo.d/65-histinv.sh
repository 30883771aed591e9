# histinv: the thermal histories sample KB-07 allows (a short run: a real one
# uses the default 100000 iterations per chain), and the same chains spread
# over two MPI processes by histinv-mpi, which writes the same files.
show "histinv: sample KB-07 (five apatite He grains, an AFT age with 100 tracks) with a box-free prior; a short run of two chains" \
    histinv -s "$EX/sample/rock_apatite.csv" -c "$EX/sample/free.con" -o kb07 -n 2000 -b 1000 --chains 2 -j 2
cat kb07/diagnostics.txt
echo "files: $(cd kb07 && ls | tr '\n' ' ')"
head -n 3 kb07/summary.csv
if command -v mpirun >/dev/null 2>&1; then
    root=""
    [ "$(id -u)" -eq 0 ] && root="--allow-run-as-root"
    show "histinv-mpi under mpirun -np 2: the same chains on two processes, the same files byte for byte" \
        mpirun $root --oversubscribe -np 2 "$BIN/histinv-mpi" -s "$EX/sample/rock_apatite.csv" \
        -c "$EX/sample/free.con" -o kb07-mpi -n 2000 -b 1000 --chains 2
    cmp kb07/chain_1.csv kb07-mpi/chain_1.csv && cmp kb07/summary.csv kb07-mpi/summary.csv \
        && echo "chain_1.csv and summary.csv: identical"
fi
