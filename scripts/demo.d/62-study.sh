# histpred on a study: a vertical profile (each sample on the reference
# history warmed by the gradient) and a basin sample with every kind of data
# (vitrinite, fission-track grain counts, zircon fission track, 4He/3He).
show "histpred -G 25: profile VW, three samples down a valley wall, along the history of the top one" \
    histpred -t "$EX/profile/profile_truth.hst" -s "$EX/profile/profile.csv" -G 25
show "histpred: a basin sample with vitrinite, AFT grain counts, zircon FT and a 4He/3He experiment; --fit and -R" \
    histpred -t "$EX/data/data_truth.hst" -s "$EX/data/data.csv" -o data.csv --fit fit.csv -R ratios.csv
cat data.csv
cat fit.csv
head -n 4 ratios.csv
show "histinv: the profile, a short run (the gradient free on 10-50 C/km)" \
    histinv -s "$EX/profile/profile.csv" -c "$EX/profile/profile.con" -o vw -n 1000 -b 1000 --chains 2 -j 2
echo "files: $(cd vw && ls | tr '\n' ' ')"
