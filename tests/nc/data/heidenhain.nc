1 TOOL CALL 3 Z S2000
2 L Z+50 R0 FMAX
3 L X+10 Y-5 FMAX
4 L Z-2 F300
5 L X+40 ; along X
6 * - the rest is a remark X99
