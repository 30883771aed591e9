# Step heating through a release function: the round trip fraccurve -> rampsim
# -> rampinv, then the release function of a grain made of several domains.
show "The sphere's release function as a release file (seta = pi*sqrt(D*t/a^2), cumulated fraction)" \
    fraccurve -o sphere.rel
show "rampsim: ten 600 s steps from 400 to 900 C with Ln(D0/a^2) = 10 and Ea = 150 kJ/mol; columns: time, T, Ln(D/a^2), 10000/T, step fraction, cumulated fraction" \
    rampsim -i "$EX/release/schedule.txt" -r sphere.rel -D 10 150000 -o sim.out
cat sim.out
# The simulated cumulated fractions become a step-heating record.
awk '{ print $6, $1, $2 }' sim.out > steps.txt
show "rampinv on those fractions: the last column gives back 10 - 150000/(8.314 T); the fully degassed last step is skipped" \
    rampinv -i steps.txt -r sphere.rel
show "rampsim with D/a^2 interpolated in an Arrhenius file (the 900 C step is hotter than the file: extrapolated along its hottest segment)" \
    rampsim -i "$EX/release/schedule.txt" -r sphere.rel -A "$EX/release/arrhenius.arr"
show "sizemix: three spherical domains of 20, 40 and 80 um (weights 0.2, 0.3, 0.5); its output is again a release file" \
    sizemix -r sphere.rel -i "$EX/release/domains.txt" -o mix.rel
show "Its first rows" head -n 4 mix.rel
show "sizemix: gaussian sizes, mean 10 um, sigma 2 um" \
    sizemix -r sphere.rel -g 10 2 -o gauss.rel
show "rampsim on the mixture: the small domains degas first, the large ones later" \
    rampsim -i "$EX/release/schedule.txt" -r mix.rel -D 10 150000
