# Closed-form calculators: closure temperature and equivalent sphere radius.
show "Closure temperature (C) of a 100 um Durango apatite sphere cooling at 10 C/Ma (Farley 2000: near 76 C)" \
    closetemp -D 0.0031623 -E 137940 -R 100e-6 -p 10
show "The same grain as an infinite sheet of 100 um half thickness closes higher" \
    closetemp -sheet -D 0.0031623 -E 137940 -R 100e-6 -p 10
show "With 1% traps that add 40 kJ/mol the closure temperature rises" \
    closetemp -D 0.0031623 -E 137940 -R 100e-6 -p 10 -k 0.01 -DE 40000
show "Radius of the sphere with FT = 0.8505 for an alpha range of 20 um (R = 100)" \
    radfit -FT 0.8505 -r 20
show "The same FT given as raw age / corrected age" \
    radfit -a 85.05 -ac 100 -r 20
