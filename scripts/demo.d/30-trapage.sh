# trapage: He age with trapping in radiation damage that anneals along the history.
show "trapage: linear cooling with 30 ppm eU; AFT is the fission-track age of the history, then the He ages" \
    trapage -t "$EX/histories/linear_cooling.hst" -eU 30
