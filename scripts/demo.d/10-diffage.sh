# diffage: He age of an apatite sphere along a temperature history.
show "diffage: linear cooling 120 -> 20 C over 100 Ma, standard diffusivity; raw age, corrected age tc and closure temperature Tc" \
    diffage -t "$EX/histories/linear_cooling.hst"
show "diffage: the reheating history with 30 ppm eU (He trapping), ages every 20 Ma: He is lost while buried at 90 C, then builds up again" \
    diffage -t "$EX/histories/reheating.hst" -eU 30 -dt 20
