; ==========================================================================================
; hanuc.ctl - controller definition for a general-purpose machining-centre controller
; (default dialect: G-code with FANUC-style offsets), five axes X Y Z A C.
;
; How the file is read
;   - One setting per line. The key must start in the first column; upper and lower case
;     are the same. Blanks and "=" after a key are skipped.
;   - A line that starts with no known key is ignored, so lines starting with ";" (like
;     this one) are remarks. Do not indent a key: an indented key is not recognised.
;   - Numbers start at the first of 1234567890-. after the key; list items are separated
;     by commas.
;   - Every read starts from the defaults, so a key left out takes its default again.
;   - The MEMORY lines at the end are rewritten by the system when offsets are changed in
;     the offset dialogs; the previous file is kept as hanuc.ctl.bak.
; ==========================================================================================

; ---- Panel name and colours (red text on a yellow field) ---------------------------------
NAME(MAX20)=HANUC MC
NAME COLOR=255,0,0,255,255,0

; ---- Dialect -----------------------------------------------------------------------------
; PRODUCT selects the program dialect: OSP, MAZAK, SIEMENS or HEIDENHAIN. Without a PRODUCT
; line the default G-code dialect is used (as here).
;PRODUCT=OSP

; ---- Units -------------------------------------------------------------------------------
; Least input increment of lengths without a decimal point: 1/1000 mm (also 1/100, 1/10000).
UNIT=1/1000
; Increment of scaling factors and of rotation angles (1/1000 or 1/100000).
UNIT(SCALE)=1/1000
UNIT(DEG)=1/1000
; Numbers without a decimal point: NO (or YES) = in units of UNIT, so X-57 is -0.057 mm;
; NORMAL = as a calculator reads them (X-57 is -57 mm).
DECIMAL POINT=NO

; ---- Modal defaults at program start -----------------------------------------------------
INITIAL PLANE=XY
RETURN LEVEL=INITIAL
; G40 cancels the radius offset with the next move (OFFSET) or at once (RESET).
ONLY G40=OFFSET
FEEDRATE=DIRECT
; Tool offset memory type: FANUC-A (one value) or FANUC-B / FANUC-C (geometry and wear).
G10MODE=FANUC-C
G92MODE=NORMAL
G49MODE=NORMAL
G00MODE=LINE
G00PATH=LINE
; Tool length offset along Z (FANUC-A), along the plane normal (FANUC-B) or along the axis
; programmed in the G43 block (FANUC-C).
LENGTH OFFSET TYPE=FANUC-A
; Feed on concave arcs: KEEP keeps the programmed feed, anything else adjusts it.
CONCAVE-ARC FEED=ADJUST
; Simultaneous five-axis tool centre point control: NO, TYPE1 (angles) or TYPE2 (vectors).
TOOL CENTER CONTROL=NO

; ---- Program checks ----------------------------------------------------------------------
CHECK F0=YES
CHECK REVERSE ARC=YES
; Allowed difference of start and end radius of an arc (mm).
R-TOLERANCE=0.01
; Radius offset check: STOP holds the run, LIST writes a list, OPEN opens it afterwards.
CHECK RADIUS OFFSET=STOP+LIST
; Character check of program lines: with YES every character outside comments must be a digit
; or one of CHECK CHAR (the address letters and the blank too).
CODE CHECK=NO
CHECK CHAR="ABCDEFGHIJKLMNOPQRSTUVWXYZ #[]=+-*/.,();"
; Corners below this angle (degrees) count as smooth for the compensation warnings.
SMOOTH ANGLE=2
; 1 writes the warning file, 0 does not.
WARNING LEVEL=1

; ---- Block skip and stops ----------------------------------------------------------------
; Block skip switches that are on: "/" and "/1" are both switch 1.
OPTIONAL BLOCK SKIP=1
; NONE, NORMAL (M00 and M01), M01, SINGLE (every block) or DEFINE (STOP CHARACTER words).
STOP OPTION=NORMAL
STOP CHARACTER= M00 M01 M06
; End-of-record character that starts the program (blank: the program starts at once).
;EOR=%

; ---- Function codes ----------------------------------------------------------------------
; Codes that clamp and unclamp the rotary axes; a move of a clamped axis is an error.
ROTARY1 LOCK=M10
ROTARY1 UNLOCK=M11
ROTARY2 LOCK=M12
ROTARY2 UNLOCK=M13
; Cutting on and off by M code (an ON code alone makes the run start with cutting off).
CUT OFF CODE=M150
; Turning mode codes of a mill-turn machine.
LATHE1 ON CODE=M61
LATHE1 OFF CODE=M60
; M codes that wait for a file written by another process: the named file (a plain name in
; this folder) is removed at each read so that old signals do not count.
WAIT M-CODE=200,hanuc_wait.txt

; ---- Canned cycles -----------------------------------------------------------------------
; Return amount of G73 and clearance of G83 (mm).
G73_D=0.2
G83_D=0.5
G81 CLEARANCE=0
G84 CLEARANCE=1.0
CYCLE(L0)=IGNORE
CYCLE(K0)=IGNORE

; ---- Scaling and rotation ----------------------------------------------------------------
SCALE EFFECT(X)=ON
SCALE EFFECT(Y)=ON
SCALE EFFECT(Z)=OFF
SCALE(X)=1
SCALE(Y)=1
SCALE(Z)=1
ROTATION ANGLE=0

; ---- Axis letters ------------------------------------------------------------------------
; Linear axes keep their letters; the first rotary axis is A (tilt), the second C (table).
CHAR(X)=X
CHAR(Y)=Y
CHAR(Z)=Z
X-CODE=X
Y-CODE=Y
Z-CODE=Z
ROTARY1 CHAR=A
ROTARY2 CHAR=C
; Tilt range of A (degrees); C turns the short way round.
ROTARY1 RANGE=-120,30
ROTARY2 ROUTE=SHORTEST
ANGLE DECISION=FANUC-2

; ---- Offset memories (rewritten by the system) -------------------------------------------
; D: radius offset geometry,wear   H: length offset geometry,wear   (codes 1-999)
; The tools' lengths are in the tool table, so the length offsets hold only small corrections.
; G54 puts program zero on the top of the sample stock (100 x 60 x 30) held in the vice.
MEMORY D01= 5.000000,0.000000
MEMORY D02= 3.000000,-0.010000
MEMORY D03= 0.500000,0.000000
MEMORY H01= 0.000000,0.000000
MEMORY H02= 0.000000,0.020000
MEMORY H03= 0.000000,0.000000
; F memories (feed by code, F01-F99).
MEMORY F01= 1500
MEMORY F02= 300
; External work offset and the work offsets G54-G59 (X,Y,Z,A,C); WKn are G54.1 P(n-6).
MEMORY EXOFS= (0,0,0,0,0)
MEMORY G54= (-50,-30,-200,0,0)
MEMORY G55= (-100,-180,-720,0,90)
MEMORY WK7= (0,0,-600,0,0)
; Reference points for G28 / G30 (machine coordinates of the spindle: the tool tip stands the
; tool's whole length, holder included, below them). Z 0 is the home of oguma.mtl, 200 mm above
; the top of the sample stock: it keeps the tip of the longest sample tool (the D8.5 drill of
; atc.ttl, 155 mm from tip to spindle) clear above every sample stock and the spindle inside the
; Z stroke, so that a return to them never runs through the stock.
MEMORY REF-PT1= (0,0,0,0,0)
MEMORY REF-PT2= (0,0,0,0,0)
