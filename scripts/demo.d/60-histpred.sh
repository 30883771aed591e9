# histpred: a whole sample (five apatite and one zircon He grains, an AFT age
# with 100 confined tracks) along a history with a rapid cooling event.
show "histpred: sample KB-07 along examples/sample/cooling.hst: raw He ages (RDAAM, ZRDAAM), FT, the pooled AFT age, the mean projected track length, and each datum's log-likelihood" \
    histpred -t "$EX/sample/cooling.hst" -s "$EX/sample/rock.csv"
show "histpred -L: the predicted length distribution of the AFT datum (first lines of 201)" \
    histpred -t "$EX/sample/cooling.hst" -s "$EX/sample/rock.csv" -o predictions.csv -L lengths.csv
head -n 6 lengths.csv
