; ==========================================================================================
; heidenhain.ctl - controller definition for the HEIDENHAIN conversational dialect
; (five axes X Y Z A C). Keys start in the first column; lines starting with ";" are remarks.
; See hanuc.ctl for a description of every key.
; ==========================================================================================
NAME(MAX20)=HEIDENHAIN 5AX
NAME COLOR=0,0,0,200,200,200

; The HEIDENHAIN dialect always reads numbers as written (DECIMAL POINT NORMAL) and starts
; the program at once (EOR blank), whatever is given here.
PRODUCT=HEIDENHAIN
UNIT=1/1000
INITIAL PLANE=XY
LENGTH OFFSET TYPE=FANUC-A
G10MODE=FANUC-C
; Tool centre point control at the program start: NO (the program switches it on with M128).
TOOL CENTER CONTROL=NO
STOP OPTION=NORMAL
; Allowed difference of start and end radius of an arc (mm), as in hanuc.ctl: an arc whose end
; point is not on its circle stops the run, as the control refuses it.
R-TOLERANCE=0.01

ROTARY1 CHAR=A
ROTARY2 CHAR=C
ROTARY1 RANGE=-110,30
ROTARY2 ROUTE=SHORTEST

; Offset memories (rewritten by the system). The part's zero (the preset) is the external
; offset; WK1 is the datum shift of CYCL DEF 7, which a program writes (CAM posts reset it with
; CYCL DEF 7.1 X0, 7.2 Y0, 7.3 Z0 before every job), so it starts at 0.
MEMORY H01= 0.000000,0.000000
MEMORY H02= 0.000000,0.000000
MEMORY EXOFS= (-50,-30,-200,0,0)
MEMORY WK1= (0,0,0,0,0)
