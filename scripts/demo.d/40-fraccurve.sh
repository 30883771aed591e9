# fraccurve: analytic release curves (fraction of gas lost by diffusion
# against seta = pi*sqrt(D*t/a^2)) for a grain of uniform initial content.
show "Sphere, 10 steps up to seta 2: f(1.0) = 0.773564; the last line continues the curve beyond seta 2" \
    fraccurve -n 10
show "A flat box 4 x 3 x 1 written as a release file for rampsim, rampinv and sizemix (the a/L ratios and the tail law stay on the console)" \
    fraccurve -t par -rx 4 -ry 3 -m 3 -n 150 -o plate.rel
show "Its first rows: seta, cumulated fraction" head -n 4 plate.rel
