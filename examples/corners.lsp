;;; Corners and circles with Wirekit's drawing tools:
;;;   dorvane examples/corners.dxf -f examples/corners.lsp -o out/corners-out.dxf
;;;
;;; (qev_2pr point point radius) rounds the corner between the two segments
;;; picked at the points; (qev_cirppr p1 p2 radius layer) draws the two
;;; circles of a radius through two points; (qev_cirptr through pick radius
;;; layer) draws the circle through a point touching what is picked.

;; The die opening's corner at (60, 0), picked on its two sides: radius 5.
(qev_2pr '(50 0) '(60 10) 5)
;; Two loose lines: FILLET trims them to a radius 4 arc.
(qev_2pr '(80 0) '(100 20) 4)
;; A line and a polyline: joined into one polyline with a radius 3 corner.
(qev_2pr '(120 0) '(140 20) 3)
;; Two circles of radius 5 through two points 6 apart.
(qev_cirppr '(20 50) '(26 50) 5 "CIR")
;; A circle of radius 3 through (30, 80) touching the dowel hole.
(qev_cirptr '(30 80) '(35 70) 3 "CIR")
;; A circle of radius 6 through (90, 10) touching the PROFILE line at (80, 0).
(qev_cirptr '(90 10) '(80 0) 6 "CIR")
(princ "\nCorners rounded, circles drawn.")
(princ)
