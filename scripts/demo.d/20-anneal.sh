# Fission-track annealing along the cooling history of examples/anneal.
show "defrest: damage fraction left along the history (Green law, density), 7 grid points; AFT on stderr is the fission-track age" \
    defrest -f "$EX/anneal/cooling.hst" -n 7
show "lenfrac: length reduction of tracks formed at -60 Ma, isothermal at 77.5 C, then along the history at 6 later times" \
    lenfrac -f "$EX/anneal/cooling.hst" -t1 -60 -t2 0 -n 6
