;;; The main job's second scene: ordinate dimensions on the die plate with
;;; Autord's qev_key_xyadim, after the wire paths of examples/demo.lsp.
;;;   dorvane out/dieplate-out.dxf --dorvane examples/install -f examples/autodim.lsp -o out/dieplate-dims.dxf
;;;
;;; The settings come from daz.cfg in the install folder: every x and y of
;;; the plate's corners, holes and punches measured from the datum (0, 0),
;;; texts placed freely where nothing hides them (DIMTYPE A, OABS177 0),
;;; the chamfers of the outline called out, dimensions on layer DIM.

(defun autodim-count (kind / ss)
  (if (setq ss (ssget "X" (list (cons 0 kind) (cons 8 "DIM"))))
    (sslength ss)
    0))

;; The plate outline, the holes and the two punches; the die opening (0.05
;; off the punch), the part and the wire paths are left to their own
;; drawings, and the run hides them while it places texts.
(setq plate (ssget "X" '((8 . "PLATE,HOLES,PUNCH"))))
(princ (strcat "\nDimensioning " (itoa (sslength plate)) " entities of layers PLATE, HOLES and PUNCH"))
(qev_key_xyadim plate)
(princ (strcat "\n  " (itoa (autodim-count "DIMENSION")) " ordinate dimensions, "
               (itoa (autodim-count "LEADER")) " chamfer callouts on layer DIM"))
(princ)
