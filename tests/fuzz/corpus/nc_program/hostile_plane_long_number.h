0  BEGIN PGM LONGNUM MM
; plane_long_number: a PLANE SPATIAL angle written with 113 digits: the number reader copies it into an 80-character buffer and writes past its end (sanitizer: index 80 out of bounds). Run from a fresh copy of samples/ with the sanitizer build: zorvek zorvek.ini atc.ttl heidenhain.ctl oguma.mtl plane_long_number.h -X50 - expected: NC error 11 (number out of range) at line 2, no report of the sanitizer
1  TOOL CALL 1 Z S3000
2  PLANE SPATIAL SPA+0 SPB+0 SPC+0999999999999999999999999999999999999999999900000000000000000000000000000000000000000000000000000000000000000000 SEQ- TABLE ROT
3  L X+10 Y+10 Z+50 R0 FMAX
4  END PGM LONGNUM MM
