; ==========================================================================================
; siemens.ctl - controller definition for a machining centre in the SIEMENS dialect, three
; axes X Y Z. Keys as in hanuc.ctl: one setting per line from the first column. Text after ";"
; in a program line is a comment.
; ==========================================================================================
NAME(MAX20)=SIEMENS STYLE MC
PRODUCT=SIEMENS
UNIT=1/1000
; Numbers are read as written (X20 is 20 mm).
DECIMAL POINT=NORMAL
INITIAL PLANE=XY
FEEDRATE=DIRECT
CHECK F0=YES
; Allowed difference of start and end radius of an arc (mm), as in hanuc.ctl: an arc whose end
; point is not on its circle stops the run, as the control refuses it.
R-TOLERANCE=0.01
; Work offset G54 (X,Y,Z,A,C): program zero on the top of the sample stock (100 x 60 x 30) held
; in the vice of the sample machine (oguma.mtl), as in hanuc.ctl.
MEMORY G54= (-50,-30,-200,0,0)
; Reference points for G28 / G30 (machine coordinates of the spindle), as in hanuc.ctl: without
; them a return goes back to where the run started, which puts a long tool's spindle past the
; Z stroke.
MEMORY REF-PT1= (0,0,0,0,0)
MEMORY REF-PT2= (0,0,0,0,0)
