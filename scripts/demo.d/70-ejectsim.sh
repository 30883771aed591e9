# ejectsim: the alpha-ejection factor FT by Monte Carlo, as the front end
# ejectgui runs it (input file with -i, results with -o, progress lines).
SIM="$BIN/../MC/ejectsim"

# Runs one example (showing only its last progress line) and prints the
# results and its FT next to the exact value.
ft_vs() {
    local inp=$1 ref=$2 what=$3
    show "$what" sh -c "\"$SIM\" -i \"$EX/ejectsim/$inp\" -o out.txt | tail -n 1"
    cat out.txt
    awk -F= -v ref="$ref" '$1 == "FT_He_tot" { printf "FT = %.4f   reference %.5f   difference %+.4f\n", $2, ref, $2 - ref }' out.txt
}

# Default grain of the front end: box formula
# FT = 1 - S/2 (1/a+1/b+1/c) + 2 S^2/(3 pi) (1/ab+1/bc+1/ca) - S^3/(4 pi abc).
box=$(awk 'BEGIN { a=100; b=200; c=300; S=20; pi=atan2(0,-1);
    printf "%.6f", 1 - S/2*(1/a+1/b+1/c) + 2*S*S/(3*pi)*(1/(a*b)+1/(b*c)+1/(c*a)) - S^3/(4*pi*a*b*c) }')
ft_vs default_grain.inp "$box" \
    "the front end's default grain, 100 x 200 x 300 um apatite, S = 20 um (exact: box formula)"

# Regular hexagonal prism, circumradius 40 um, 250 um tip to tip, with two
# pyramids: exact FT 0.69155 from the mean over directions of the volume of
# the grain overlapping its copy shifted by S (its set covariogram).
ft_vs hexagonal_2py.inp 0.69155 \
    "a regular hexagonal prism with two pyramids (exact: set covariogram)"

# Zoned sphere: analytic radial integral of the retained fraction.
ft_vs zoned_sphere.inp 0.76538 \
    "a sphere of radius 50 um with a rim 10 um deep at half the concentration (exact: radial integral)"

show "two zircon grains, Th/U = 1: the three chains weighted by their helium production" \
    sh -c "\"$SIM\" -i \"$EX/ejectsim/zircon_two_grains.inp\" -o out.txt | tail -n 1"
cat out.txt
