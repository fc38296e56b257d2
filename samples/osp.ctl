; ==========================================================================================
; osp.ctl - controller definition for the OSP program dialect (five axes X Y Z B C).
; Keys start in the first column; lines starting with ";" are remarks. See hanuc.ctl for a
; description of every key.
; ==========================================================================================
NAME(MAX20)=OSP 5AX
NAME COLOR=255,255,255,0,0,160

; OSP dialect: work offsets are selected by the program (no G54 at start), tool centre point
; coordinates stay fixed to the work.
PRODUCT=OSP
UNIT=1/1000
DECIMAL POINT=YES
INITIAL PLANE=XY
RETURN LEVEL=INITIAL
G10MODE=FANUC-C
LENGTH OFFSET TYPE=FANUC-A
; Sub-programs are indexed when the program is loaded (named OSP sub-programs).
RUN TYPE=MEMORY
STOP OPTION=M01
; Allowed difference of start and end radius of an arc (mm), as in hanuc.ctl: an arc whose end
; point is not on its circle stops the run, as the control refuses it.
R-TOLERANCE=0.01

; OSP pecking cycles: return amount (D2) and clearance (D1).
G83_OSP_D1=1.0
G83_OSP_D2=0.5

; Rotary axes: B tilts, C turns the table the short way round.
ROTARY1 CHAR=B
ROTARY2 CHAR=C
ROTARY1 RANGE=-30,120
ROTARY2 ROUTE=SHORTEST
ROTARY1 LOCK=M16
ROTARY1 UNLOCK=M17
ROTARY2 LOCK=M26
ROTARY2 UNLOCK=M27

; Offset memories (rewritten by the system). In this dialect the work offsets are WKn lines.
MEMORY D01= 5.000000,0.000000
MEMORY H01= 0.000000,0.000000
MEMORY WK1= (-50,-30,-200,0,0)
MEMORY WK2= (-50,-30,-200,0,90)
; Reference points for G28 / G30 (machine coordinates of the spindle), as in hanuc.ctl: without
; them a return goes back to where the run started, which puts a long tool's spindle past the
; Z stroke.
MEMORY REF-PT1= (0,0,0,0,0)
MEMORY REF-PT2= (0,0,0,0,0)
