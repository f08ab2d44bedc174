; The work of bench/startup.sh's sines32.kvx for Csound: 32 sine-table
; voices, each with a linear attack and an exponential decay, 6.25 s at
; 44100 Hz, mono 16-bit, to a WAV file.
;   csound -d -m0 --nodisplays -W -f -o out.wav bench/sines32.csd
; (startup.sh passes -s to write 16-bit samples.)
<CsoundSynthesizer>
<CsOptions>
-d -m0 --nodisplays -W
</CsOptions>
<CsInstruments>
sr = 44100
ksmps = 32
nchnls = 1
0dbfs = 1

giSine ftgen 1, 0, 4096, 10, 1

; p4 frequency (Hz), p5 attack (s), p6 decay rate (the level falls as e^(-t p6))
instr 1
  katt linseg 0, p5, 1, p3 - p5, 1
  kdec expseg 1, p3, exp(-p3 * p6)
  asig oscili 0.03 * katt * kdec, p4, giSine
  out asig
endin
</CsInstruments>
<CsScore>
i 1 0 6.25 256.68 0.0610 0.0548
i 1 0 6.25 257.00 0.0687 0.0581
i 1 0 6.25 257.32 0.0763 0.0615
i 1 0 6.25 257.64 0.0839 0.0649
i 1 0 6.25 257.96 0.0916 0.0684
i 1 0 6.25 258.28 0.0992 0.0719
i 1 0 6.25 258.60 0.1068 0.0755
i 1 0 6.25 258.92 0.1144 0.0792
i 1 0 6.25 259.23 0.1221 0.0830
i 1 0 6.25 259.55 0.1297 0.0868
i 1 0 6.25 259.87 0.1373 0.0907
i 1 0 6.25 260.19 0.1450 0.0946
i 1 0 6.25 260.51 0.1526 0.0987
i 1 0 6.25 260.83 0.1602 0.1028
i 1 0 6.25 261.15 0.1678 0.1069
i 1 0 6.25 261.47 0.1755 0.1112
i 1 0 6.25 261.79 0.1831 0.1155
i 1 0 6.25 262.11 0.1907 0.1199
i 1 0 6.25 262.43 0.1984 0.1244
i 1 0 6.25 262.75 0.2060 0.1290
i 1 0 6.25 263.07 0.2136 0.1337
i 1 0 6.25 263.39 0.2213 0.1384
i 1 0 6.25 263.71 0.2289 0.1433
i 1 0 6.25 264.03 0.2365 0.1482
i 1 0 6.25 264.34 0.2441 0.1532
i 1 0 6.25 264.66 0.2518 0.1583
i 1 0 6.25 264.98 0.2594 0.1635
i 1 0 6.25 265.30 0.2670 0.1688
i 1 0 6.25 265.62 0.2747 0.1742
i 1 0 6.25 265.94 0.2823 0.1797
i 1 0 6.25 266.26 0.2899 0.1853
i 1 0 6.25 266.58 0.2975 0.1910
e
</CsScore>
</CsoundSynthesizer>
