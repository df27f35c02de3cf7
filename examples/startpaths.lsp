;;; Start paths and four-line paths with Wirekit:
;;;   dorvane examples/startpaths.dxf -f examples/startpaths.lsp -o out/startpaths-out.dxf
;;;
;;; (qev_pstr set convexArcMax convexRadius concaveArcMax concaveRadius
;;;   sharpAngle sharpExtend erase layer cornerMode entryKeep minArcRadius
;;;   startType size1 size2 ...) re-corners every contour of the set: here
;;; rounded corners up to radius 2 made sharp (convex radius 0) and so start
;;; points, concave corners rounded to 0.5, tips sharper than 10 degrees
;;; pushed out by 1, start type 4: the start points of the last path go to
;;; #opoint.
(setq parts (ssget "X" '((0 . "LWPOLYLINE") (8 . "PART"))))
(setq paths (qev_pstr parts 2 0 2 0.5 10 1 "N" "WIR" "A" "Y" 0 4 1 1))
(princ (strcat "\n" (itoa (sslength paths)) " start paths made"))
(princ "\nStart points of the last: ")
(princ #opoint)
;; The same with a start shape (type 2: a loop) at every start point.
(setq shaped (qev_pstr parts 2 0 2 0.5 10 1 "N" "WIR" "A" "Y" 0 2 1 1))
(princ (strcat "\n" (itoa (sslength shaped)) " start paths with start shapes made"))
;;; (qev_4line contour d1 d2 d3 want side layer erase d4 g mode points...)
;;; cuts the contour in two passes; paired mode: each odd point to the next
;;; even point, then the pieces left between the pairs.
(setq four (ssname (ssget "X" '((8 . "FOUR"))) 0))
(qev_4line four 1 2 3 1 "I" "WIR" "N" 0.3 0 "P" '(55 40) '(75 40) '(75 60) '(55 60))
(princ (strcat "\n" (itoa (sslength (ssget "X" '((8 . "WIR"))))) " paths on WIR"))
(princ)
