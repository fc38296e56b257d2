; SIEMENS style test program
N10 G17 G90 G0 X0 Y0 Z100 ; rapid to start
N20 T=5 M6
N30 G1 Z-2 F250 ; X99 is in the comment
N40 X30 Y40
N50 SUPA Z0
N60 M30
