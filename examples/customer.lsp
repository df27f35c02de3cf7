;;; A customer's part as it arrives: cleaned, joined, cut, back-plotted and
;;; plotted.
;;;   dorvane out/customer.dxf -f examples/customer.lsp -o out/customer-out.dxf
;;; (out/customer.dxf a copy of examples/customer.dxf: the plot goes beside
;;; the drawing; the NC program is read from examples/nc/, relative to the
;;; folder dorvane runs in.)
;;;
;;; 1. Adsgeo's qev_iddup erases the doubled pieces and merges the
;;;    overlapping ones of the part and the holes.
;;; 2. Adsgeo's qev_ijoin chains the part's loose lines and arcs into one
;;;    closed polyline, its tolerance 0.05 covering the 0.02 gap.
;;; 3. Wirekit's qev_awpath cuts every contour of the plate inside and
;;;    clockwise: the part from its start point, the dowel holes from their
;;;    centres; the paths go on layer WIR.
;;; 4. Adsgeo's qev_wcnc back-plots examples/nc/customer.nc (the part's
;;;    contour with its lead-in) on layer NC, over the part's path.
;;; 5. Wirekit's qev_plot plots the plate with the device of the drawing's
;;;    page setup (examples/customer.dxf names "Dorvane PNG").

(defun customer-count (filter / ss)
  (if (setq ss (ssget "X" filter)) (sslength ss) 0))

(setq customer-cmdecho (getvar "CMDECHO"))
(setvar "CMDECHO" 0)
(setq customer-pieces '((8 . "PART,HOLES"))
      customer-before (customer-count customer-pieces))

;; 1. Duplicates and overlaps.
(qev_iddup (ssget "X" customer-pieces) "Y" "Y" "Y" "Y" "Y" "Y")
(setq customer-after (customer-count customer-pieces))

;; 2. The loose pieces joined.
(setq customer-joined (qev_ijoin (ssget "X" '((8 . "PART") (0 . "LINE,ARC"))) 0.05)
      customer-closed 0)
(if customer-joined
  (foreach e (progn (setq customer-i 0 customer-list nil)
                    (repeat (sslength customer-joined)
                      (setq customer-list (cons (ssname customer-joined customer-i) customer-list)
                            customer-i (1+ customer-i)))
                    customer-list)
    (if (= 1 (rem (cdr (assoc 70 (entget e))) 2))
      (setq customer-closed (1+ customer-closed)))))

;; 3. Wire paths for every contour of the plate.
(setq customer-paths
       (qev_awpath (ssget "X" customer-pieces) "M" "PC" 45 16 2 0 2 2 "Y" 0 0 "I" "Y" "WIR" "N" 3.0))

;; 4. The part's NC program back-plotted, program zero at the drawing's origin.
(qev_wcnc "examples/nc/customer.nc" '(0.0 0.0 0.0) "2" 20.0 "3" "NC" "0"
          "8" "1" "2" "3" "4" "5" "6" "1" "2" "3" "4" "5")

;; 5. The plate plotted, fitted to an A4 page.
(qev_plot "A4" '(-5 -5) '(165 105) 0 "Y")

(setvar "CMDECHO" customer-cmdecho)
(princ (strcat "\nCustomer part on " (getvar "DWGNAME") ":"
               "\n  pieces on PART and HOLES: " (itoa customer-before) " before cleaning, "
               (itoa customer-after) " after"
               "\n  polylines joined: " (itoa (if customer-joined (sslength customer-joined) 0))
               ", " (itoa customer-closed) " closed"
               "\n  wire paths made: " (itoa (if customer-paths (sslength customer-paths) 0))
               "\n  NC moves drawn: " (itoa (customer-count '((8 . "NC"))))))
(princ)
